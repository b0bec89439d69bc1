// abc FILE.mid [--title T] [--composer C] [--measure ID] [--grace N]
//     [--transpose N] [--view yes] [--typesetter PROGRAM]:
// reads a standard MIDI file as the tune player takes it (the track with the
// most events, ticks per quarter and the first tempo and time signature),
// writes FILE.mid.abc beside it and typesets it to FILE.mid.ps with abcm2ps.
// Prints "abc<tab>path", "postscript<tab>path" and one "unknown key<tab>N"
// line per key outside the chanter's scale; exits with 1 and the reason when
// the file cannot be read or the export fails. The viewer is asked only with
// "--view yes".

#include "offline/OfflineCommand.h"
#include "tunes/AbcExport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <iostream>

namespace
{
struct MidiTune
{
    juce::MidiMessageSequence events;
    double unitsPerTick = 1.0;
    double tempo = 60.0;
};

/** The earliest meta event that matches, across all tracks; ties go to the earlier track. */
const juce::MidiMessage* earliest (const juce::MidiFile& file, bool (juce::MidiMessage::*matches)() const noexcept)
{
    const juce::MidiMessage* found = nullptr;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (auto* holder : *file.getTrack (t))
            if ((holder->message.*matches)()
                && (found == nullptr || holder->message.getTimeStamp() < found->getTimeStamp()))
                found = &holder->message;
    return found;
}

juce::Result readTune (const juce::File& path, MidiTune& tune)
{
    juce::FileInputStream stream (path);
    if (!stream.openedOk())
        return juce::Result::fail ("cannot open " + path.getFullPathName());
    juce::MidiFile file;
    if (!file.readFrom (stream) || file.getNumTracks() == 0)
        return juce::Result::fail ("not a readable MIDI file: " + path.getFullPathName());

    const int ticksPerQuarter = file.getTimeFormat() & 0x7fff;
    if (ticksPerQuarter == 0)
        return juce::Result::fail ("MIDI file without ticks per quarter note: " + path.getFullPathName());
    tune.unitsPerTick = 1.0 / ticksPerQuarter;

    float tempo = 60.0f;
    if (auto* first = earliest (file, &juce::MidiMessage::isTempoMetaEvent))
        if (first->getTempoSecondsPerQuarterNote() > 0.0)
            tempo = static_cast<float> (60.0 / first->getTempoSecondsPerQuarterNote());
    if (auto* signature = earliest (file, &juce::MidiMessage::isTimeSignatureMetaEvent))
    {
        int numerator = 4, denominator = 4;
        signature->getTimeSignatureInfo (numerator, denominator);
        if (denominator > 0)
        {
            tune.unitsPerTick *= 4.0 / denominator;
            tempo *= 4.0f / static_cast<float> (denominator);
        }
    }
    tune.tempo = juce::jlimit (1.0, 360.0, static_cast<double> (juce::roundToInt (tempo)));

    int chosen = 0;
    for (int t = 1; t < file.getNumTracks(); ++t)
        if (file.getTrack (t)->getNumEvents() > file.getTrack (chosen)->getNumEvents())
            chosen = t;
    tune.events = *file.getTrack (chosen);
    tune.events.updateMatchedPairs();
    return juce::Result::ok();
}

int exportAbc (const juce::StringArray& args)
{
    const auto files = offline::positional (args);
    if (files.size() != 1)
        return offline::fail ("usage: abc FILE.mid [--title T] [--composer C] [--measure ID] [--grace N] "
                              "[--transpose N] [--view yes] [--typesetter PROGRAM]");
    const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);

    MidiTune tune;
    const auto read = readTune (path, tune);
    if (read.failed())
        return offline::fail (read.getErrorMessage());

    AbcExport::Choices choices;
    choices.title = offline::option (args, "--title", path.getFileNameWithoutExtension());
    choices.composer = offline::option (args, "--composer");
    choices.measureId = offline::option (args, "--measure", "3").getIntValue();
    choices.graceThreshold = offline::option (args, "--grace", "3").getFloatValue();

    AbcExport exporter (tune.events, tune.unitsPerTick, offline::option (args, "--transpose", "0").getIntValue(),
                        tune.tempo);
    exporter.setTypesetter (offline::option (args, "--typesetter", "abcm2ps"));
    const auto outcome
        = exporter.exportFile (path.getFullPathName(), choices, offline::option (args, "--view") == "yes");

    for (auto key : outcome.unknownKeys)
        std::cout << "unknown key\t" << key << "\n";
    if (outcome.abcFile.existsAsFile())
        std::cout << "abc\t" << outcome.abcFile.getFullPathName() << "\n";
    if (outcome.result.failed())
        return offline::fail (outcome.result.getErrorMessage());
    std::cout << "postscript\t" << outcome.postScriptFile.getFullPathName() << "\n";
    if (outcome.viewer.failed())
        std::cout << "viewer\t" << outcome.viewer.getErrorMessage() << "\n";
    return 0;
}

OfflineCommand::Registration abc ({ "abc",
                                    "FILE.mid [--title T] [--composer C] [--measure ID] [--grace N] [--transpose N] "
                                    "[--view yes] [--typesetter PROGRAM]: writes the MIDI tune as FILE.mid.abc and "
                                    "typesets it to FILE.mid.ps with abcm2ps",
                                    exportAbc });
} // namespace
