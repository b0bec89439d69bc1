// Built for AVX2 (and nothing else: no fused multiply-add) on its own; called
// only when the processor has AVX2. It includes no header with inline code
// that another translation unit could end up sharing.

#include "engine/ResamplerLanes.h"

#include <immintrin.h>

namespace ResamplerLanes
{
namespace
{
/** Four lanes of the filter: coefficients and state in registers. */
struct Group
{
    __m256d b0, b1, b2, a1, a2, x1, x2, y1, y2;
};

/** Lane l of a group of four from lane index `first`, padding lanes repeating `first`. */
template <typename Member>
__m256d gather4 (int first, int numLanes, Member member)
{
    double v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = member (first + k < numLanes ? first + k : first);
    return _mm256_loadu_pd (v);
}

Group load (const ResamplerFilter::Coefficients* const* c, ResamplerFilter::State* const* s, int first, int numLanes)
{
    Group g;
    g.b0 = gather4 (first, numLanes, [&] (int l) { return c[l]->b0; });
    g.b1 = gather4 (first, numLanes, [&] (int l) { return c[l]->b1; });
    g.b2 = gather4 (first, numLanes, [&] (int l) { return c[l]->b2; });
    g.a1 = gather4 (first, numLanes, [&] (int l) { return c[l]->a1; });
    g.a2 = gather4 (first, numLanes, [&] (int l) { return c[l]->a2; });
    g.x1 = gather4 (first, numLanes, [&] (int l) { return s[l]->x1; });
    g.x2 = gather4 (first, numLanes, [&] (int l) { return s[l]->x2; });
    g.y1 = gather4 (first, numLanes, [&] (int l) { return s[l]->y1; });
    g.y2 = gather4 (first, numLanes, [&] (int l) { return s[l]->y2; });
    return g;
}

void store (const Group& g, ResamplerFilter::State* const* s, int first, int numLanes, const bool* only = nullptr)
{
    double x1[4], x2[4], y1[4], y2[4];
    _mm256_storeu_pd (x1, g.x1);
    _mm256_storeu_pd (x2, g.x2);
    _mm256_storeu_pd (y1, g.y1);
    _mm256_storeu_pd (y2, g.y2);
    for (int k = 0; k < 4 && first + k < numLanes; ++k)
    {
        if (only != nullptr && !only[first + k])
            continue;
        auto& state = *s[first + k];
        state.x1 = x1[k];
        state.x2 = x2[k];
        state.y1 = y1[k];
        state.y2 = y2[k];
    }
}

/** One step of four filters: the same operations, in the same order, as ResamplerFilter::step. */
[[gnu::always_inline]] inline __m256d step (Group& g, __m256d in)
{
    const __m256d low = _mm256_set1_pd (-ResamplerFilter::settleLevel);
    const __m256d high = _mm256_set1_pd (ResamplerFilter::settleLevel);
    __m256d out = _mm256_add_pd (_mm256_mul_pd (g.b0, in), _mm256_mul_pd (g.b1, g.x1));
    out = _mm256_add_pd (out, _mm256_mul_pd (g.b2, g.x2));
    out = _mm256_sub_pd (out, _mm256_mul_pd (g.a1, g.y1));
    out = _mm256_sub_pd (out, _mm256_mul_pd (g.a2, g.y2));
    const __m256d keep = _mm256_or_pd (_mm256_cmp_pd (out, low, _CMP_LT_OQ), _mm256_cmp_pd (out, high, _CMP_GT_OQ));
    out = _mm256_and_pd (out, keep);
    g.x2 = g.x1;
    g.x1 = in;
    g.y2 = g.y1;
    g.y1 = out;
    return out;
}

template <int groups>
void filterGroups (FilterBatch& b) noexcept
{
    Group g[groups];
    float* data[8];
    for (int l = 0; l < 4 * groups; ++l)
        data[l] = b.data[l < b.numLanes ? l : (l / 4) * 4];
    for (int k = 0; k < groups; ++k)
        g[k] = load (b.coefficients, b.state, 4 * k, b.numLanes);

    for (int i = 0; i < b.count; ++i)
        for (int k = 0; k < groups; ++k)
        {
            float** d = data + 4 * k;
            const __m256d in = _mm256_cvtps_pd (_mm_set_ps (d[3][i], d[2][i], d[1][i], d[0][i]));
            float out[4];
            _mm_storeu_ps (out, _mm256_cvtpd_ps (step (g[k], in)));
            // Padding lanes point at the group's first lane, which is written last.
            d[3][i] = out[3];
            d[2][i] = out[2];
            d[1][i] = out[1];
            d[0][i] = out[0];
        }

    for (int k = 0; k < groups; ++k)
        store (g[k], b.state, 4 * k, b.numLanes);
}

/** Which lanes are post-filtered: none (the filters are skipped), all, or some. */
enum class Post
{
    none,
    all,
    some
};

/** belowOne: every lane's ratio is below 1, so each output passes at most one
    input sample, found with a comparison instead of the slower rounding. */
template <int groups, Post posts, bool belowOne>
void interpolateGroups (InterpolationBatch& b) noexcept
{
    Group filters[groups];
    __m256d offset[groups], ratio[groups];
    __m128i position[groups]; // index into the arena of each lane's current sample
    __m128 post[groups]; // all bits set in post-filtered lanes

    for (int k = 0; k < groups; ++k)
    {
        filters[k] = load (b.coefficients, b.state, 4 * k, b.numLanes);
        int start[4], postMask[4];
        double o[4], r[4];
        for (int j = 0; j < 4; ++j)
        {
            const int l = 4 * k + j;
            const bool used = l < b.numLanes;
            start[j] = used ? l * b.stride : 0;
            o[j] = used ? b.offset[l] : 0.0;
            r[j] = used ? b.ratio[l] : 0.0;
            postMask[j] = used && b.postFilter[l] ? -1 : 0;
        }
        offset[k] = _mm256_loadu_pd (o);
        ratio[k] = _mm256_loadu_pd (r);
        position[k] = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (start));
        post[k] = _mm_castsi128_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (postMask)));
    }

    __m128i origin[groups];
    for (int k = 0; k < groups; ++k)
        origin[k] = position[k];

    // Locals, so that the output stores cannot make the compiler reload them.
    const double* arena = reinterpret_cast<const double*> (b.arena);
    float* output = b.output;
    const int count = b.count;
    const __m256i evenOdd = _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d all = _mm256_castsi256_pd (_mm256_set1_epi32 (-1));
    const __m256d one = _mm256_set1_pd (1.0);

    for (int i = 0; i < count; ++i)
        for (int k = 0; k < groups; ++k)
        {
            // Each lane's current sample and the next in one gather, as a pair.
            const __m256 pairs = _mm256_castpd_ps (_mm256_mask_i32gather_pd (zero, arena, position[k], all, 4));
            const __m256 split = _mm256_permutevar8x32_ps (pairs, evenOdd);
            const __m128 s0 = _mm256_castps256_ps128 (split);
            const __m128 s1 = _mm256_extractf128_ps (split, 1);
            const __m128 alpha = _mm256_cvtpd_ps (offset[k]);
            const __m128 value = _mm_add_ps (s0, _mm_mul_ps (alpha, _mm_sub_ps (s1, s0)));
            if constexpr (posts == Post::none)
            {
                _mm_storeu_ps (output + i * maxLanes + 4 * k, value);
            }
            else
            {
                const __m128 filtered = _mm256_cvtpd_ps (step (filters[k], _mm256_cvtps_pd (value)));
                _mm_storeu_ps (output + i * maxLanes + 4 * k,
                               posts == Post::all ? filtered : _mm_blendv_ps (value, filtered, post[k]));
            }

            // Whole input samples passed: subtracting them is exact, as the
            // one-at-a-time subtraction of the scalar loop is.
            offset[k] = _mm256_add_pd (offset[k], ratio[k]);
            const __m256d whole = belowOne ? _mm256_and_pd (_mm256_cmp_pd (offset[k], one, _CMP_GE_OQ), one)
                                           : _mm256_floor_pd (offset[k]);
            offset[k] = _mm256_sub_pd (offset[k], whole);
            position[k] = _mm_add_epi32 (position[k], _mm256_cvttpd_epi32 (whole));
        }

    for (int k = 0; k < groups; ++k)
    {
        if constexpr (posts != Post::none)
            store (filters[k], b.state, 4 * k, b.numLanes, b.postFilter);
        int passed[4];
        double o[4];
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (passed), _mm_sub_epi32 (position[k], origin[k]));
        _mm256_storeu_pd (o, offset[k]);
        for (int j = 0; j < 4 && 4 * k + j < b.numLanes; ++j)
        {
            b.consumed[4 * k + j] = passed[j];
            b.offset[4 * k + j] = o[j];
        }
    }
}
template <int groups, bool belowOne>
void interpolateWithPosts (InterpolationBatch& batch) noexcept
{
    int posts = 0;
    for (int l = 0; l < batch.numLanes; ++l)
        posts += batch.postFilter[l] ? 1 : 0;
    if (posts == 0)
        interpolateGroups<groups, Post::none, belowOne> (batch);
    else if (posts == batch.numLanes)
        interpolateGroups<groups, Post::all, belowOne> (batch);
    else
        interpolateGroups<groups, Post::some, belowOne> (batch);
}

template <int groups>
void interpolateWithRatios (InterpolationBatch& batch) noexcept
{
    bool belowOne = true;
    for (int l = 0; l < batch.numLanes; ++l)
        belowOne = belowOne && batch.ratio[l] < 1.0;
    if (belowOne)
        interpolateWithPosts<groups, true> (batch);
    else
        interpolateWithPosts<groups, false> (batch);
}

} // namespace

void filterAvx2 (FilterBatch& batch) noexcept
{
    if (batch.numLanes > 4)
        filterGroups<2> (batch);
    else
        filterGroups<1> (batch);
}

void interpolateAvx2 (InterpolationBatch& batch) noexcept
{
    if (batch.numLanes > 4)
        interpolateWithRatios<2> (batch);
    else
        interpolateWithRatios<1> (batch);
}
} // namespace ResamplerLanes
