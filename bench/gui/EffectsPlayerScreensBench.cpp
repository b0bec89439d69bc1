// Painting the effects and the player screens at their design size (a
// snapshot at scale 1, widgets and all), bound to the engine's parameters,
// and how often each composes its background in its life.

#include "BenchSupport.h"
#include "engine/VornSource.h"
#include "params/ApplicationModel.h"
#include "params/VornBoolParameter.h"
#include "screens/SimplePlayerPanel.h"
#include "screens/StudioPanel.h"
#include "screens/VnMainFrame.h"
#include "ui/VornLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
struct FrameOnEngine
{
    FrameOnEngine()
    {
        auto library = home.folder.getChildFile ("Cornavox/Library");
        bench::BagpipeLibrary().writeTo (library);
        model = std::make_unique<ApplicationModel> (VornSource::applicationCompanions (library));
        VornLookAndFeel::acquire();
        juce::LookAndFeel::setDefaultLookAndFeel (VornLookAndFeel::getInstance());
        engine = std::make_unique<VornSource> (library);
        frame = std::make_unique<VnMainFrame> (*engine, engine->getParameters());
    }

    ~FrameOnEngine()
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

int backgroundCompositions (juce::Component& screen)
{
    if (auto* effects = dynamic_cast<StudioPanel*> (&screen))
        return effects->getBackgroundCompositions();
    if (auto* player = dynamic_cast<SimplePlayerPanel*> (&screen))
        return player->getBackgroundCompositions();
    return -1;
}

/** A full paint of screen n, as a snapshot at scale 1; every other frame
    toggles an effect or the metronome first, so a widget changes as it
    would while the user works. */
void effectsAndPlayerSnapshot (benchmark::State& state)
{
    FrameOnEngine rig;
    const int n = static_cast<int> (state.range (0));
    rig.frame->setScreen (n);
    auto& screen = rig.frame->getScreenComponent (n);
    auto& flag = rig.engine->getParameters().requireParameter<VornBoolParameter> (
        n == VnMainFrame::effectsScreen ? "DELAY_ON" : "METRONOME_ON");
    bool on = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        flag.setValue (on = !on, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        state.ResumeTiming();
        auto image = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    flag.setValue (false, true);
    state.counters["backgroundCompositions"] = backgroundCompositions (screen);
    state.SetLabel (n == VnMainFrame::effectsScreen ? "effects 1024 x 502" : "player 1024 x 490");
}
} // namespace

BENCHMARK (effectsAndPlayerSnapshot)
    ->Arg (VnMainFrame::effectsScreen)
    ->Arg (VnMainFrame::playerScreen)
    ->Unit (benchmark::kMillisecond);
