// The full-panel list chooser that combo boxes open in touch-screen mode.

#include "GuiFixtures.h"
#include "SmokeHarness.h"

#include "screens/ParameterChooserPanel.h"
#include "ui/VornComboBox.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
// TOUCH_SCREEN is a global parameter shared by every test in the process, so a change made here
// outlives the test unless something sets it back, as the rig's destructor does.
void setTouchScreen (bool on)
{
    VornParameterManager::requireGlobalParameter<VornBoolParameter> ("TOUCH_SCREEN").setValue (on, true);
}

/** A frame-sized parent with a combo box of TEST_LIST and the chooser in
    front, hidden, as the main frame holds them; touch-screen mode on. */
struct ChooserRig
{
    // Order matters here: the box is added before the panel, so the hidden panel ends up as the
    // frame's last child, which the first test checks as "in front". The final deliverChanges
    // flushes queued updates so the box shows the parameter's item before a test starts.
    ChooserRig()
    {
        frame.setBounds (0, 0, 1024, 612);
        box.setBounds (100, 100, 200, 30);
        frame.addAndMakeVisible (box);
        box.setParameter ("TEST_LIST", *parameters.manager);
        frame.addChildComponent (panel);
        setTouchScreen (true);
        deliverChanges();
    }
    // Leaves touch-screen mode off for later tests, whatever a test switched it to.
    ~ChooserRig() { setTouchScreen (false); }

    /** A finger on the combo box, and the drop-down's deferred opening. */
    void clickBox()
    {
        Finger finger (box, box.getBounds().getCentre());
        finger.press();
        finger.lift();
        // Without this flush the chooser or the drop-down would not yet be open when the caller
        // checks it.
        deliverChanges();
    }

    void clickRow (int row)
    {
        auto& component = listRow (panel.getListTab().getListBox(), row);
        Finger finger (component, component.getBounds().getCentre());
        finger.press();
        finger.lift();
        // The double-click follows a full press and lift, so a double-clicked row has also had a
        // single click.
        if (doubleClicks)
            finger.doubleClick();
    }

    // Members are built in this order and destroyed in reverse. The model and parameters exist
    // before the box and panel that take the parameter manager, and they outlive them.
    GuiModel model;
    TestParameters parameters;
    juce::Component frame;
    VornComboBox box { "listCombo" };
    ParameterChooserPanel panel { *parameters.manager };
    bool doubleClicks = false;
};
} // namespace

TEST (ParameterChooserPanel, OpensFromATouchScreenComboBoxWithTheTickAndNoRow)
{
    ChooserRig rig;
    EXPECT_FALSE (rig.panel.isVisible());
    // The rig sets only the frame's bounds, so these bounds come from the panel itself and need
    // not match the frame's 1024 by 612.
    EXPECT_EQ (rig.panel.getBounds(), juce::Rectangle<int> (0, 0, 1018, 620));
    // In TEST_LIST, id 2 is the second item, "C". After the click the tick therefore sits on row
    // 1, while no row is highlighted and nothing is written to the owner.
    rig.parameters.list().selectId (2, true);
    deliverChanges();

    rig.clickBox();
    EXPECT_TRUE (rig.panel.isVisible());
    EXPECT_FALSE (rig.box.isPopupActive()) << "no drop-down";
    auto& tab = rig.panel.getListTab();
    EXPECT_EQ (tab.getEnumParameter(), &rig.parameters.list());
    EXPECT_EQ (tab.getMarkedRow(), 1);
    EXPECT_EQ (tab.getListBox().getSelectedRow(), -1);
    EXPECT_EQ (rig.frame.getIndexOfChildComponent (&rig.panel), rig.frame.getNumChildComponents() - 1) << "in front";
    EXPECT_EQ (rig.parameters.owner.calls, 0);
}

TEST (ParameterChooserPanel, OnlyTouchScreenNonCompactListsOpenIt)
{
    ChooserRig rig;
    VornComboBox choiceBox ("choiceCombo");
    choiceBox.setParameter ("TEST_CHOICE", *rig.parameters.manager);

    // A case opens the chooser only when all three hold: touch-screen mode on, a non-compact list
    // (rig.box on TEST_LIST rather than choiceBox on TEST_CHOICE), and a panel registered with the
    // combo box class.
    const struct
    {
        bool touchScreen, compact, registered, opensChooser;
    } cases[] = {
        { true, false, true, true },
        { true, true, true, false }, // a short choice still drops down
        { false, false, true, false },
        { true, false, false, false }, // no chooser: the drop-down
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("touch ") + (c.touchScreen ? "on" : "off") + (c.compact ? ", compact" : "")
                      + (c.registered ? "" : ", no chooser"));
        setTouchScreen (c.touchScreen);
        VornComboBox::setListChooser (c.registered ? &rig.panel : nullptr);
        EXPECT_EQ ((c.compact ? choiceBox : rig.box).opensListChooser(), c.opensChooser);
    }
    // Registration is static, so this puts the rig's panel back as the chooser, as the rig's
    // construction left it.
    VornComboBox::setListChooser (&rig.panel);
}

