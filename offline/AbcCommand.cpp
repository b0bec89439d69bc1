// abc FILE.mid [--title T] [--composer C] [--measure ID] [--grace N]
//     [--transpose N] [--view yes] [--typesetter PROGRAM]:
// reads a standard MIDI file as the tune player takes it (the track with the
// most events, ticks per quarter and the first tempo and time signature),
// writes FILE.mid.abc beside it and typesets it to FILE.mid.ps with abcm2ps.
// Prints "abc<tab>path" and "postscript<tab>path" for each file written (the
// ABC file's line also when the typesetting then fails); exits with 1 and the
// reason when the file cannot be read or the export fails (a note outside the
// chanter's scale, a typesetter error). The viewer is asked only with
// "--view yes".

#include "offline/OfflineCommand.h"
#include "platform/XmlFiles.h"
#include "tunes/AbcExport.h"
#include "tunes/MidiTuneFile.h"

#include <cmath>
#include <iostream>

namespace
{
int exportAbc (const juce::StringArray& args)
{
    const auto files = offline::positional (args);
    if (files.size() != 1)
        return offline::fail ("usage: abc FILE.mid [--title T] [--composer C] [--measure ID] [--grace N] "
                              "[--transpose N] [--view yes] [--typesetter PROGRAM]");
    const auto path = offline::file (files[0]);

    MidiTuneFile tune;
    if (const auto read = tune.read (path); read.failed())
        return offline::fail (read.getMessage());
    // The player's tempo parameter holds whole beats per minute from 1 to 360.
    const double tempo = juce::jlimit (1.0, 360.0, std::round (static_cast<double> (tune.tempo)));

    AbcExport::Choices choices;
    choices.title = offline::option (args, "--title", tune.title);
    choices.composer = offline::option (args, "--composer");
    choices.measureId = offline::option (args, "--measure", "3").getIntValue();
    choices.graceThreshold = offline::option (args, "--grace", "3").getFloatValue();

    // Added to every key written: a transposition, within 127 semitones either way.
    const auto transposition = XmlFiles::parseInt (offline::option (args, "--transpose", "0"));
    if (!transposition.has_value() || *transposition < -127 || *transposition > 127)
        return offline::fail ("--transpose takes semitones from -127 to 127");

    AbcExport exporter (*tune.events, tune.unitsPerTick, *transposition, tempo);
    exporter.setTypesetter (offline::option (args, "--typesetter", "abcm2ps"));
    const auto outcome
        = exporter.exportFile (path.getFullPathName(), choices, offline::option (args, "--view") == "yes");

    if (outcome.abcWritten)
        std::cout << "abc\t" << offline::shown (outcome.abcFile) << "\n";
    if (outcome.result.failed())
        return offline::fail (outcome.result.getMessage());
    std::cout << "postscript\t" << offline::shown (outcome.postScriptFile) << "\n";
    if (outcome.viewer.failed())
        std::cout << "viewer\t" << outcome.viewer.getMessage() << "\n";
    return 0;
}

OfflineCommand::Registration abc ({ "abc",
                                    "FILE.mid [--title T] [--composer C] [--measure ID] [--grace N] [--transpose N] "
                                    "[--view yes] [--typesetter PROGRAM]: writes the MIDI tune as FILE.mid.abc and "
                                    "typesets it to FILE.mid.ps with abcm2ps",
                                    exportAbc });
} // namespace
