#pragma once

/** Places a sustain loop in a recorded note: START on a period peak of the steady
    part, END a whole number of periods later, where the stretch before END best
    matches the stretch before START, and a crossfade over that stretch. The sample
    note fades the stretch before START in over the end of the loop, so the
    junction itself is continuous and a good match keeps the fade free of dips. */
struct LoopFinder
{
    struct Loop
    {
        int start = 0, end = 0, cross = 0; ///< sample positions, as an instrument description holds them
        double period = 0.0; ///< the note's period, samples
        double match = 0.0; ///< correlation of the two crossfaded stretches, up to 1
    };

    /** OFF: a loop in x[0 .. length) of a note of exactly frequencyHz, starting
        about startSeconds in and lasting between minimumSeconds and maximumSeconds,
        with a crossfade of crossSeconds; period 0 when the note is too short or
        has no clear pitch within a sixth of a semitone of frequencyHz.
        The loop is placed on the period of frequencyHz itself: a measured period
        is a few thousandths of a sample off, and a loop thousands of periods long
        would end that many samples away from where the waveform repeats. */
    static Loop find (const float* x, int length, double sampleRate, double frequencyHz, double startSeconds,
                      double minimumSeconds, double maximumSeconds, double crossSeconds);
};
