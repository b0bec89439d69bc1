// The preset chooser on the test library (folder 1000 "Test" with preset 1001,
// factory folder 2000 with preset 2001), opened in each of its three modes.

#include "GuiFixtures.h"

#include "engine/EngineHandles.h"
#include "engine/PresetLibrary.h"
#include "params/VornStringEnumParameter.h"
#include "screens/PresetChooserPanel.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
/** The engine of the test library with the chooser in a frame-sized parent. */
struct PresetChooserRig : GuiEngine
{
    // The panel is added with addChildComponent, which leaves its visibility as it is, so it stays
    // hidden until open(). The second test checks that it then covers the whole 1024x612 parent.
    PresetChooserRig()
    {
        parent.setBounds (0, 0, 1024, 612);
        parent.addChildComponent (panel);
    }

    // Both lists are looked up by parameter id. The tests read the selected id from them, where -1
    // means nothing is selected, and the item ids, which are the presets currently offered.
    VornStringEnumParameter& folders() const { return get<VornStringEnumParameter> ("PRESET_FOLDER_CHOOSER_LIST"); }
    VornStringEnumParameter& presets() const { return get<VornStringEnumParameter> ("PRESET_CHOOSER_LIST"); }

    /** The frame's three steps of an opening. */
    void open (int mode)
    {
        // toFront comes first, so the panel becomes the parent's last child; the second test
        // checks this. deliverChanges comes last, so the lists have reacted to show(mode) before
        // any expectation reads them.
        panel.toFront (true);
        panel.setVisible (true);
        panel.show (mode);
        deliverChanges();
    }

    // The row is found through the tab's own enum parameter, so an id the list does not offer
    // fails the test here. A failed ASSERT only leaves this helper, so the calling test goes on
    // running. Press and lift at the row's centre make one click, and doubleClick adds the second
    // click when twice is set.
    void click (VornParameterTab& tab, int id, bool twice = false)
    {
        auto* list = tab.getEnumParameter();
        ASSERT_NE (list, nullptr);
        const int row = list->indexOfId (id);
        ASSERT_GE (row, 0) << "no row of id " << id;
        auto& component = listRow (tab.getListBox(), row);
        Finger finger (component, component.getBounds().getCentre());
        finger.press();
        finger.lift();
        if (twice)
            finger.doubleClick();
        deliverChanges();
    }

    // triggerClick runs the button's ordinary click path. deliverChanges then hands on the change
    // messages it caused before the caller looks at the engine.
    void press (juce::Button& button)
    {
        button.triggerClick();
        deliverChanges();
    }

    // The ids come in list order, so a fresh opening compares equal to {1001, 2001} and a narrowed
    // one to {2001}.
    juce::Array<int> offered() const { return presets().getItemIds(); }
    double fundamental() const { return engine->getHandles().fondTuning.getValue(); }
    bool modified() const { return engine->getHandles().presetModified.getValue(); }

    juce::Component parent;
    // The panel is built after the GuiEngine base, so parameters() and the engine exist when it is
    // constructed.
    PresetChooserPanel panel { parameters(), *engine };
};

// Each action is a sequence of clicks in the parameterised test's switch. okWithoutPreset presses
// OK while no row is selected.
enum class Action
{
    folderPresetOk, ///< folder 2000, preset 2001, OK
    currentPresetOk, ///< preset 1001 (the current one), OK
    okWithoutPreset,
    doubleClickPreset, ///< folder 2000, double-click on 2001
    cancelAfterChoice ///< folder 2000, preset 2001, cancel
};

// nothing means no load is pending, the current preset stays 1001, the preset is not marked
// modified, and the fundamental is unchanged.
enum class Outcome
{
    nothing,
    loads2001,
    copiesVoicesOf2001,
    copiesEffectsOf2001,
    copiesVoicesOf1001
};

// The descriptions show that mode 0 loads, mode 1 copies voices and mode 2 copies effects. The
// description also becomes the test name through testNameOf.
struct ChooserCase
{
    const char* description;
    int mode;
    Action action;
    Outcome outcome;
};

