/*
 * Runs the ResamplerFilter biquad on up to eight lanes, two lanes per SSE2 register of doubles.
 * filterSse2 picks the number of register pairs from numLanes. filterPairs loads each lane's
 * coefficients and state, then steps every lane sample by sample in the same order of operations
 * as ResamplerFilter::step. It writes the float results back in place and stores the final states
 * only for real lanes.
 */
#include "engine/ResamplerLanes.h"

#include <emmintrin.h>

namespace ResamplerLanes
{
namespace
{
template <int groups>
void filterPairs (FilterBatch& b) noexcept
{
    __m128d b0[groups], b1[groups], b2[groups], a1[groups], a2[groups], x1[groups], x2[groups], y1[groups],
        y2[groups], a1y1[groups];
    float* data[8];
    for (int l = 0; l < 2 * groups; ++l)
        data[l] = b.data[l < b.numLanes ? l : 2 * (l / 2)];

    const auto pair = [&] (int g, auto member)
    {
        // l0 goes to the low half and l1 to the high half; a lone last lane fills both halves.
        const int l0 = 2 * g, l1 = 2 * g + 1 < b.numLanes ? 2 * g + 1 : 2 * g;
        return _mm_set_pd (member (l1), member (l0));
    };
    for (int g = 0; g < groups; ++g)
    {
        b0[g] = pair (g, [&] (int l) { return b.coefficients[l]->b0; });
        b1[g] = pair (g, [&] (int l) { return b.coefficients[l]->b1; });
        b2[g] = pair (g, [&] (int l) { return b.coefficients[l]->b2; });
        a1[g] = pair (g, [&] (int l) { return b.coefficients[l]->a1; });
        a2[g] = pair (g, [&] (int l) { return b.coefficients[l]->a2; });
        x1[g] = pair (g, [&] (int l) { return b.state[l]->x1; });
        x2[g] = pair (g, [&] (int l) { return b.state[l]->x2; });
        y1[g] = pair (g, [&] (int l) { return b.state[l]->y1; });
        y2[g] = pair (g, [&] (int l) { return b.state[l]->y2; });
        // a1 y1 is computed ahead of time, so each step can prepare the next one's product from
        // its own output.
        a1y1[g] = _mm_mul_pd (a1[g], y1[g]);
    }

    const __m128d low = _mm_set1_pd (-ResamplerFilter::settleLevel);
    const __m128d high = _mm_set1_pd (ResamplerFilter::settleLevel);
    for (int i = 0; i < b.count; ++i)
        for (int g = 0; g < groups; ++g)
        {
            float* d0 = data[2 * g];
            float* d1 = data[2 * g + 1];
            const __m128d in = _mm_set_pd (static_cast<double> (d1[i]), static_cast<double> (d0[i]));
            __m128d out = _mm_add_pd (_mm_mul_pd (b0[g], in), _mm_mul_pd (b1[g], x1[g]));
            out = _mm_add_pd (out, _mm_mul_pd (b2[g], x2[g]));
            out = _mm_sub_pd (out, a1y1[g]);
            out = _mm_sub_pd (out, _mm_mul_pd (a2[g], y2[g]));
            // a1 y1 for the next step, computed beside the settle test instead of
            // after it: where the test zeroes out this gives +0 where a1 x 0 could
            // give -0, and subtracting either gives the same from a nonzero value,
            // while a zero difference settles to +0 either way.
            const __m128d keep = _mm_or_pd (_mm_cmplt_pd (out, low), _mm_cmpgt_pd (out, high));
            a1y1[g] = _mm_and_pd (_mm_mul_pd (a1[g], out), keep);
            out = _mm_and_pd (out, keep);
            x2[g] = x1[g];
            x1[g] = in;
            y2[g] = y1[g];
            y1[g] = out;

            // Conversion to float matches the static_cast in ResamplerFilter::apply.
            const __m128 rounded = _mm_cvtpd_ps (out);
            // The high lane first: a padding lane writes to the real one, which then wins.
            _mm_store_ss (d1 + i, _mm_shuffle_ps (rounded, rounded, 1));
            _mm_store_ss (d0 + i, rounded);
        }

    // The padding lane's state is simply not written back.
    for (int l = 0; l < b.numLanes; ++l)
    {
        const int g = l / 2;
        double values[4][2];
        _mm_storeu_pd (values[0], x1[g]);
        _mm_storeu_pd (values[1], x2[g]);
        _mm_storeu_pd (values[2], y1[g]);
        _mm_storeu_pd (values[3], y2[g]);
        auto& s = *b.state[l];
        s.x1 = values[0][l % 2];
        s.x2 = values[1][l % 2];
        s.y1 = values[2][l % 2];
        s.y2 = values[3][l % 2];
    }
}
} // namespace

void filterSse2 (FilterBatch& batch) noexcept
{
    // One or two lanes give one pair, three or four give two, and so on up to seven or eight
    // giving four.
    switch ((batch.numLanes + 1) / 2)
    {
        case 1:
            return filterPairs<1> (batch);
        case 2:
            return filterPairs<2> (batch);
        case 3:
            return filterPairs<3> (batch);
        default:
            return filterPairs<4> (batch);
    }
}
} // namespace ResamplerLanes
