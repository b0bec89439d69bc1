#pragma once

#include "engine/ResamplerFilter.h"

/** The resampler bank's inner loops, one note per SIMD lane: the low-pass
    filters of up to eight notes side by side (AVX2: four double lanes per
    register; SSE2: two), and with AVX2 also their interpolation. Every lane
    computes exactly what ResamplerFilter and ResamplerState compute for one
    note, in the same order and without fused multiply-adds, so the results are
    the same to the bit whichever kernel runs.

    The AVX2 kernels live in a translation unit of their own built for AVX2;
    the program itself stays baseline x86-64 and asks the processor which to
    run (bestSimdLevel). Plain data only crosses between them.
*/
namespace ResamplerLanes
{
constexpr int maxLanes = 8;

/** Filters side by side, in place: lane l runs count samples of data[l]
    through its own coefficients and state. Lanes from numLanes on are unused. */
struct FilterBatch
{
    int numLanes;
    int count;
    float* data[maxLanes];
    const ResamplerFilter::Coefficients* coefficients[maxLanes];
    ResamplerFilter::State* state[maxLanes];
};

/** Interpolation side by side (AVX2), each lane post-filtered if asked: lane
    l reads its unread input from arena + l x stride, starting offset[l] past
    the first sample, and writes count samples to output[i x maxLanes + l].
    consumed[l] gets the input samples it passed; offset[l] and the states of
    post-filtered lanes are updated. */
struct InterpolationBatch
{
    int numLanes;
    int count;
    const float* arena;
    int stride;
    double offset[maxLanes];
    double ratio[maxLanes];
    bool postFilter[maxLanes];
    int consumed[maxLanes];
    const ResamplerFilter::Coefficients* coefficients[maxLanes];
    ResamplerFilter::State* state[maxLanes];
    float* output;
};

void filterSse2 (FilterBatch& batch) noexcept;
void filterAvx2 (FilterBatch& batch) noexcept;
void interpolateAvx2 (InterpolationBatch& batch) noexcept;
} // namespace ResamplerLanes
