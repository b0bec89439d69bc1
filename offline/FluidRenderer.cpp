/*
 * Renders notes with the external fluidsynth program. It writes the notes as a one-track MIDI file
 * in a fresh temporary folder, runs fluidsynth to render a WAV of float samples, reads the WAV
 * back and cuts it into one mono buffer per note. midiFileFor lays the notes on a grid of note
 * length plus gapSeconds, and render cuts the audio on the same grid, so the two must change
 * together. The work folder is deleted at the end of render once it has been created.
 */
#include "offline/FluidRenderer.h"

#include "engine/SampleFileReader.h"
#include "platform/AppFolders.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
// This is the silence after each note that starts the next slot. render's step uses the same
// value.
constexpr double gapSeconds = 1.0;
// No tempo event is written, so the file plays at the standard MIDI default of 120 beats per
// minute, which this conversion relies on.
constexpr int ticksPerSecond = 1920; // 960 ticks per quarter at 120 beats per minute

juce::MemoryBlock midiFileFor (int program, const std::vector<FluidRenderer::Note>& notes, double seconds)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::programChange (1, program), 0);
    double t = 0.0;
    for (auto& n : notes)
    {
        // Maps ±2 semitones onto the wheel's 0 to 16383 range, clamped beyond that. For example,
        // +1 semitone gives 8192 + 4096 = 12288.
        auto bend = juce::jlimit (0, 16383, juce::roundToInt (8192 + n.bendSemitones / 2.0 * 8192));
        // The bend goes at the start of the slot, 0.05 s before the note-on, so it is in place
        // when the note sounds.
        track.addEvent (juce::MidiMessage::pitchWheel (1, bend), t * ticksPerSecond);
        track.addEvent (juce::MidiMessage::noteOn (1, n.midiNote, static_cast<juce::uint8> (100)),
                        (t + 0.05) * ticksPerSecond);
        track.addEvent (juce::MidiMessage::noteOff (1, n.midiNote), (t + 0.05 + seconds) * ticksPerSecond);
        // For example, with seconds = 2, the note-ons fall at 0.05, 3.05, 6.05 seconds.
        t += seconds + gapSeconds;
    }
    // The end of the track is placed after the last gap, so the last note keeps its trailing
    // silence like the others.
    track.addEvent (juce::MidiMessage::endOfTrack(), t * ticksPerSecond);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    juce::MemoryOutputStream out;
    file.writeTo (out);
    return out.getMemoryBlock();
}
} // namespace

juce::File FluidRenderer::findProgram()
{
    juce::StringArray folders;
    // PATH is split at colons, with a default list when it is unset. Relative entries give an
    // empty File and are skipped.
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", "");
    for (auto& folder : folders)
    {
        juce::File candidate (juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile ("fluidsynth")
                                                                  : juce::File());
        if (candidate.existsAsFile())
            return candidate;
    }
    return {};
}

juce::Result FluidRenderer::render (const juce::File& soundFont, int program, const std::vector<Note>& notes,
                                    double seconds, double sampleRate,
                                    std::vector<juce::AudioBuffer<float>>& recordings)
{
    auto fluidsynth = findProgram();
    if (fluidsynth == juce::File())
        return juce::Result::fail ("fluidsynth is not installed (Debian package fluidsynth)");
    if (!soundFont.existsAsFile())
        return juce::Result::fail ("no SoundFont at " + soundFont.getFullPathName()
                                   + " (Debian package fluid-soundfont-gm)");

    // A new name on each call means an existing folder is never reused.
    auto work = AppFolders::getTemporaryFolder().getNonexistentChildFile ("cornavox-render", "", false);
    if (auto created = work.createDirectory(); created.failed())
        return created;

    auto midi = work.getChildFile ("notes.mid");
    auto wav = work.getChildFile ("notes.wav");
    auto result = juce::Result::ok();
    auto midiBytes = midiFileFor (program, notes, seconds);
    // From here on, failures are kept in result rather than returned, so the folder is still
    // deleted at the end.
    if (!midi.replaceWithData (midiBytes.getData(), midiBytes.getSize()))
        result = juce::Result::fail ("cannot write " + midi.getFullPathName());

    if (result.wasOk())
    {
        juce::ChildProcess process;
        // Reverb and chorus are set to 0, and the audio goes into the WAV file at the given sample
        // rate in float format.
        juce::StringArray command { fluidsynth.getFullPathName(),
                                    "-n",
                                    "-i",
                                    "-q",
                                    "-R",
                                    "0",
                                    "-C",
                                    "0",
                                    "-g",
                                    "0.5",
                                    "-r",
                                    juce::String (sampleRate),
                                    "-O",
                                    "float",
                                    "-T",
                                    "wav",
                                    "-F",
                                    wav.getFullPathName(),
                                    soundFont.getFullPathName(),
                                    midi.getFullPathName() };
        if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            result = juce::Result::fail ("cannot start " + fluidsynth.getFullPathName());
        else
        {
            // The output is read before waiting and kept for the failure message.
            auto output = process.readAllProcessOutput();
            // Waits at most 120 seconds.
            process.waitForProcessToFinish (120000);
            if (process.getExitCode() != 0 || !wav.existsAsFile())
                result = juce::Result::fail ("fluidsynth failed: " + output);
        }
    }

    if (result.wasOk())
    {
        juce::AudioBuffer<float> all;
        double rate = 0.0;
        juce::String problem;
        if (!SampleFileReader::readAll (std::make_unique<juce::FileInputStream> (wav), "notes.wav", all, rate, problem))
            result = juce::Result::fail (problem);
        else
        {
            recordings.clear();
            // step follows midiFileFor's grid at the WAV's own rate. keep covers the 0.05 s lead
            // plus the note and drops the gap. For example, seconds = 2 at 48000 Hz gives step
            // 144000 and keep 98400.
            const int step = juce::roundToInt ((seconds + gapSeconds) * rate);
            const int keep = juce::roundToInt ((seconds + 0.05) * rate);
            for (size_t i = 0; i < notes.size(); ++i)
            {
                const int from = static_cast<int> (i) * step;
                // The count is clamped to the samples left, so a short WAV gives shorter or empty
                // buffers, never a read past its end.
                const int count = juce::jlimit (0, keep, all.getNumSamples() - from);
                juce::AudioBuffer<float> mono (1, count);
                mono.clear();
                for (int c = 0; c < all.getNumChannels(); ++c)
                    mono.addFrom (0, 0, all, c, from, count, 1.0f / static_cast<float> (all.getNumChannels()));
                recordings.push_back (std::move (mono));
            }
        }
    }

    // Runs on every path after the folder was created, whether or not the render succeeded.
    work.deleteRecursively();
    return result;
}