TEST (ParameterChooserPanel, OtherwiseAClickDropsTheMenuDown)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess()); // a drop-down is a window
    ChooserRig rig;
    VornComboBox choiceBox ("choiceCombo");
    choiceBox.setBounds (100, 200, 200, 30);
    rig.frame.addAndMakeVisible (choiceBox);
    choiceBox.setParameter ("TEST_CHOICE", *rig.parameters.manager);

    ASSERT_TRUE (showAsFocusedWindow (rig.frame));

    const struct
    {
        const char* description;
        VornComboBox& box;
        bool touchScreen;
    } cases[] = {
        { "a compact list in touch-screen mode", choiceBox, true },
        { "touch-screen mode off", rig.box, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        setTouchScreen (c.touchScreen);
        Finger finger (c.box, c.box.getBounds().getCentre());
        finger.press();
        finger.lift();
        deliverChanges();
        EXPECT_TRUE (c.box.isPopupActive());
        EXPECT_FALSE (rig.panel.isVisible());
        // dismissAllActiveMenus returns true only if a menu was open, which shows the drop-down
        // really opened; the following flush lets the box see it closed.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu window was open";
        deliverChanges();
        EXPECT_FALSE (c.box.isPopupActive());
    }
}

TEST (ParameterChooserPanel, AListWithNothingToChooseDropsDownItsNoChoicesLine)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess()); // a drop-down is a window
    ChooserRig rig;
    // With no items the box refuses the chooser, even in touch-screen mode with a panel
    // registered, so the click must fall back to the drop-down.
    refill (rig.parameters.list(), {});
    deliverChanges();
    EXPECT_FALSE (rig.box.opensListChooser());

    ASSERT_TRUE (showAsFocusedWindow (rig.frame));
    rig.clickBox();
    EXPECT_FALSE (rig.panel.isVisible()) << "no empty chooser";
    EXPECT_TRUE (dropDownShows (rig.box)) << "the drop-down, with the box's no-choices line";
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    deliverChanges();
}

TEST (ParameterChooserPanel, ChangesTheListOnlyWhenConfirmed)
{
    // Each case gets a fresh rig, so TEST_LIST starts at id 1, "B". Rows map to ids by position:
    // row 2 is id 3, "SAVE", and row 1 is id 2, "C". Single clicks only remember a row and OK
    // writes it once; cancel, or OK with nothing remembered, writes nothing; a double-click writes
    // at once and closes the panel with no button.
    const struct
    {
        const char* description;
        std::vector<int> rows;
        bool doubleClick;
        const char* button; // nullptr: none
        int selected, ownerCalls;
        const char* shown;
    } cases[] = {
        { "the third row, then OK", { 2 }, false, "okButton", 3, 1, "SAVE" },
        { "rows, then cancel", { 1, 2 }, false, "cancelButton", 1, 0, "B" },
        { "a double-click", { 1 }, true, nullptr, 2, 1, "C" },
        { "OK without a row", {}, false, "okButton", 1, 0, "B" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        ChooserRig rig;
        rig.clickBox();
        ASSERT_TRUE (rig.panel.isVisible());
        rig.doubleClicks = c.doubleClick;
        for (int row : c.rows)
            rig.clickRow (row);
        // A double-clicked case has already written by this point; any other case must still show
        // zero calls.
        EXPECT_EQ (rig.parameters.owner.calls, c.doubleClick ? c.ownerCalls : 0) << "a click only remembers";
        if (c.button != nullptr)
            (juce::String (c.button) == "okButton" ? rig.panel.getOkButton() : rig.panel.getCancelButton())
                .triggerClick();
        // Lets the panel finish closing and the box follow the parameter before the checks.
        deliverChanges();

        EXPECT_FALSE (rig.panel.isVisible());
        EXPECT_EQ (rig.parameters.list().getSelectedId(), c.selected);
        EXPECT_EQ (rig.parameters.owner.calls, c.ownerCalls);
        EXPECT_EQ (rig.box.getText(), c.shown) << "the box follows the parameter";
    }
}

TEST (ParameterChooserPanel, OpeningAnotherListForgetsTheRowOfTheFirst)
{
    ChooserRig rig;
    rig.clickBox();
    rig.clickRow (2);
    // Opening the choice list while row 2 of TEST_LIST is remembered must drop that row, so OK
    // then writes to neither list and both keep id 1.
    rig.panel.open (rig.parameters.choice());
    EXPECT_EQ (rig.panel.getListTab().getEnumParameter(), &rig.parameters.choice());
    EXPECT_EQ (rig.panel.getListTab().getRememberedRow(), -1);
    rig.panel.getOkButton().triggerClick();
    deliverChanges();
    EXPECT_EQ (rig.parameters.list().getSelectedId(), 1);
    EXPECT_EQ (rig.parameters.choice().getSelectedId(), 1);
    EXPECT_EQ (rig.parameters.owner.calls, 0);
}

// Builds its own model and parameters instead of a rig, so no other panel is registered. The
// newest panel takes the registration, destroying an older one leaves it alone, and destroying the
// registered one clears it on the combo box side too.
TEST (ParameterChooserPanel, RegistrationEndsWithThePanel)
{
    GuiModel model;
    TestParameters parameters;
    auto first = std::make_unique<ParameterChooserPanel> (*parameters.manager);
    EXPECT_EQ (ParameterChooserPanel::getRegistered(), first.get());
    {
        ParameterChooserPanel second (*parameters.manager);
        EXPECT_EQ (ParameterChooserPanel::getRegistered(), &second) << "the newest is the chooser";
        first.reset();
        EXPECT_EQ (ParameterChooserPanel::getRegistered(), &second) << "an older panel leaves it alone";
    }
    EXPECT_EQ (VornComboBox::getListChooser(), nullptr);
}
} // namespace cornavox::test
