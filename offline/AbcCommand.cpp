// abc FILE.mid [--title T] [--composer C] [--measure 1|2|3] [--grace N]
//     [--transpose N] [--view yes|no] [--typesetter PROGRAM]:
// reads a standard MIDI file as the tune player takes it (the track with the
// most events, ticks per quarter and the first tempo and time signature),
// writes FILE.mid.abc beside it and typesets it to FILE.mid.ps with abcm2ps.
// Prints "abc<tab>path" and "postscript<tab>path" for each file written (the
// ABC file's line also when the typesetting then fails); exits with 1 and the
// reason when the file cannot be read or the export fails (a note outside the
// chanter's scale, a typesetter error), naming the file. The viewer is asked
// only with "--view yes".

#include "offline/OfflineCommand.h"
#include "tunes/AbcExport.h"
#include "tunes/MidiTuneFile.h"

#include "OwnMessageBuilders.h"

#include <cmath>
#include <iostream>

namespace
{
int exportAbc (const offline::Arguments& args)
{
    const auto path = args.operandFile (0);
    AbcExport::Choices choices;
    choices.composer = args.text ("--composer");
    choices.measureId = args.choice ("--measure", "3", { "1", "2", "3" }).getIntValue();
    // In 64ths, as the window's converter offers it.
    choices.graceThreshold = static_cast<float> (args.number ("--grace", 3.0, 0.0, 5.0, "64ths"));
    // Added to every key written: a transposition, within 127 semitones either way.
    const auto transposition = args.whole ("--transpose", 0, -127, 127, "semitones");
    const bool view = args.choice ("--view", "no", { "yes", "no" }) == "yes";
    const auto typesetter = args.text ("--typesetter", "abcm2ps");

    MidiTuneFile tune;
    if (const auto read = tune.read (path); read.failed())
        return offline::fail (Messages::fileProblem (path.getFullPathName(), read.getMessage()));
    // The player's tempo parameter holds whole beats per minute from 1 to 360.
    const double tempo = juce::jlimit (1.0, 360.0, std::round (static_cast<double> (tune.tempo)));
    choices.title = args.text ("--title", tune.title);

    AbcExport exporter (*tune.events, tune.unitsPerTick, transposition, tempo);
    exporter.setTypesetter (typesetter);
    const auto outcome = exporter.exportFile (path.getFullPathName(), choices, view);

    if (outcome.abcWritten)
        std::cout << "abc\t" << offline::shown (outcome.abcFile) << "\n";
    if (outcome.result.failed())
        return offline::fail (Messages::fileProblem (path.getFullPathName(), outcome.result.getMessage()));
    std::cout << "postscript\t" << offline::shown (outcome.postScriptFile) << "\n";
    if (outcome.viewer.failed())
        std::cout << "viewer\t" << outcome.viewer.getMessage() << "\n";
    return 0;
}

OfflineCommand::Registration abc ({ "abc",
                                    "FILE.mid",
                                    { { "--title", "T" },
                                      { "--composer", "C" },
                                      { "--measure", "1|2|3" },
                                      { "--grace", "N" },
                                      { "--transpose", "N" },
                                      { "--view", "yes|no" },
                                      { "--typesetter", "PROGRAM" } },
                                    "writes the MIDI tune as FILE.mid.abc and typesets it to FILE.mid.ps with "
                                    "abcm2ps; --measure: 2/4, 3/4 or 4/4 (the default), --grace: the 64ths under "
                                    "which a note is a grace note (0 to 5, 3 by default), --transpose: semitones "
                                    "added to every key, --view yes: opens the score",
                                    exportAbc });
} // namespace
