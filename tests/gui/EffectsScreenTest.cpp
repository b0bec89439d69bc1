// The effects screen: tap tempo through its button with the delay's clock
// run by the engine's own blocks, the tap button following DELAY_LIST, the
// lamps and levers on every effect, the import button, and a background
// composed once.

#include "ShellFixtures.h"

#include "params/VornStringEnumParameter.h"
#include "screens/PresetChooserPanel.h"
#include "screens/StudioPanel.h"
#include "ui/VornImageButton.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cornavox::test
{
namespace
{
struct EffectsRig : FrameRig
{
    EffectsRig()
    {
        frame->setScreen (VnMainFrame::effectsScreen);
        deliverChanges();
    }

    StudioPanel& screen() const
    {
        return dynamic_cast<StudioPanel&> (frame->getScreenComponent (VnMainFrame::effectsScreen));
    }

    /** Renders blocks of blockSamples at 44,100 Hz, as a device would. */
    void play (int blocks, int blockSamples)
    {
        juce::AudioBuffer<float> buffer (2, blockSamples);
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, blockSamples));
        }
    }

    void click (juce::Button& button) const
    {
        button.triggerClick();
        deliverChanges();
    }
};
} // namespace

TEST (EffectsScreen, TapsSetTheDelayFromTheMeanIntervalOfTheSeries)
{
    constexpr double none = -1.0; // the parameter keeps the value it had before the series
    struct Case
    {
        const char* what;
        int syncId; // 1 "_no": DELAY_TIME; otherwise DELAY_TEMPO
        int blockSamples; // at 44,100 Hz: 441 samples are 0.01 s
        std::vector<int> blocksBefore; // blocks played before each tap after the first
        std::vector<double> after; // the time or tempo after each tap
    };
    const Case cases[] = {
        { "the first tap opens a series", 1, 441, {}, { none } },
        { "taps 0.5 s apart set the time", 1, 441, { 50, 50 }, { none, 0.5, 0.5 } },
        { "taps 0.5 s apart set the tempo", 4, 441, { 50, 50 }, { none, 120.0, 120.0 } },
        { "the mean of the whole series", 4, 441, { 40, 60 }, { none, 150.0, 120.0 } },
        { "a tempo rounds to its step", 2, 441, { 59, 60 }, { none, 102.0, 101.0 } }, // 101.69, 100.84
        { "a time rounds to its step", 1, 440, { 50 }, { none, 0.499 } }, // 0.49887 s
        // More than 2 s without a tap ends the series: the next tap opens another.
        { "a pause ends the series", 1, 441, { 30, 210, 50 }, { none, 0.3, 0.3, 0.5 } },
        // A tap before the clock moved is no interval at all, never one of 0 s.
        { "two taps in one block", 4, 441, { 50, 0, 50 }, { none, 120.0, 120.0, 120.0 } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EffectsRig rig;
        rig.engine->prepareToPlay (c.blockSamples, 44100.0);
        rig.parameter<VornStringEnumParameter> ("DELAY_LIST").selectId (4, false);
        rig.parameter<VornStringEnumParameter> ("DELAY_SYNC_LIST").selectId (c.syncId, false);
        auto& target = rig.parameter<VornDoubleParameter> (c.syncId == 1 ? "DELAY_TIME" : "DELAY_TEMPO");
        const double before = c.syncId == 1 ? 1.234 : 77.0;
        target.setValueQuantised (before, false);
        deliverChanges();
        ASSERT_TRUE (rig.screen().getTapButton().isVisible());

        for (size_t tap = 0; tap < c.after.size(); ++tap)
        {
            if (tap > 0)
                rig.play (c.blocksBefore[tap - 1], c.blockSamples);
            rig.click (rig.screen().getTapButton());
            const double expected = c.after[tap] == none ? before : c.after[tap];
            EXPECT_NEAR (target.getValue(), expected, 1e-9) << "after tap " << tap + 1;
        }
    }
}

TEST (EffectsScreen, TheTapButtonShowsOnlyForACustomDelay)
{
    EffectsRig rig;
    auto& list = rig.parameter<VornStringEnumParameter> ("DELAY_LIST");
    auto& screen = rig.screen();
    // The delay hides its own widgets with a preset ("Solo"); the screen hides the tap.
    for (int id : { 1, 4, 1, 4 })
    {
        list.selectId (id, false);
        deliverChanges();
        EXPECT_EQ (screen.getTapButton().isVisible(), id == 4) << "DELAY_LIST " << id;
        EXPECT_EQ (screen.getChild (82).isVisible(), id == 4) << "the sync box follows the delay";
    }
}

TEST (EffectsScreen, TheDelayShowsEitherItsTimeOrItsTempo)
{
    EffectsRig rig;
    auto& screen = rig.screen();
    auto& sync = rig.parameter<VornStringEnumParameter> ("DELAY_SYNC_LIST");
    // Labels #77 and #2 and knobs #3 and #7 share one place; the sync chooses.
    for (int id : { 1, 3, 1, 5 })
    {
        sync.selectId (id, false);
        deliverChanges();
        const bool byTime = id == 1;
        for (int n : { 77, 3 })
            EXPECT_EQ (screen.getChild (n).isVisible(), byTime) << "sync " << id << ", child " << n;
        for (int n : { 2, 7 })
            EXPECT_EQ (screen.getChild (n).isVisible(), !byTime) << "sync " << id << ", child " << n;
    }
}

TEST (EffectsScreen, EveryEffectHasALampAndALeverOnItsSwitch)
{
    EffectsRig rig;
    auto& screen = rig.screen();
    const char* const keys[] = { "EQ_CHT_ON", "REV_CHT_ON", "DELAY_ON",  "VIBRATO_ON", "HUMANIZE_ON",   "VALVE_ON",
                                 "EQ_DRO_ON", "REV_DRO_ON", "SPREAD_ON", "FLANGER_ON", "DELAY_FEEDBACK" };
    for (auto* key : keys)
    {
        SCOPED_TRACE (key);
        auto& flag = rig.parameter<VornBoolParameter> (key);
        flag.setValue (false, true);
        deliverChanges();
        std::vector<VornImageButton*> buttons;
        for (int n = 1; n <= StudioPanel::numChildren; ++n)
            if (auto* button = dynamic_cast<VornImageButton*> (&screen.getChild (n)))
                if (button->getParameter() == &flag)
                    buttons.push_back (button);
        ASSERT_EQ (buttons.size(), 2u) << "a lamp and a lever";
        for (auto* button : buttons)
        {
            const bool was = flag.getValue();
            rig.click (*button);
            EXPECT_NE (flag.getValue(), was) << button->getName();
            for (auto* each : buttons)
                EXPECT_EQ (each->getToggleState(), flag.getValue()) << "both pictures follow";
        }
    }
}

TEST (EffectsScreen, ImportOpensThePresetChooserToCopyEffects)
{
    EffectsRig rig;
    auto& chooser = rig.frame->getPresetChooser();
    ASSERT_FALSE (chooser.isVisible());
    rig.click (rig.screen().getImportButton());
    EXPECT_TRUE (chooser.isVisible());
    EXPECT_EQ (chooser.getMode(), PresetChooserPanel::copyEffects);
}

TEST (EffectsScreen, TheBackgroundIsComposedOnceAndSwitchingChangesOnlyTheWidgets)
{
    EffectsRig rig;
    auto& screen = rig.screen();
    auto& lamp = screen.getChild (1); // the delay's lamp
    const auto lampCentre = lamp.getBounds().getCentre();
    const juce::Point<int> card { 460, 40 }; // the delay card, clear of every widget
    auto& on = rig.parameter<VornBoolParameter> ("DELAY_ON");

    on.setValue (false, true);
    deliverChanges();
    const auto off = snapshotOf (screen);
    on.setValue (true, true);
    deliverChanges();
    const auto lit = snapshotOf (screen);

    EXPECT_EQ (screen.getBackgroundCompositions(), 1);
    EXPECT_EQ (off.getPixelAt (card.x, card.y), lit.getPixelAt (card.x, card.y));
    EXPECT_EQ (off.getPixelAt (card.x, card.y), screen.getBackground().getPixelAt (card.x, card.y).withAlpha (1.0f))
        << "the card shows as composed";
    const auto dark = off.getPixelAt (lampCentre.x, lampCentre.y),
               glowing = lit.getPixelAt (lampCentre.x, lampCentre.y);
    EXPECT_GT (glowing.getRed(), dark.getRed() + 60) << "the lamp lights";
    EXPECT_GT (glowing.getRed(), glowing.getGreen() + 60) << "red";
}
} // namespace cornavox::test
