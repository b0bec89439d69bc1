// Painting the whole main frame, as the window does at its design size and
// full screen (1920 x 1080 scales it by 1.6875), with the header's second row
// and every widget bound to the engine's parameters.

#include "FrameRig.h"

#include <benchmark/benchmark.h>

namespace
{
void frameSnapshot (benchmark::State& state)
{
    bench::FrameRig rig;
    const float scale = static_cast<float> (state.range (0)) / 10000.0f;
    rig.frame->setScreen (static_cast<int> (state.range (1)));
    for (auto _ : state)
    {
        auto image = rig.frame->createComponentSnapshot (rig.frame->getLocalBounds(), true, scale);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.SetLabel ("scale " + juce::String (scale, 4).toStdString() + ", screen " + std::to_string (state.range (1)));
}
} // namespace

// Scale x 10000, and the screen shown: 0 (home, as the window opens), 1
// (harmony) with the header's second row, 3 (the player), 4 (hardware) and 7
// (preferences).
BENCHMARK (frameSnapshot)->ArgsProduct ({ { 10000, 16875 }, { 0, 1, 3, 4, 7 } })->Unit (benchmark::kMillisecond);
