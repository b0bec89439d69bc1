// The harmony screen: its views and key tabs, the panel shape behind each
// view, bound widgets hidden by their parameters, and a background composed once.

#include "GuiFixtures.h"

#include "screens/HarmonyPanel.h"
#include "ui/VornChanterKeyboard.h"
#include "ui/VornComboBox.h"
#include "ui/VornLabel.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

#include <set>

namespace cornavox::test
{
namespace
{
// Children by number (the order of creation): the keyboard, the five tabs,
// the 24 drone widgets, and the widgets of each view.
const std::set<int> everyView { 1,  2,  3,  12, 13, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                                35, 36, 37, 38, 42, 43, 45, 46, 48, 62, 63, 64, 65, 66, 67 };
const std::set<int> viewChildren[3] = {
    { 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 50 },
    { 4, 5, 6, 39, 40, 41, 44, 53, 59, 61 },
    { 7, 8, 9, 47, 49, 51, 52, 54, 55, 56, 57, 58, 60 },
};
enum Tab
{
    firstVoiceTab = 42,
    secondVoiceTab = 43,
    chanterKeyTab = 45,
    instrumentKeyTab = 46,
    vibratoTab = 48
};

struct HarmonyRig
{
    GuiEngine engine;
    HarmonyPanel panel { engine.parameters(), *engine.engine };

    VornTextButton& tab (int number) const { return dynamic_cast<VornTextButton&> (panel.getChild (number)); }

    /** Children shown for a view: those of every view and the view's own. */
    void expectShowing (int view) const
    {
        for (int n = 1; n <= HarmonyPanel::numChildren; ++n)
        {
            const bool shown = everyView.count (n) > 0 || (view >= 0 && view < 3 && viewChildren[view].count (n) > 0);
            EXPECT_EQ (panel.getChild (n).isVisible(), shown) << "child " << n << " " << panel.getChild (n).getName();
        }
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ (tab (t == 0 ? firstVoiceTab : t == 1 ? secondVoiceTab : vibratoTab).getToggleState(), t == view);
        EXPECT_EQ (panel.getKeyboard().isSecondVoiceView(), view == 1);
    }
};

bool covered (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() > 0x60;
}
} // namespace

TEST (HarmonyPanel, AfterConstructionTheFirstVoiceInTheInstrumentsKey)
{
    HarmonyRig rig;
    ASSERT_EQ (rig.panel.getNumChildComponents(), HarmonyPanel::numChildren);
    EXPECT_EQ (rig.panel.getBounds(), juce::Rectangle<int> (0, 0, 1024, 494));
    rig.expectShowing (0);
    EXPECT_TRUE (rig.tab (instrumentKeyTab).getToggleState());
    EXPECT_FALSE (rig.tab (chanterKeyTab).getToggleState());
    EXPECT_FALSE (rig.panel.getKeyboard().isChanterTonality());
    EXPECT_EQ (rig.panel.getKeyboard().getName(), "keyboardComponent");
    EXPECT_EQ (rig.panel.getKeyboard().getBounds(), juce::Rectangle<int> (8, 36, 1008, 464));
    EXPECT_EQ (rig.panel.getChild (17).getName(), "fineTuningSlider_R");
    EXPECT_EQ (rig.panel.getChild (17).getBounds(), juce::Rectangle<int> (556, 386, 42, 42));
    EXPECT_EQ (dynamic_cast<VornLabel&> (rig.panel.getChild (23)).getText(), "A") << "aLabel_lcd, bound to nothing";
    EXPECT_GT (rig.panel.getKeyboard().getNumKeys(), 0);
}

TEST (HarmonyPanel, TabsSwitchViewsAndKeysWithoutComposingTheBackgroundAgain)
{
    HarmonyRig rig;
    struct
    {
        int tab, view;
    } clicks[] = { { secondVoiceTab, 1 }, { vibratoTab, 2 }, { vibratoTab, 2 }, { firstVoiceTab, 0 } };
    for (auto& c : clicks)
    {
        SCOPED_TRACE ("view " + juce::String (c.view));
        auto* keyBefore = rig.panel.getKeyboard().getKey (0);
        rig.tab (c.tab).triggerClick();
        deliverChanges();
        rig.expectShowing (c.view);
        EXPECT_NE (rig.panel.getKeyboard().getKey (0), keyBefore) << "the keyboard made its keys anew";
        snapshotOf (rig.panel);
    }

    rig.tab (chanterKeyTab).triggerClick();
    deliverChanges();
    EXPECT_TRUE (rig.panel.getKeyboard().isChanterTonality());
    EXPECT_TRUE (rig.tab (chanterKeyTab).getToggleState());
    EXPECT_FALSE (rig.tab (instrumentKeyTab).getToggleState());
    rig.tab (instrumentKeyTab).triggerClick();
    deliverChanges();
    EXPECT_FALSE (rig.panel.getKeyboard().isChanterTonality());

    rig.panel.setView (7);
    rig.expectShowing (7);
    EXPECT_EQ (rig.panel.getBackgroundCompositions(), 1);
}

TEST (HarmonyPanel, PanelShapeOfEachView)
{
    HarmonyRig rig;
    // Points (x, y) of the screen, and the views whose panel covers them.
    struct
    {
        int x, y;
        std::set<int> views;
    } probes[] = {
        { 600, 475, { 0, 7 } }, // the first-voice panel reaches left to 524
        { 528, 400, { 0, 7 } },
        { 660, 475, { 0, 2, 7 } }, // the vibrato panel to 634
        { 710, 475, { 0, 1, 2, 7 } }, // the second voice's plain rectangle to 700
        { 690, 380, { 0, 2, 7 } }, // just left of the rectangle, under the strip's foot
        { 800, 355, { 0, 1, 2, 7 } }, // the tab strip
        { 600, 350, {} }, // left of the tab strip
        { 1019, 420, {} }, // right of every panel
    };
    for (int view : { 0, 1, 2, 7 })
    {
        rig.panel.setView (view);
        const auto own = rig.panel.createComponentSnapshot (rig.panel.getLocalBounds(), false, 1.0f);
        for (auto& p : probes)
            EXPECT_EQ (covered (own, p.x, p.y), p.views.count (view) > 0)
                << "view " << view << " at (" << p.x << ", " << p.y << ")";
    }
}

TEST (HarmonyPanel, AHiddenParameterKeepsItsWidgetHiddenWhenItsViewOpens)
{
    HarmonyRig rig;
    struct
    {
        int view, child;
        const char* key;
    } cases[] = {
        { 1, 53, "CHANTER_SECOND_ACTIVE" }, // secondVoiceButton
        { 1, 41, "CHANTER_SECOND_ACTIVE" }, // secondVoiceLed
        { 0, 24, "MIDI_CHANTER_MODE" }, // scaleComboBox
        { 2, 49, "MIDI_CHANTER_TYPE_CURRENT" }, // chanterSelectionCombo
        { 2, 52, "MIDI_GLISSANDO" }, // glissandoButton
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        auto& parameter = rig.engine.get<VornParameter> (c.key);
        auto& widget = rig.panel.getChild (c.child);
        rig.panel.setView ((c.view + 1) % 3);
        parameter.setHidden (true);
        deliverChanges();

        rig.panel.setView (c.view);
        EXPECT_FALSE (widget.isVisible());
        parameter.setHidden (false);
        deliverChanges();
        EXPECT_TRUE (widget.isVisible()) << "shown once the parameter is no longer hidden, its view open";

        rig.panel.setView ((c.view + 2) % 3);
        EXPECT_FALSE (widget.isVisible());
    }
}
} // namespace cornavox::test
