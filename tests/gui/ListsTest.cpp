// The list widgets: the combo box's items and choices, the list tab's
// immediate and deferred rows, its tick, and the pop-up selector.

#include "GuiFixtures.h"

#include "ui/VornComboBox.h"
#include "ui/VornParameterTab.h"
#include "ui/VornSelector.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
/** A menu as text: item texts, "|" for a separator, "(text)" for a disabled
    item, "*" after a ticked one, "text[...]" for a sub-menu. */
juce::String rowTextOf (const juce::PopupMenu& menu)
{
    // Walks only this menu's top level with MenuItemIterator and recurses into each sub-menu, so
    // nesting shows as brackets. Parts are joined by single spaces, so "A | C" means A, a
    // separator, then C.
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (item.isSeparator)
            parts.add ("|");
        else if (item.subMenu != nullptr)
            parts.add (item.text + "[" + rowTextOf (*item.subMenu) + "]");
        else
            parts.add ((item.isEnabled ? item.text : "(" + item.text + ")") + (item.isTicked ? "*" : ""));
    }
    return parts.joinIntoString (" ");
}

juce::String menuOf (VornComboBox& box)
{
    // Reads the menu the box has built, not the parameter's items, so it shows whether the box
    // rebuilt after a change.
    return rowTextOf (*box.getRootMenu());
}

void clickRow (VornParameterTab& tab, int row)
{
    // listRow gives the row's component inside the tab's list box; a press and lift at its centre
    // counts as one click.
    auto& component = listRow (tab.getListBox(), row);
    Finger finger (component, component.getBounds().getCentre());
    finger.press();
    finger.lift();
}

void doubleClickRow (VornParameterTab& tab, int row)
{
    auto& component = listRow (tab.getListBox(), row);
    Finger finger (component, component.getBounds().getCentre());
    finger.press();
    finger.lift();
    // Called after a full press and lift, so a double-clicked row has first been clicked once;
    // that is why a deferred tab still remembers it.
    finger.doubleClick();
}

// Counts rowDoubleClicked calls and keeps the tab that sent the last one. A test that reuses one
// listener resets calls itself.
struct TabListener : VornParameterTabListener
{
    void rowDoubleClicked (VornParameterTab& tab) override
    {
        ++calls;
        last = &tab;
    }
    int calls = 0;
    VornParameterTab* last = nullptr;
};
} // namespace

TEST (VornComboBox, SkipsEmptyTextsAndIdZeroWithTheirSeparators)
{
    GuiModel model;
    TestParameters parameters;
    VornComboBox box ("listCombo");
    box.setParameter ("TEST_LIST", *parameters.manager);

    // The cases pin down the separator rule. Items with id 0 or empty text are left out, and no
    // separator leads or doubles up, yet a skipped last item leaves a trailing one, as "A |"
    // shows. After each refill the box selects nothing (id 0), and the owner is never written.
    const struct
    {
        const char* description;
        std::vector<std::pair<int, const char*>> items;
        const char* menu;
    } cases[] = {
        { "an empty text between two", { { 1, "A" }, { 2, "" }, { 3, "C" } }, "A | C" },
        { "id 0 first", { { 0, "Zero" }, { 1, "A" }, { 2, "B" } }, "A | B" },
        { "empty texts first", { { 1, "" }, { 2, "" }, { 3, "C" } }, "C" },
        { "a skipped last item keeps its separator", { { 1, "A" }, { 2, "" } }, "A |" },
        { "id 0 and an empty text in the middle", { { 1, "A" }, { 0, "Zero" }, { 2, "" }, { 3, "C" } }, "A | C" },
        { "no items", {}, "" },
    };
    for (auto& c : cases)
    {
        refill (parameters.list(), c.items);
        deliverChanges();
        EXPECT_EQ (menuOf (box), c.menu) << c.description;
        EXPECT_EQ (box.getSelectedId(), 0) << c.description;
    }
    EXPECT_EQ (parameters.owner.calls, 0);
}