const ChooserCase chooserCases[] = {
    { "load: folder, preset and OK load the preset", 0, Action::folderPresetOk, Outcome::loads2001 },
    { "voices: folder, preset and OK copy its voices", 1, Action::folderPresetOk, Outcome::copiesVoicesOf2001 },
    { "effects: folder, preset and OK copy its effects", 2, Action::folderPresetOk, Outcome::copiesEffectsOf2001 },
    { "load: the current preset is not loaded again", 0, Action::currentPresetOk, Outcome::nothing },
    { "voices: the current preset's voices are copied", 1, Action::currentPresetOk, Outcome::copiesVoicesOf1001 },
    { "load: OK without a preset changes nothing", 0, Action::okWithoutPreset, Outcome::nothing },
    { "voices: OK without a preset changes nothing", 1, Action::okWithoutPreset, Outcome::nothing },
    { "effects: OK without a preset changes nothing", 2, Action::okWithoutPreset, Outcome::nothing },
    { "load: a double-click on a preset loads it", 0, Action::doubleClickPreset, Outcome::loads2001 },
    { "effects: a double-click on a preset copies its effects", 2, Action::doubleClickPreset,
      Outcome::copiesEffectsOf2001 },
    { "load: cancel changes nothing", 0, Action::cancelAfterChoice, Outcome::nothing },
    { "voices: cancel changes nothing", 1, Action::cancelAfterChoice, Outcome::nothing },
    { "effects: cancel changes nothing", 2, Action::cancelAfterChoice, Outcome::nothing },
};

class PresetChooserCases : public ::testing::TestWithParam<ChooserCase>
{
};
} // namespace

TEST_P (PresetChooserCases, ActsOnTheChosenPresetThenLeavesTheListsNeutral)
{
    const auto& c = GetParam();
    PresetChooserRig rig;
    // The rig always starts on 1001, unmodified. The fundamental is kept so that afterwards the
    // test can tell whether voices were copied.
    ASSERT_EQ (rig.engine->getPresetLibrary().getCurrentId(), 1001);
    const double fundamental = rig.fundamental();
    ASSERT_FALSE (rig.modified());

    rig.open (c.mode);
    EXPECT_EQ (rig.panel.getMode(), c.mode);
    // A fresh opening in any mode shows every preset and selects nothing in either list.
    EXPECT_EQ (rig.offered(), juce::Array<int> ({ 1001, 2001 })) << "every preset offered";
    EXPECT_EQ (rig.folders().getSelectedId(), -1);
    EXPECT_EQ (rig.presets().getSelectedId(), -1);

    auto& folderTab = rig.panel.getFolderTab();
    auto& presetTab = rig.panel.getPresetTab();
    switch (c.action)
    {
    case Action::folderPresetOk:
    case Action::cancelAfterChoice:
        // Choosing folder 2000 narrows the preset list to {2001}. Choosing 2001 only selects it,
        // and the engine gets no pending load before OK.
        rig.click (folderTab, 2000);
        EXPECT_EQ (rig.offered(), juce::Array<int> ({ 2001 })) << "narrowed to the folder";
        rig.click (presetTab, 2001);
        EXPECT_EQ (rig.presets().getSelectedId(), 2001);
        EXPECT_EQ (rig.engine->getPendingPresetId(), -1) << "nothing before OK";
        // A single branch covers both actions. Only the button pressed after the same two clicks
        // differs.
        rig.press (c.action == Action::cancelAfterChoice ? rig.panel.getCancelButton() : rig.panel.getOkButton());
        break;
    case Action::currentPresetOk:
        // No folder is chosen first, so 1001 is still among the offered rows.
        rig.click (presetTab, 1001);
        rig.press (rig.panel.getOkButton());
        break;
    case Action::okWithoutPreset:
        rig.press (rig.panel.getOkButton());
        break;
    case Action::doubleClickPreset:
        // A double-click on a folder keeps the panel open and only narrows the list. The
        // double-click on the preset is what acts and closes the panel.
        rig.click (folderTab, 2000, true);
        EXPECT_TRUE (rig.panel.isVisible()) << "a folder only narrows";
        EXPECT_EQ (rig.offered(), juce::Array<int> ({ 2001 }));
        rig.click (presetTab, 2001, true);
        break;
    }

    // Every action, cancel included, ends with the panel hidden.
    EXPECT_FALSE (rig.panel.isVisible());
    if (c.outcome == Outcome::loads2001)
    {
        // It loads (no device runs: at the first try of the engine's timer),
        // and the lists then tick it as the preset in force.
        EXPECT_TRUE (pumpMessagesUntil (
            [&] {
                return rig.engine->getPendingPresetId() == -1 && rig.engine->getPresetLibrary().getCurrentId() == 2001;
            }));
        // A load is the only outcome whose preset list keeps a selection afterwards. The selection
        // is the loaded 2001, and every preset is offered again.
        EXPECT_FALSE (rig.modified());
        EXPECT_EQ (rig.presets().getSelectedId(), 2001);
        EXPECT_EQ (rig.offered(), juce::Array<int> ({ 1001, 2001 }));
        return;
    }
    // Worked through: for copiesVoicesOf1001, copies is true and voicesOf2001 is false. So the
    // preset must be marked modified while the fundamental stays equal, because 1001's own scale
    // is copied. Only the voices of 2001 change it.
    const bool copies = c.outcome != Outcome::nothing;
    const bool voicesOf2001 = c.outcome == Outcome::copiesVoicesOf2001;
    EXPECT_EQ (rig.engine->getPendingPresetId(), -1);
    EXPECT_EQ (rig.modified(), copies);
    EXPECT_EQ (rig.fundamental() != fundamental, voicesOf2001) << "the archive preset's scale is another";
    EXPECT_EQ (rig.engine->getPresetLibrary().getCurrentId(), 1001) << "a copy keeps the current preset";

    EXPECT_EQ (rig.folders().getSelectedId(), -1) << "neutral lists after closing";
    EXPECT_EQ (rig.presets().getSelectedId(), -1);
    EXPECT_EQ (rig.offered(), juce::Array<int> ({ 1001, 2001 }));
}

