#pragma once

#include "effects/ShelfBank.h"

/** Widens the stereo image: eight high shelves with corners spread evenly on a
    logarithmic scale from 300 Hz to 4000 Hz filter the sum of both channels, and
    their outputs, with signs alternating from band to band, are added to the
    left channel and taken from the right. With flat shelves (gain 1) the terms
    cancel; with a gain above 1 the sum of both channels is pushed to the left in
    some regions of the spectrum and to the right in others.
*/
class StereoSpreader
{
public:
    static constexpr int numBands = 8;
    static constexpr double lowestFrequency = 300.0;
    static constexpr double highestFrequency = 4000.0;

    explicit StereoSpreader (double sampleRate);

    /** Centre (Hz) and bandwidth (Hz) of band i, 0 .. 7. */
    static double bandCentre (int band) noexcept;
    static double bandWidth (int band) noexcept;

    /** OFF: recomputes the bands for this rate; the filter states stay. */
    void prepare (double sampleRate) { bank.prepare (sampleRate); }

    /** ANY: the shelf gain of every band (1 .. 1.6 in use). */
    void setGain (double gain) noexcept;

    /** RT: clears the filter states. */
    void reset() noexcept { bank.resetState(); }

    /** RT: reworks both channels in place; any count. */
    void process (float* left, float* right, int count) noexcept;

    /** OFF: filters with the bands side by side in AVX2 lanes (the default where
        the processor has AVX2) or one after another; the results are the same. */
    void useLanes (bool shouldUseLanes) noexcept;

private:
    ShelfBank bank;
    bool lanes;
};
