#pragma once

/** Capacities and fixed constants of the effect chain, in one place. */
struct EffectConfig
{
    /** Sample rate the effects assume until the device prepares them (Hz). */
    static constexpr double defaultSampleRate = 44000.0;

    /** Longest piece of a block an effect processes at once (samples); longer
        blocks are cut into pieces of this length inside `process`. */
    static constexpr int maxChunk = 2048;

    /** Length of the echo delay's memory (seconds). */
    static constexpr double echoSeconds = 5.0;

    /** Length of the flanger's and the vibrato's memory (seconds). */
    static constexpr double modulationSeconds = 1.0;

    /** A tap series ends after this long without a tap (seconds). */
    static constexpr double tapTimeout = 2.0;

    /** An effect's memory holds sound while any of it would be given out at
        this level or above (either channel): an echo or a reverb tail has
        fallen silent once all it holds is below. The engine hears a block as
        silent when the RMS of its two channels adds up to less than twice
        this. */
    static constexpr float silentLevel = 1.0e-6f;

    /** Smallest humanize volume factor: the engine divides the valve gain by it. */
    static constexpr double minHumanizeVolume = 0.01;
};