TEST (VornComboBox, RebuildsOnAVersionChangeAndOnlyReselectsOnASelection)
{
    GuiModel model;
    TestParameters parameters;
    auto& list = parameters.list();
    VornComboBox box ("listCombo");
    box.setParameter ("TEST_LIST", *parameters.manager);
    EXPECT_EQ (menuOf (box), "B | C | SAVE");

    // An item added without a version change stays out of the menu while
    // only the selection moves.
    list.addItem (4, "D");
    // Moving only the selection changes the text to "C" but not the menu, so "D" stays out until
    // the version changes.
    list.selectId (2, true);
    deliverChanges();
    EXPECT_EQ (box.getText(), "C");
    EXPECT_EQ (menuOf (box), "B | C | SAVE");

    list.bumpListVersion();
    deliverChanges();
    EXPECT_EQ (menuOf (box), "B | C | SAVE | D");
    // The rebuild keeps the selection on id 2.
    EXPECT_EQ (box.getSelectedId(), 2);

    // Versions count modulo 100: from 99 the next is 0, and it refills too.
    while (list.getListVersion() != 99)
        list.bumpListVersion();
    // The box sees version 99 here. The refill below moves it to 0, so the box must treat 99 to 0
    // as a change rather than wait for a larger number.
    deliverChanges();
    refill (list, { { 7, "Q" } });
    // refill bumps the version once, so 0 confirms the wrap from 99.
    ASSERT_EQ (list.getListVersion(), 0);
    deliverChanges();
    EXPECT_EQ (menuOf (box), "Q");

    // Another list, whatever its version, fills the box with its own items.
    box.setParameter ("TEST_CHOICE", *parameters.manager);
    // "X | Y" are TEST_CHOICE's items, and "X" is its selection.
    EXPECT_EQ (menuOf (box), "X | Y");
    EXPECT_EQ (box.getText(), "X");
    EXPECT_EQ (parameters.owner.calls, 0);
}

TEST (VornComboBox, AChoiceCallsTheOwnerOnceAndNoListener)
{
    GuiModel model;
    TestParameters parameters;
    VornComboBox box ("listCombo");
    box.setParameter ("TEST_LIST", *parameters.manager);

    struct Listener : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++calls; }
        int calls = 0;
    } listener;
    int onChangeCalls = 0;
    box.addListener (&listener);
    box.onChange = [&] { ++onChangeCalls; };

    // sendNotificationAsync mimics how the drop-down answers. The owner is written only when the
    // queued update is delivered, exactly once, and the box's own listeners and onChange stay
    // silent.
    box.setSelectedId (3, juce::sendNotificationAsync); // the drop-down's answer
    EXPECT_EQ (parameters.owner.calls, 0) << "written from the box's asynchronous update";
    deliverChanges();
    EXPECT_EQ (parameters.owner.calls, 1);
    EXPECT_EQ (parameters.list().getSelectedId(), 3);
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (onChangeCalls, 0);

    // Selections that come from the parameter write nothing back.
    parameters.list().selectId (1, true);
    deliverChanges();
    EXPECT_EQ (box.getText(), "B");
    EXPECT_EQ (parameters.owner.calls, 1);
    // The listener is declared after the box and so is destroyed before it; removing it here keeps
    // the box from holding a pointer to a dead listener.
    box.removeListener (&listener);
}

TEST (VornParameterTab, ImmediateWritesAtOnceDeferredWaitsForThePanel)
{
    GuiModel model;
    TestParameters parameters;
    auto& list = parameters.list();
    TabListener listener;

    // Trace with id 1 selected and row 1 (id 2) clicked. An immediate tab writes id 2 at once,
    // with one owner call. A deferred tab keeps id 1, makes no call and remembers row 1. A
    // double-click also notifies the listener once in either mode.
    const struct
    {
        bool deferred;
        bool doubleClick;
        int selectedAfterClick, callsAfterClick, listenerCalls;
    } cases[] = {
        { false, false, 2, 1, 0 },
        { true, false, 1, 0, 0 },
        { false, true, 2, 1, 1 },
        { true, true, 1, 0, 1 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.deferred ? "deferred" : "immediate") + (c.doubleClick ? ", double-click" : ""));
        // The list and the listener are shared across cases, so each case restarts at id 1 with
        // zeroed counters.
        list.selectId (1, true);
        parameters.owner.calls = 0;
        listener.calls = 0;

        // The deferred constructor takes only the listener and gets its list later through
        // setEnumParameter; the immediate one looks the list up by key in the manager.
        auto tab = c.deferred ? std::make_unique<VornParameterTab> (listener)
                              : std::make_unique<VornParameterTab> (*parameters.manager, "TEST_LIST", &listener);
        if (c.deferred)
            tab->setEnumParameter (&list);
        // The bounds give the list box room to lay out the rows the clicks need.
        tab->setBounds (0, 0, 300, 200);
        EXPECT_EQ (tab->getMarkedRow(), 0) << "the selected item carries the tick";
        EXPECT_EQ (tab->getListBox().getSelectedRow(), -1);

        if (c.doubleClick)
            doubleClickRow (*tab, 1);
        else
            clickRow (*tab, 1);
        EXPECT_EQ (list.getSelectedId(), c.selectedAfterClick);
        EXPECT_EQ (parameters.owner.calls, c.callsAfterClick);
        EXPECT_EQ (listener.calls, c.listenerCalls);
        EXPECT_EQ (tab->getRememberedRow(), c.deferred ? 1 : -1);

        // For the deferred tab this writes the remembered row. The immediate tab remembers
        // nothing, so in both modes the list ends at id 2 with exactly one owner call.
        tab->applySelection();
        EXPECT_EQ (list.getSelectedId(), 2) << "applied by the panel";
        EXPECT_EQ (parameters.owner.calls, 1);
    }
}

