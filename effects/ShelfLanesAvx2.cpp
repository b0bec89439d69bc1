// Built for AVX2 (and nothing else: no fused multiply-add) on its own; called
// only when the processor has AVX2. It includes no header with inline code
// that another translation unit could end up sharing.

#include "effects/ShelfLanes.h"

#include <immintrin.h>

namespace ShelfLanes
{
namespace
{
/** Eight bands in the lanes of registers. */
struct Lanes
{
    // One register per coefficient and state value; lane l holds the values of band l.
    __m256 b0, b1, b2, a1, a2, z1, z2;
};

/** Lane l takes band[l] of bands, lanes past numBands of bandsAfter. */
Lanes load (const Band* bands, int numBands, const Band* bandsAfter, int numAfter)
{
    // Zeroed so that lanes with no band have zero coefficients and state, and so always give out
    // 0.
    float v[7][8] = {};
    for (int l = 0; l < numBands + numAfter; ++l)
    {
        // For example, with three bands and three after, lane 4 takes bandsAfter[1].
        const Band& b = l < numBands ? bands[l] : bandsAfter[l - numBands];
        const float values[7] = { b.b0, b.b1, b.b2, b.a1, b.a2, b.z1, b.z2 };
        for (int k = 0; k < 7; ++k)
            v[k][l] = values[k];
    }
    return { _mm256_loadu_ps (v[0]), _mm256_loadu_ps (v[1]), _mm256_loadu_ps (v[2]), _mm256_loadu_ps (v[3]),
             _mm256_loadu_ps (v[4]), _mm256_loadu_ps (v[5]), _mm256_loadu_ps (v[6]) };
}

void storeStates (const Lanes& lanes, Band* bands, int numBands, Band* bandsAfter, int numAfter)
{
    float z1[8], z2[8];
    _mm256_storeu_ps (z1, lanes.z1);
    _mm256_storeu_ps (z2, lanes.z2);
    // Only the lanes that were loaded from a band are written back; idle lanes are dropped.
    for (int l = 0; l < numBands + numAfter; ++l)
    {
        Band& b = l < numBands ? bands[l] : bandsAfter[l - numBands];
        b.z1 = z1[l];
        b.z2 = z2[l];
    }
}

/** One sample through every lane: ShelfFilter::tick's operations. */
[[gnu::always_inline]] inline __m256 tick (Lanes& f, __m256 in)
{
    // The same multiplications, additions and subtractions in the same order as the scalar tick,
    // without fused multiply-add, so each lane rounds as the scalar loop does.
    const __m256 out = _mm256_add_ps (_mm256_mul_ps (f.b0, in), f.z1);
    f.z1 = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (f.b1, in), _mm256_mul_ps (f.a1, out)), f.z2);
    f.z2 = _mm256_sub_ps (_mm256_mul_ps (f.b2, in), _mm256_mul_ps (f.a2, out));
    return out;
}

/** rows[j] lane b becomes columns[b] lane j. */
[[gnu::always_inline]] inline void transpose (const float (&rows)[8][8], __m256 (&columns)[8])
{
    __m256 r[8], t[8];
    for (int j = 0; j < 8; ++j)
        r[j] = _mm256_loadu_ps (rows[j]);
    // Three stages: unpacking interleaves pairs of rows, the shuffles combine pairs of values, and
    // the 128-bit permutes join the halves, so columns[b] ends up with lane b of rows 0 to 7 in
    // row order.
    for (int j = 0; j < 8; j += 2)
    {
        t[j] = _mm256_unpacklo_ps (r[j], r[j + 1]);
        t[j + 1] = _mm256_unpackhi_ps (r[j], r[j + 1]);
    }
    const __m256 u0 = _mm256_shuffle_ps (t[0], t[2], 0x44), u1 = _mm256_shuffle_ps (t[0], t[2], 0xee);
    const __m256 u2 = _mm256_shuffle_ps (t[1], t[3], 0x44), u3 = _mm256_shuffle_ps (t[1], t[3], 0xee);
    const __m256 u4 = _mm256_shuffle_ps (t[4], t[6], 0x44), u5 = _mm256_shuffle_ps (t[4], t[6], 0xee);
    const __m256 u6 = _mm256_shuffle_ps (t[5], t[7], 0x44), u7 = _mm256_shuffle_ps (t[5], t[7], 0xee);
    columns[0] = _mm256_permute2f128_ps (u0, u4, 0x20);
    columns[1] = _mm256_permute2f128_ps (u1, u5, 0x20);
    columns[2] = _mm256_permute2f128_ps (u2, u6, 0x20);
    columns[3] = _mm256_permute2f128_ps (u3, u7, 0x20);
    columns[4] = _mm256_permute2f128_ps (u0, u4, 0x31);
    columns[5] = _mm256_permute2f128_ps (u1, u5, 0x31);
    columns[6] = _mm256_permute2f128_ps (u2, u6, 0x31);
    columns[7] = _mm256_permute2f128_ps (u3, u7, 0x31);
}
} // namespace

