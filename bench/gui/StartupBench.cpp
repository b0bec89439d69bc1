// What building the screens costs before the window's first frame: each of
// the harmony, effects, player, fine-tuning and piano screens made and added
// to the frame as the frame makes it, the five together, and the whole frame
// with every screen and overlay. Hidden screens paint nothing before they are
// opened, so their construction is all they add to the start. Cold: the
// pictures nobody holds are let go before each construction, as at a start,
// where every embedded picture is decoded on first use; warm: kept.

#include "FrameRig.h"
#include "screens/FineTuningPanel.h"
#include "screens/HarmonyPanel.h"
#include "screens/KeyboardPanel.h"
#include "screens/SimplePlayerPanel.h"
#include "screens/StudioPanel.h"

#include <benchmark/benchmark.h>

namespace
{
/** The screens of these numbers, as the frame makes them; all of them for -1. */
std::vector<std::unique_ptr<juce::Component>> makeScreens (bench::FrameRig& rig, int n)
{
    auto& manager = rig.engine->getParameters();
    auto& engine = *rig.engine;
    auto& frame = *rig.frame;
    std::vector<std::unique_ptr<juce::Component>> made;
    if (n < 0 || n == VnMainFrame::pianoScreen)
        made.push_back (std::make_unique<KeyboardPanel> (manager, engine));
    if (n < 0 || n == VnMainFrame::harmonyScreen)
        made.push_back (std::make_unique<HarmonyPanel> (manager, engine));
    if (n < 0 || n == VnMainFrame::fineTuningScreen)
        made.push_back (std::make_unique<FineTuningPanel> (manager, frame));
    if (n < 0 || n == VnMainFrame::effectsScreen)
        made.push_back (std::make_unique<StudioPanel> (manager, engine, frame));
    if (n < 0 || n == VnMainFrame::playerScreen)
        made.push_back (std::make_unique<SimplePlayerPanel> (manager, engine));
    for (auto& screen : made)
    {
        screen->setTopLeftPosition (0, 114); // below the header's second row
        frame.addChildComponent (*screen);
    }
    return made;
}

/** Times build, the pictures nobody holds let go between runs when cold;
    what build made is destroyed untimed. */
template <typename Build> void timeBuilding (benchmark::State& state, bool cold, Build&& build)
{
    for (auto _ : state)
    {
        auto made = build();
        benchmark::DoNotOptimize (&made);
        state.PauseTiming();
        {
            const auto gone = std::move (made);
        }
        if (cold)
            juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
    }
}

std::string screenName (int n)
{
    return n == VnMainFrame::pianoScreen        ? "piano"
         : n == VnMainFrame::harmonyScreen      ? "harmony"
         : n == VnMainFrame::fineTuningScreen   ? "fine tuning"
         : n == VnMainFrame::effectsScreen      ? "effects"
         : n == VnMainFrame::playerScreen       ? "player"
                                                : "the five";
}

const char* temperature (bool cold)
{
    return cold ? ", cold" : ", warm";
}

void screenConstruction (benchmark::State& state)
{
    bench::FrameRig rig;
    const int n = static_cast<int> (state.range (0));
    const bool cold = state.range (1) != 0;
    timeBuilding (state, cold, [&] { return makeScreens (rig, n); });
    state.SetLabel (screenName (n) + temperature (cold));
}

/** The first paint of a screen just made with its pictures let go, at the
    window's scale: what the first opening of a screen costs once, when it
    makes its drawings. */
void screenFirstPaint (benchmark::State& state)
{
    bench::FrameRig rig;
    const int n = static_cast<int> (state.range (0));
    const float scale = static_cast<float> (state.range (1)) / 10000.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        auto made = makeScreens (rig, n);
        auto& screen = *made.front();
        screen.setVisible (true);
        state.ResumeTiming();
        auto image = screen.createComponentSnapshot (screen.getLocalBounds(), true, scale);
        benchmark::DoNotOptimize (image.getPixelData());
        state.PauseTiming();
        {
            const auto gone = std::move (made);
        }
        state.ResumeTiming();
    }
    state.SetLabel (screenName (n));
}

void frameConstruction (benchmark::State& state)
{
    bench::FrameRig rig;
    rig.frame.reset();
    const bool cold = state.range (0) != 0;
    timeBuilding (state, cold,
                  [&] { return std::make_unique<VnMainFrame> (*rig.engine, rig.engine->getParameters()); });
    state.SetLabel (std::string ("every screen and overlay") + temperature (cold));
}
} // namespace

// The screen (-1: the five together), and cold (1) or warm (0).
BENCHMARK (screenConstruction)
    ->ArgsProduct ({ { VnMainFrame::harmonyScreen, VnMainFrame::effectsScreen, VnMainFrame::playerScreen,
                       VnMainFrame::fineTuningScreen, VnMainFrame::pianoScreen, -1 },
                     { 1, 0 } })
    ->Unit (benchmark::kMillisecond);
// Cold (1) or warm (0).
BENCHMARK (frameConstruction)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
// The screen, and the scale times 10000.
BENCHMARK (screenFirstPaint)
    ->ArgsProduct ({ { VnMainFrame::harmonyScreen, VnMainFrame::effectsScreen, VnMainFrame::playerScreen,
                       VnMainFrame::fineTuningScreen, VnMainFrame::pianoScreen },
                     { 10000, 16875 } })
    ->Unit (benchmark::kMillisecond);
