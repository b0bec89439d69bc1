// Painting the whole main frame, as the window does at its design size and
// full screen (1920 x 1080 scales it by 1.6875), on the screen of the header's
// second row with every widget bound to the engine's parameters.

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
        frame->setScreen (VnMainFrame::harmonyScreen);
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
    for (auto _ : state)
    {
        auto image = rig.frame->createComponentSnapshot (rig.frame->getLocalBounds(), true, scale);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.SetLabel ("scale " + std::to_string (scale));
}
} // namespace

BENCHMARK (frameSnapshot)->Arg (10000)->Arg (16875)->Unit (benchmark::kMillisecond);
