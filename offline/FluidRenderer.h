#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Renders single notes of a General MIDI instrument with the fluidsynth program
    and a SoundFont: one MIDI file holding every note in turn, rendered in one run,
    then cut back into one mono recording per note. */
struct FluidRenderer
{
    /** One note to record: a MIDI note, bent by up to two semitones either way. */
    struct Note
    {
        int midiNote;
        double bendSemitones = 0.0;
    };

    /** OFF: the notes of program (0-based) at sampleRate, each held for seconds.
        Fills recordings (one mono buffer per note) or returns why it could not. */
    static juce::Result render (const juce::File& soundFont, int program, const std::vector<Note>& notes,
                                double seconds, double sampleRate, std::vector<juce::AudioBuffer<float>>& recordings);

    /** The fluidsynth program on the PATH, or File() when there is none. */
    static juce::File findProgram();
};