TEST (VornParameterTab, ARowBeyondTheListSelectsIdZero)
{
    GuiModel model;
    TestParameters parameters;
    auto& list = parameters.list();
    TabListener listener;
    VornParameterTab tab (listener);
    tab.setEnumParameter (&list);
    tab.setBounds (0, 0, 300, 300);

    // An empty row of the list box, below the items.
    doubleClickRow (tab, 5);
    // Row 5 lies past the three items yet is remembered as clicked. Applying it selects id 0, and
    // with no item 0 the list reports -1.
    EXPECT_EQ (tab.getRememberedRow(), 5);
    tab.applySelection();
    EXPECT_EQ (list.getSelectedId(), -1) << "no item 0: nothing selected";

    // After a refill that includes id 0, the same row past the end selects that item. The two
    // double-clicks give the listener two calls.
    refill (list, { { 0, "Zero" }, { 1, "One" } });
    deliverChanges();
    doubleClickRow (tab, 5);
    tab.applySelection();
    EXPECT_EQ (list.getSelectedId(), 0) << "the list's item 0";
    EXPECT_EQ (listener.calls, 2);
}

TEST (VornParameterTab, NewItemsClearTheRowsAndFindTheMarkAgainAfterTheVersionWraps)
{
    GuiModel model;
    TestParameters parameters;
    auto& list = parameters.list();

    const struct
    {
        bool deferred;
        int selectedAfterRebuild; // immediate: the cleared row selects id 0, which this list lacks
    } cases[] = { { false, -1 }, { true, 3 } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.deferred ? "deferred" : "immediate");
        // Walks the version to 98 so that the refill below takes it to 99 and the later bump wraps
        // it to 0.
        while (list.getListVersion() != 98)
            list.bumpListVersion();
        refill (list, { { 1, "A" }, { 2, "B" }, { 3, "C" } });
        list.selectId (3, true);
        deliverChanges();
        ASSERT_EQ (list.getListVersion(), 99);

        TabListener listener;
        auto tab = c.deferred ? std::make_unique<VornParameterTab> (listener)
                              : std::make_unique<VornParameterTab> (*parameters.manager, "TEST_LIST", &listener);
        if (c.deferred)
            tab->setEnumParameter (&list);
        tab->setBounds (0, 0, 300, 300);
        // C, id 3, is the third row.
        ASSERT_EQ (tab->getMarkedRow(), 2);
        // An immediate tab writes id 2 here, so the selection is put back to 3 to keep the mark on
        // C. A deferred tab only remembers row 1.
        clickRow (*tab, 1);
        if (!c.deferred)
            list.selectId (3, true); // the mark stays with id 3

        // New items at version 0: C moves to the first row.
        {
            // The items are swapped inside a Refill scope, and the version is bumped by hand
            // afterwards from 99 to 0, so the rebuild must see 0 as newer.
            VornEnumParameter::Refill whole (list);
            list.clearItems();
            list.addItem (3, "C");
            list.addItem (4, "D");
        }
        list.selectId (3, true);
        list.bumpListVersion();
        ASSERT_EQ (list.getListVersion(), 0);
        deliverChanges();

        // After the rebuild nothing stays highlighted or remembered. In immediate mode, clearing
        // the row selects id 0, which this list lacks, so it reads -1; the deferred tab wrote
        // nothing and keeps id 3.
        EXPECT_EQ (tab->getListBox().getSelectedRow(), -1) << "no stale highlighted row";
        EXPECT_EQ (tab->getRememberedRow(), -1);
        EXPECT_EQ (tab->getMarkedRow(), 0) << "the tick found C in the new items";
        EXPECT_EQ (list.getSelectedId(), c.selectedAfterRebuild);
        tab->applySelection();
        EXPECT_EQ (list.getSelectedId(), c.selectedAfterRebuild) << "nothing remembered to apply";
    }
}

