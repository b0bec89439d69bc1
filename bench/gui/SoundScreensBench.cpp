// Painting the sound screens at their design size (a snapshot at scale 1,
// widgets and all), each bound to a playing engine's parameters, and the
// harmony screen's view switch with the repaint it asks for.

#include "FrameRig.h"
#include "screens/HarmonyPanel.h"

#include <benchmark/benchmark.h>

namespace
{
struct SoundScreensRig : bench::FrameRig
{
    juce::Component& show (int screen)
    {
        frame->setScreen (screen);
        return frame->getScreenComponent (screen);
    }
};

/** A full paint of screen n, as a snapshot at scale 1. */
void screenSnapshot (benchmark::State& state)
{
    SoundScreensRig rig;
    auto& screen = rig.show ((int)state.range (0));
    for (auto _ : state)
    {
        auto image = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.SetLabel (state.range (0) == VnMainFrame::harmonyScreen          ? "harmony"
                        : state.range (0) == VnMainFrame::fineTuningScreen ? "fine tuning"
                                                                           : "piano");
}

/** Opening the next harmony view and painting the screen at a scale (x
    10000); the background is composed once for the screen's life at that
    scale, whatever the views do. */
void harmonyViewSwitch (benchmark::State& state)
{
    SoundScreensRig rig;
    auto& harmony = dynamic_cast<HarmonyPanel&> (rig.show (VnMainFrame::harmonyScreen));
    const float scale = static_cast<float> (state.range (0)) / 10000.0f;
    int view = 0;
    for (auto _ : state)
    {
        view = (view + 1) % 3;
        harmony.setView (view);
        auto image = harmony.createComponentSnapshot (harmony.getLocalBounds(), true, scale);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.counters["backgroundCompositions"] = harmony.getBackgroundCompositions();
    state.SetLabel ("scale " + juce::String (scale, 4).toStdString());
}
} // namespace

BENCHMARK (screenSnapshot)
    ->Arg (VnMainFrame::harmonyScreen)
    ->Arg (VnMainFrame::fineTuningScreen)
    ->Arg (VnMainFrame::pianoScreen)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (harmonyViewSwitch)->Arg (10000)->Arg (16875)->Unit (benchmark::kMillisecond);