void spreadAvx2 (Band* bands, float* left, float* right, int count) noexcept
{
    // All eight lanes hold bands of the one set.
    Lanes f = load (bands, 8, nullptr, 0);
    float out[8][8];
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m256 l = _mm256_loadu_ps (left + i), r = _mm256_loadu_ps (right + i);
        float sums[8];
        // Every band filters the same input, left plus right, broadcast to all lanes one sample at
        // a time.
        _mm256_storeu_ps (sums, _mm256_add_ps (l, r));
        for (int j = 0; j < 8; ++j)
            _mm256_storeu_ps (out[j], tick (f, _mm256_set1_ps (sums[j])));

        __m256 band[8];
        transpose (out, band);
        // Starting from zero plus band 0 mirrors the scalar tail's sum that starts at 0, so the
        // rounding matches.
        __m256 shift = _mm256_add_ps (_mm256_setzero_ps(), band[0]);
        for (int b = 1; b < 8; ++b)
            shift = (b & 1) == 0 ? _mm256_add_ps (shift, band[b]) : _mm256_sub_ps (shift, band[b]);
        _mm256_storeu_ps (left + i, _mm256_add_ps (l, shift));
        _mm256_storeu_ps (right + i, _mm256_sub_ps (r, shift));
    }

    // Fewer than eight samples remain; each goes through the lanes alone and its band outputs are
    // summed in band order.
    for (; i < count; ++i)
    {
        _mm256_storeu_ps (out[0], tick (f, _mm256_set1_ps (left[i] + right[i])));
        float shift = 0.0f;
        for (int b = 0; b < 8; ++b)
            shift += (b & 1) == 0 ? out[0][b] : -out[0][b];
        left[i] += shift;
        right[i] -= shift;
    }
    storeStates (f, bands, 8, nullptr, 0);
}

void equaliseAvx2 (Band* leftBands, Band* rightBands, float* left, float* right, int count) noexcept
{
    // Lanes 0 to 2: the left channel's bands; 3 to 5: the right's; 6 and 7 idle.
    Lanes f = load (leftBands, 3, rightBands, 3);
    const __m256 third = _mm256_set1_ps (1.0f / 3.0f);
    float out[8][8];
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        for (int j = 0; j < 8; ++j)
        {
            // The blend takes the right sample in lanes 3 to 5 and the left in the others; the
            // idle lanes' zero coefficients make their input irrelevant.
            const __m256 in = _mm256_blend_ps (_mm256_set1_ps (left[i + j]), _mm256_set1_ps (right[i + j]), 0x38);
            _mm256_storeu_ps (out[j], tick (f, in));
        }
        __m256 band[8];
        transpose (out, band);
        // band[0] to band[2] hold eight samples of the left bands, band[3] to band[5] of the
        // right, summed in band order and scaled by one third.
        _mm256_storeu_ps (left + i, _mm256_mul_ps (_mm256_add_ps (_mm256_add_ps (band[0], band[1]), band[2]), third));
        _mm256_storeu_ps (right + i, _mm256_mul_ps (_mm256_add_ps (_mm256_add_ps (band[3], band[4]), band[5]), third));
    }

    for (; i < count; ++i)
    {
        const __m256 in = _mm256_blend_ps (_mm256_set1_ps (left[i]), _mm256_set1_ps (right[i]), 0x38);
        _mm256_storeu_ps (out[0], tick (f, in));
        left[i] = (out[0][0] + out[0][1] + out[0][2]) * (1.0f / 3.0f);
        right[i] = (out[0][3] + out[0][4] + out[0][5]) * (1.0f / 3.0f);
    }
    // The updated states go back to both channels' bands.
    storeStates (f, leftBands, 3, rightBands, 3);
}
} // namespace ShelfLanes