// Each row of the table becomes one test, named from its description.
INSTANTIATE_TEST_SUITE_P (Modes, PresetChooserCases, ::testing::ValuesIn (chooserCases),
                          [] (const auto& info) { return testNameOf (info.param.description); });

TEST (PresetChooserPanel, LoadModeTicksTheCurrentPresetAndOtherModesKeepTheTicks)
{
    PresetChooserRig rig;
    EXPECT_EQ (rig.panel.getName(), "PresetChooserPanel");
    // The panel fills its parent and starts hidden.
    EXPECT_EQ (rig.panel.getBounds(), juce::Rectangle<int> (0, 0, 1024, 612));
    EXPECT_FALSE (rig.panel.isVisible());

    rig.engine->loadPresetById (2001);
    deliverChanges();
    rig.open (0);
    auto& folderTab = rig.panel.getFolderTab();
    auto& presetTab = rig.panel.getPresetTab();
    // The marks are the ticks for the preset in force, and they are separate from the list-box
    // selection, which stays at -1.
    EXPECT_EQ (folderTab.getMarkedId(), 2000);
    EXPECT_EQ (presetTab.getMarkedId(), 2001);
    // The tick is on row 1 because no folder is chosen: 2001 comes second among {1001, 2001}.
    EXPECT_EQ (presetTab.getMarkedRow(), 1) << "the tick on the row of 2001 among every preset";
    EXPECT_EQ (folderTab.getListBox().getSelectedRow(), -1);
    EXPECT_EQ (presetTab.getListBox().getSelectedRow(), -1);
    EXPECT_EQ (rig.parent.getIndexOfChildComponent (&rig.panel), rig.parent.getNumChildComponents() - 1);
    rig.press (rig.panel.getCancelButton());

    // 1001 is loaded again, yet modes 1 and 2 still show the ticks from the last load-mode opening
    // on 2000 and 2001. Only load mode moves them.
    rig.engine->loadPresetById (1001);
    deliverChanges();
    for (int mode : { 1, 2 })
    {
        rig.open (mode);
        EXPECT_EQ (folderTab.getMarkedId(), 2000) << "mode " << mode;
        EXPECT_EQ (presetTab.getMarkedId(), 2001) << "mode " << mode;
        rig.press (rig.panel.getCancelButton());
    }
}
} // namespace cornavox::test
