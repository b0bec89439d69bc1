#pragma once

#include <cstdint>

/** Capacities and limits of the sound engine, kept in one place. */
struct EngineLimits
{
    /** Largest resampling ratio (input samples per output sample) a note may be
        played at. The voice pitch factor reaches 6 with the strongest linear bend,
        a glissando across two octaves multiplies it by 4 and tuning adds a little;
        a sample recorded at twice the device rate doubles all that: 6 x 4 x 1.1 x 2
        is about 53. Higher ratios are clamped to this one. */
    static constexpr double maximumResamplingRatio = 64.0;

    /** A resampler keeps input for this many times its prepared block size, and
        splits longer requests, so no ratio up to the maximum ever makes it grow
        its buffer on the audio thread. */
    static constexpr int resamplerInputBlocks = 4;

    /** Smallest block size a resampler sizes itself for, whatever it is told. */
    static constexpr int resamplerMinimumBlock = 256;

    /** Note renderings the resampler bank takes in one block (chanter and second
        voice ask at most five each, every sounding drone and valve note one);
        the voices render any beyond it themselves. */
    static constexpr int resamplerBankJobs = 32;

    /** Steps one voice channel's block plan holds (a mono channel needs at most
        seven; a polyphonic one, one per sounding note and one more); a channel
        needing more renders at once. */
    static constexpr int voicePlanSteps = 64;

    /** Longest sample accepted, in frames (about 12 minutes at 44.1 kHz): a file
        claiming more is refused rather than allocated. */
    static constexpr int64_t maximumSampleFrames = int64_t (1) << 25;

    /** All sample audio held at once, over every loaded library, in bytes (1 GiB):
        a sample that would take the total past it is refused. */
    static constexpr int64_t maximumSampleAudioBytes = int64_t (1) << 30;

    /** MIDI notes, and the reference notes (the B-flat 3) of instruments and
        voices, lie within these. */
    static constexpr int lowestNote = 0;
    static constexpr int highestNote = 127;

    /** Largest transposition of a note, in semitones either way. */
    static constexpr int maximumTransposition = 127;

    /** Largest gain factor of a sample or a note (+40 dB). */
    static constexpr float maximumGain = 100.0f;

    /** Every stop of a sound (a voice's note, a switched-off voice, the output
        before a preset loads) fades to silence over this many seconds, so that
        nothing ends with a step (see FadeGate). */
    static constexpr double stopFadeSeconds = 0.005;

    /** Largest instrument description or preset list read, in bytes. */
    static constexpr int64_t maximumDescriptionBytes = int64_t (16) << 20;
};
