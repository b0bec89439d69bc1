#pragma once

#include "effects/ShelfBank.h"

/** Three-band tone control: three high shelves over the whole signal, each with
    its own corner, and the output is the mean of the three filtered copies, so a
    band's gain acts on one third of the level above its corner. All gains 1
    pass the signal unchanged.
*/
class ShelfEqualiser
{
public:
    static constexpr int numBands = 3;

    /** Corners (Hz) and bandwidths (Hz) of bands 0, 1, 2; quality = corner / bandwidth. */
    ShelfEqualiser (const double (&frequencies)[numBands], const double (&bandwidths)[numBands], double sampleRate);

    /** OFF: recomputes the bands for this rate; the filter states stay. */
    void prepare (double sampleRate) { bank.prepare (sampleRate); }

    /** ANY: linear gain of one band (0.1 .. 2 in use). */
    void setGain (int band, double gain) noexcept { bank.setGain (band, gain); }
    double getGain (int band) const noexcept { return bank.getGain (band); }

    /** RT: clears the filter states. */
    void reset() noexcept { bank.resetState(); }

    /** RT: filters both channels in place; any count. */
    void process (float* left, float* right, int count) noexcept;

    /** OFF: filters with the bands side by side in AVX2 lanes (the default where
        the processor has AVX2) or one after another; the results are the same. */
    void useLanes (bool shouldUseLanes) noexcept;

private:
    void processOneByOne (float* left, float* right, int count) noexcept;
    void processInLanes (float* left, float* right, int count) noexcept;

    ShelfBank bank;
    bool lanes;
};
