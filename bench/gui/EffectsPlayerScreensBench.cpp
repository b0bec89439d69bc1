// Painting the effects and the player screens at their design size (a
// snapshot at scale 1, widgets and all), bound to the engine's parameters,
// and how often each composes its background in its life.

#include "FrameRig.h"
#include "params/VornBoolParameter.h"
#include "screens/SimplePlayerPanel.h"
#include "screens/StudioPanel.h"

#include <benchmark/benchmark.h>

namespace
{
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
    bench::FrameRig rig;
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
