// Painting the whole main frame, as the window does at its design size and
// full screen (1920 x 1080 scales it by 1.6875), with the header's second row
// and every widget bound to the engine's parameters; and the frame with each
// first-run page over it.

#include "FrameRig.h"
#include "screens/HintPanel.h"
#include "screens/InitChanterPanel.h"
#include "screens/InitPanel.h"
#include "screens/PageView.h"
#include "screens/QuickStartPanel.h"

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

/** The what's-new page without its page: WebKit paints that in its own
    process, into a window of its own. */
struct NoPage final : juce::Component, PageView
{
    juce::Component& getComponent() override { return *this; }
    void show (const juce::File&) override { }
};

void firstRunPageSnapshot (benchmark::State& state)
{
    PageView::Replacement views ([] { return std::make_unique<NoPage>(); });
    bench::FrameRig rig;
    auto& frame = *rig.frame;
    juce::Component* pages[]
        = { &frame.getInitPanel(), &frame.getInitChanterPanel(), &frame.getQuickStartPanel(), &frame.getHintPanel() };
    const char* names[] = { "setup", "chanter choice", "knob tutorial", "what's new" };
    for (auto* page : pages)
        page->setVisible (false);
    const auto shown = static_cast<size_t> (state.range (1));
    pages[shown]->setVisible (true);

    const float scale = static_cast<float> (state.range (0)) / 10000.0f;
    for (auto _ : state)
    {
        auto image = frame.createComponentSnapshot (frame.getLocalBounds(), true, scale);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.SetLabel ("scale " + juce::String (scale, 4).toStdString() + ", " + names[shown]);
}

} // namespace

// Scale x 10000, and the screen shown: 0 (home, as the window opens), then,
// with the header's second row, 1 (harmony), 2 (effects), 3 (the player), 4
// (hardware), 5 (fine tuning), 6 (MIDI), 7 (preferences) and 8 (piano).
BENCHMARK (frameSnapshot)
    ->ArgsProduct ({ { 10000, 16875 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } })
    ->Unit (benchmark::kMillisecond);
// Scale x 10000, and the first-run page over the frame.
BENCHMARK (firstRunPageSnapshot)->ArgsProduct ({ { 10000, 16875 }, { 0, 1, 2, 3 } })->Unit (benchmark::kMillisecond);
