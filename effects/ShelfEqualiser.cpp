/*
 * Runs three high-shelf bands on each channel and gives out their mean, with either a scalar loop
 * or AVX2 lanes. Each path reads coefficients and states from the bank's filters, filters the
 * block and writes the states back; process then settles every state.
 */
#include "effects/ShelfEqualiser.h"

#include "effects/ShelfLanes.h"
#include "base/SimdLevel.h"

// Quality is corner over bandwidth: a 1000 Hz corner with a 500 Hz bandwidth gives q 2. Lanes are
// on by default only where bestSimdLevel reports AVX2.
ShelfEqualiser::ShelfEqualiser (const double (&frequencies)[numBands], const double (&bandwidths)[numBands],
                                double sampleRate)
    : bank ({ { frequencies[0], frequencies[0] / bandwidths[0] },
              { frequencies[1], frequencies[1] / bandwidths[1] },
              { frequencies[2], frequencies[2] / bandwidths[2] } },
            sampleRate)
    , lanes (bestSimdLevel() == SimdLevel::avx2)
{
}

void ShelfEqualiser::useLanes (bool shouldUseLanes) noexcept
{
    // Asking for lanes on a processor without AVX2 keeps the scalar loop.
    lanes = shouldUseLanes && processorHasAvx2();
}

void ShelfEqualiser::process (float* left, float* right, int count) noexcept
{
    // Refreshing before either path lets both filter with the same, newest coefficients taken
    // over.
    bank.refresh();
    if (lanes)
        processInLanes (left, right, count);
    else
        processOneByOne (left, right, count);

    // Settling runs after the chosen path has written its final states back.
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < numBands; ++k)
            ShelfFilter::settle (bank.filter (k).state (channel));
}

void ShelfEqualiser::processOneByOne (float* left, float* right, int count) noexcept
{
    // Coefficients and states are copied into locals for the loop and written back to the bank at
    // the end.
    const auto c0 = bank.filter (0).coefficients();
    const auto c1 = bank.filter (1).coefficients();
    const auto c2 = bank.filter (2).coefficients();

    // Both channels and all three bands in one pass: six independent recursions
    // keep the processor busy, and no band buffers are needed.
    ShelfFilter::State l0 = bank.filter (0).state (0), l1 = bank.filter (1).state (0), l2 = bank.filter (2).state (0);
    ShelfFilter::State r0 = bank.filter (0).state (1), r1 = bank.filter (1).state (1), r2 = bank.filter (2).state (1);
    // A multiplication by one third, in the same order of sums as equaliseAvx2, keeps the two
    // paths' results equal.
    constexpr float third = 1.0f / 3.0f;

    for (int i = 0; i < count; ++i)
    {
        const float inLeft = left[i];
        const float inRight = right[i];
        left[i] = (ShelfFilter::tick (c0, l0, inLeft) + ShelfFilter::tick (c1, l1, inLeft)
                   + ShelfFilter::tick (c2, l2, inLeft))
            * third;
        right[i] = (ShelfFilter::tick (c0, r0, inRight) + ShelfFilter::tick (c1, r1, inRight)
                    + ShelfFilter::tick (c2, r2, inRight))
            * third;
    }

    // The local states go back to the bank so the next block continues the recursions.
    const ShelfFilter::State finals[2][numBands] = { { l0, l1, l2 }, { r0, r1, r2 } };
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < numBands; ++k)
            bank.filter (k).state (channel) = finals[channel][k];
}

void ShelfEqualiser::processInLanes (float* left, float* right, int count) noexcept
{
    ShelfLanes::Band bands[2][numBands];
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < numBands; ++k)
        {
            const auto& c = bank.filter (k).coefficients();
            const auto& s = bank.filter (k).state (channel);
            // Coefficients and the channel's state are packed into the plain Band layout that
            // ShelfLanes takes.
            bands[channel][k] = { c.b0, c.b1, c.b2, c.a1, c.a2, s.z1, s.z2 };
        }

    ShelfLanes::equaliseAvx2 (bands[0], bands[1], left, right, count);

    // equaliseAvx2 has updated z1 and z2 in the bands; only these are copied back.
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < numBands; ++k)
            bank.filter (k).state (channel) = { bands[channel][k].z1, bands[channel][k].z2 };
}
