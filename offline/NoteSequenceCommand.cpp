// note-sequence: writes the note sequence of the side-by-side benchmark
// (bench/compare-fluidsynth.sh) as a standard MIDI file that both programs
// play: a melody note every STEP seconds on channel 1, over three drone notes
// held from start to end on channels 2 to 4 (46 on channel 2 is the drone
// switch of the "Redpipe - GHB Standard" chanter), every channel on one
// General MIDI program.

#include "offline/OfflineCommand.h"
#include "platform/StreamedFileWriter.h"
#include "platform/UnfinishedFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr double ticksPerSecond = ticksPerQuarter * 2.0; // the default 120 beats per minute

int noteSequence (const offline::Arguments& args)
{
    const auto target = args.file ("--out");
    const double seconds = args.number ("--seconds", 600.0, 0.01, 4 * 3600.0, "seconds");
    const double step = args.number ("--step", 0.25, 0.01, 4 * 3600.0, "seconds");
    const int program = args.whole ("--program", 109, 0, 127, "a General MIDI program");
    if (step > seconds)
        throw args.refusal ("the step (" + juce::String (step) + " s) is longer than the sequence ("
                            + juce::String (seconds) + " s)");

    // The chanter's scale from its low G to its high A, up and down.
    const int scale[] = { 56, 58, 60, 61, 63, 65, 66, 68, 70, 68, 66, 65, 63, 61, 60, 58 };
    const int drones[][2] = { { 2, 46 }, { 3, 58 }, { 4, 58 } };

    juce::MidiMessageSequence track;
    for (int channel = 1; channel <= 4; ++channel)
        track.addEvent (juce::MidiMessage::programChange (channel, program), 0);
    for (auto& [channel, note] : drones)
        track.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8)100), 0);

    const int count = static_cast<int> (std::floor (seconds / step));
    for (int i = 0; i < count; ++i)
    {
        const double start = i * step * ticksPerSecond, end = (i + 1) * step * ticksPerSecond;
        const int note = scale[i % std::size (scale)];
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), start);
        track.addEvent (juce::MidiMessage::noteOff (1, note), juce::jmax (start, end - 1));
    }
    for (auto& [channel, note] : drones)
        track.addEvent (juce::MidiMessage::noteOff (channel, note), seconds * ticksPerSecond);
    track.addEvent (juce::MidiMessage::endOfTrack(), seconds * ticksPerSecond);
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    juce::MemoryOutputStream bytes;
    if (!file.writeTo (bytes))
        return offline::fail ("note-sequence: cannot build the MIDI file");

    // As render writes its output: an existing file keeps its permissions,
    // group and access list, and is left as it was when the write fails;
    // what was written is then kept as a MIDI file of the events written whole.
    StreamedFileWriter output (target, StreamedFileWriter::defaultBufferBytes, &UnfinishedFile::midi);
    Message error;
    auto stream = output.open (error);
    if (stream == nullptr)
        return offline::fail ("note-sequence: cannot write \"" + offline::shown (target) + "\": " + error.inEnglish());
    stream->write (bytes.getData(), bytes.getDataSize());
    stream.reset();
    if (const auto committed = output.commit(); committed.failed())
    {
        auto message
            = "note-sequence: cannot write \"" + offline::shown (target) + "\": " + committed.getMessage().inEnglish();
        if (output.getKeptFile() != juce::File())
            message << "; what was written is kept as \"" << offline::shown (output.getKeptFile()) << "\""
                    << (output.isKeptFileEnded() ? "" : ", but it could not be ended: a MIDI reader may not open it");
        return offline::fail (message);
    }

    std::cout << count << " melody notes over three drones, " << seconds << " s, written to " << offline::shown (target)
              << std::endl;
    return 0;
}

const OfflineCommand::Registration noteSequenceRegistration {
    { "note-sequence",
      "",
      { { "--out", "FILE.mid", offline::Option::Kind::required },
        { "--seconds", "S" },
        { "--step", "S" },
        { "--program", "N" } },
      "writes the side-by-side benchmark's note sequence (a melody note every S of --step, 0.25 s by default, "
      "over three held drone notes, for 600 s by default, up to 14400 s, every channel on the General MIDI "
      "program 0 to 127 of --program, 109 by default) as a MIDI file",
      noteSequence }
};
} // namespace
