/*
 * Filters the sum of both channels through eight shelves and adds their alternately signed outputs
 * to the left channel while taking them from the right. process copies the bank's coefficients and
 * channel-0 states into locals, runs either the AVX2 lane kernel or a scalar loop on them, then
 * writes the states back for the next block.
 */
#include "effects/StereoSpreader.h"

#include "effects/ShelfLanes.h"
#include "base/SimdLevel.h"

#include <cmath>

namespace
{
double bandEdge (double position) noexcept
{
    // Edges are spaced geometrically: step ≈ log2 (4000 / 300) / 8 ≈ 0.467, so position 0 gives
    // 300 Hz, 1 about 414.7 Hz and 8 exactly 4000 Hz.
    const double step
        = std::log2 (StereoSpreader::highestFrequency / StereoSpreader::lowestFrequency) / StereoSpreader::numBands;
    return StereoSpreader::lowestFrequency * std::exp2 (position * step);
}

ShelfBank::Band bandAt (int i) noexcept
{
    // The second field is centre / width / 2, the same for every band on this grid: band 0 has
    // centre ≈ 352.7 Hz and width ≈ 114.7 Hz, giving about 1.54.
    return { StereoSpreader::bandCentre (i), StereoSpreader::bandCentre (i) / StereoSpreader::bandWidth (i) * 0.5 };
}
} // namespace

double StereoSpreader::bandCentre (int band) noexcept
{
    return bandEdge (band + 0.5);
}

double StereoSpreader::bandWidth (int band) noexcept
{
    return bandEdge (band + 1.0) - bandEdge (band);
}

StereoSpreader::StereoSpreader (double sampleRate)
    : bank ({ bandAt (0), bandAt (1), bandAt (2), bandAt (3), bandAt (4), bandAt (5), bandAt (6), bandAt (7) },
            sampleRate)
    , lanes (bestSimdLevel() == SimdLevel::avx2)
{
}

void StereoSpreader::useLanes (bool shouldUseLanes) noexcept
{
    lanes = shouldUseLanes && processorHasAvx2();
}

void StereoSpreader::setGain (double gain) noexcept
{
    for (int i = 0; i < numBands; ++i)
        bank.setGain (i, gain);
}

void StereoSpreader::process (float* left, float* right, int count) noexcept
{
    bank.refresh();

    // The bands of both channels share their coefficients, and only the sum of
    // the left and the right band output is used, so one filter per band on
    // left + right gives the same result with half the work.
    ShelfFilter::Coefficients c[numBands];
    ShelfFilter::State s[numBands];
    for (int b = 0; b < numBands; ++b)
    {
        c[b] = bank.filter (b).coefficients();
        s[b] = bank.filter (b).state (0);
    }

    if (lanes)
    {
        ShelfLanes::Band bands[numBands];
        for (int b = 0; b < numBands; ++b)
            bands[b] = { c[b].b0, c[b].b1, c[b].b2, c[b].a1, c[b].a2, s[b].z1, s[b].z2 };
        ShelfLanes::spreadAvx2 (bands, left, right, count);
        for (int b = 0; b < numBands; ++b)
            s[b] = { bands[b].z1, bands[b].z2 };
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            const float sum = left[i] + right[i];
            float shift = 0.0f;
#pragma GCC unroll 8
            for (int b = 0; b < numBands; ++b)
            {
                const float banded = ShelfFilter::tick (c[b], s[b], sum);
                // Even bands add and odd bands subtract; the same shift goes into left with + and
                // into right with −, so left + right stays unchanged.
                shift += (b & 1) == 0 ? banded : -banded;
            }
            left[i] += shift;
            right[i] -= shift;
        }
    }

    for (int b = 0; b < numBands; ++b)
    {
        // Each state goes back into channel 0 after settle, so the next block continues the
        // filters where this one stopped.
        ShelfFilter::settle (s[b]);
        bank.filter (b).state (0) = s[b];
    }
}
