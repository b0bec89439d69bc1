// Painting the whole main frame, as the window does at its design size and
// full screen (1920 x 1080 scales it by 1.6875), with the header's second row
// and every widget bound to the engine's parameters.

#include "BenchSupport.h"
#include "engine/VornSource.h"
#include "params/ApplicationModel.h"
#include "screens/VnMainFrame.h"
#include "ui/VornLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
struct FrameRig
{
    FrameRig()
    {
        auto library = home.folder.getChildFile ("Cornavox/Library");
        bench::BagpipeLibrary().writeTo (library);
        model = std::make_unique<ApplicationModel> (VornSource::applicationCompanions (library));
        VornLookAndFeel::acquire();
        juce::LookAndFeel::setDefaultLookAndFeel (VornLookAndFeel::getInstance());
        engine = std::make_unique<VornSource> (library);
        frame = std::make_unique<VnMainFrame> (*engine, engine->getParameters());
    }

    ~FrameRig()
    {
        frame.reset();
        engine.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        VornLookAndFeel::release();
        model.reset();
    }

    bench::BenchHome home;
    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<VornSource> engine;
    std::unique_ptr<VnMainFrame> frame;
};

void frameSnapshot (benchmark::State& state)
{
    FrameRig rig;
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
// (harmony) with the header's second row, 3 (the player).
BENCHMARK (frameSnapshot)->ArgsProduct ({ { 10000, 16875 }, { 0, 1, 3 } })->Unit (benchmark::kMillisecond);
