// The equaliser and the spreader on a 256-sample stereo block of noise, their
// bands one after another (lanes 0) or side by side in AVX2 lanes (lanes 1), in
// nanoseconds per frame ("time_per_frame"). The effects use lanes where the
// processor has AVX2 because this measures them faster there.

#include "effects/ShelfEqualiser.h"
#include "effects/StereoSpreader.h"
#include "base/SimdLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
constexpr int laneBlockSize = 256;
constexpr double laneSampleRate = 48000.0;

template <typename Effect>
void run (benchmark::State& state, Effect& effect)
{
    if (state.range (0) != 0 && !processorHasAvx2())
    {
        state.SkipWithError ("no AVX2 here");
        return;
    }
    effect.useLanes (state.range (0) != 0);

    // Noise made beforehand and copied in, so that the filters never settle.
    constexpr int blocks = 64;
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    std::vector<float> noise (2 * blocks * laneBlockSize);
    for (auto& value : noise)
        value = sample (random);

    std::vector<float> left (laneBlockSize), right (laneBlockSize);
    int block = 0;
    for (auto _ : state)
    {
        const float* source = noise.data() + 2 * laneBlockSize * (block++ % blocks);
        std::copy (source, source + laneBlockSize, left.begin());
        std::copy (source + laneBlockSize, source + 2 * laneBlockSize, right.begin());
        effect.process (left.data(), right.data(), laneBlockSize);
        benchmark::DoNotOptimize (left.data());
    }
    state.counters["time_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations()) * laneBlockSize,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void equaliserBands (benchmark::State& state)
{
    const double corners[] = { 500.0, 2067.0, 4944.0 };
    const double widths[] = { 1000.0, 5000.0, 10000.0 };
    ShelfEqualiser equaliser (corners, widths, laneSampleRate);
    equaliser.setGain (2, 1.5);
    run (state, equaliser);
}

void spreaderBands (benchmark::State& state)
{
    StereoSpreader spreader (laneSampleRate);
    spreader.setGain (1.3);
    run (state, spreader);
}
} // namespace

BENCHMARK (equaliserBands)->ArgName ("lanes")->Arg (0)->Arg (1);
BENCHMARK (spreaderBands)->ArgName ("lanes")->Arg (0)->Arg (1);