TEST (VornParameterTab, TheTickFollowsTheMarkedIdNotTheHighlightedRow)
{
    GuiModel model;
    TestParameters parameters;
    TabListener listener;
    VornParameterTab tab (listener);
    tab.setEnumParameter (&parameters.list());
    tab.setBounds (0, 0, 300, 200);
    // Highlights row 0 but marks id 2, which is row 1, so the drawing can tell the two apart.
    tab.getListBox().selectRow (0);
    tab.setMarkedId (2);
    EXPECT_EQ (tab.getMarkedRow(), 1);

    // Dark pixels in the tick's square of each row (the list box lies 8
    // pixels in, inside a 1-pixel outline; the square is 15 pixels at x 5).
    const auto image = snapshotOf (tab);
    // Counts pixels darker than brightness 0.25 in a 16 by 16 window for each row. top adds the
    // row's offset plus 12 pixels down into the row; with the 8-pixel margin, left comes to 14.
    auto darkInTickSquare = [&] (int row)
    {
        const int left = VornParameterTab::margin + 1 + 5;
        const int top = VornParameterTab::margin + 1 + row * VornParameterTab::rowHeight + 12;
        int dark = 0;
        for (int y = top; y < top + 16; ++y)
            for (int x = left; x < left + 16; ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.25f)
                    ++dark;
        return dark;
    };
    EXPECT_EQ (darkInTickSquare (0), 0) << "highlighted, not marked";
    // More than 10 dark pixels is taken as a drawn tick, and rows 0 and 2 must have none.
    EXPECT_GT (darkInTickSquare (1), 10) << "marked";
    EXPECT_EQ (darkInTickSquare (2), 0);

    tab.setMarkedId (99);
    EXPECT_EQ (tab.getMarkedRow(), -1) << "an id not in the list marks no row";
}

TEST (VornSelector, GroupedListsFlatOrInSubMenus)
{
    GuiModel model;
    auto manager = VornParameterManager::createWith (
        [] (VornParameterManager& m)
        {
            // The last argument marks GROUPED as grouped. The expected menus show ids 1000 and
            // 2000 as group headers, with the rows after them as their items.
            auto& grouped = m.add<VornStringEnumParameter> ("GROUPED", "_midi", "_general", true);
            for (auto [id, label] : { std::pair<int, const char*> { 1000, "G1" },
                                      { 1001, "a" },
                                      { 1002, "b" },
                                      { 2000, "G2" },
                                      { 2001, "c" } })
                grouped.addItem (id, label);
            auto& plain = m.add<VornStringEnumParameter> ("PLAIN", "_midi", "_general");
            plain.addItem (1, "x");
            plain.addItem (2, "_save");
        });
    auto& grouped = manager->requireParameter<VornStringEnumParameter> ("GROUPED");
    auto& plain = manager->requireParameter<VornStringEnumParameter> ("PLAIN");
    grouped.selectId (1002, true);

    const struct
    {
        VornStringEnumParameter& list;
        bool flat;
        const char* menu;
    } cases[] = {
        { grouped, true, "(-- G1 --) | a | b* | (-- G2 --) | c |" },
        { grouped, false, "G1[a | b |] G2[c |] |" },
        { plain, true, "x SAVE" },
        { plain, false, "x SAVE" },
    };
    for (auto& c : cases)
    {
        VornSelector selector (c.list, c.flat);
        EXPECT_EQ (rowTextOf (selector), c.menu) << c.list.getKey() << (c.flat ? " flat" : " nested");
    }

    // Rebuilt at the list's change message.
    VornSelector selector (plain, false);
    // Changing the language sends the list's change message, and the selector rebuilds so the
    // label reads in the new language.
    GuiModel::setLanguage ("français");
    EXPECT_EQ (rowTextOf (selector), "x ENREGISTRER");
}
} // namespace cornavox::test
