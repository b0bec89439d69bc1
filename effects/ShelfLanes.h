#pragma once

/** The equaliser's and the spreader's shelf biquads side by side, one band per
    float lane of an AVX2 register, with the same operations in the same order
    as their scalar loops, so the results are the same to the bit. Eight
    samples are filtered at a time and their band outputs transposed, so that
    the bands are summed in their order with whole-register operations.

    Built for AVX2 in a translation unit of its own; the effects call it only
    where the processor has AVX2 (bestSimdLevel). With SSE2 alone the scalar
    loops are faster, and they run instead. Plain data only crosses.
*/
namespace ShelfLanes
{
/** One band: normalised coefficients (ShelfFilter::Coefficients) and the
    transposed direct form II state (ShelfFilter::State). */
struct Band
{
    float b0, b1, b2, a1, a2;
    float z1, z2;
};

/** StereoSpreader::process's loop: eight bands filter left + right; their
    outputs, signs alternating, are added to left and taken from right. */
void spreadAvx2 (Band* bands, float* left, float* right, int count) noexcept;

/** ShelfEqualiser::process's loop: three bands on each channel, each channel
    becoming the mean of its three band outputs. */
void equaliseAvx2 (Band* leftBands, Band* rightBands, float* left, float* right, int count) noexcept;
} // namespace ShelfLanes
