// Group box and tab group names across languages; the text editor's value.

#include "GuiFixtures.h"

#include "ui/VornGroupComponent.h"
#include "ui/VornTabGroup.h"
#include "ui/VornTextEditor.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
// Checks that containers and the text editor take their text from the model. A group box's title
// and a tab group's names come from underscore keys and change when GuiModel::setLanguage is
// called. A VornTextEditor bound to a parameter shows that parameter's value. Each test builds a
// GuiModel before any component. A parameter change reaches the editor only after deliverChanges()
// or pumped messages.
TEST (VornGroupComponent, TitleFollowsTheLanguage)
{
    GuiModel model;
    VornGroupComponent group ("group1_st11", "_save");
    EXPECT_EQ (group.getText(), "SAVE");
    // The group was built before the language changed, yet its title changes too, so it follows
    // the language rather than keeping the text it was given.
    GuiModel::setLanguage ("español");
    EXPECT_EQ (group.getText(), "GUARDAR");
    EXPECT_TRUE (group.getTextLabelPosition().testFlags (juce::Justification::left));
}

TEST (VornTabGroup, TabNamesFollowTheLanguageAfterTabsAreRemoved)
{
    GuiModel model;
    VornTabGroup tabs;
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
    for (auto label : { "_save", "_volume", "_midi", "_error" })
        tabs.addTranslatedTab (label, juce::Colours::black, new juce::Component());
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "SAVE", "VOLUME", "MIDI", "Error" }));

    // Tabs are removed from the highest index down, so index 2 still names _midi when it goes. The
    // two tabs left must keep their keys to follow the language change.
    tabs.removeTab (3);
    tabs.removeTab (2);
    GuiModel::setLanguage ("español");
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "GUARDAR", "VOLUMEN" }));
}

TEST (VornTextEditor, TypedTextGivesWayToTheValueAtTheNextChange)
{
    GuiModel model;
    TestParameters parameters;
    VornTextEditor editor ("presetNameEditor");
    // Binding shows the parameter's current value at once, without deliverChanges().
    editor.setParameter ("TEST_TEXT", *parameters.manager);
    EXPECT_EQ (editor.getText(), "abc");

    editor.insertTextAtCaret ("def");
    EXPECT_EQ (editor.getText(), "abcdef");
    EXPECT_EQ (parameters.text().getValue(), "abc") << "never writes back";

    // The typed "def" and its undo history are replaced by the new value once deliverChanges()
    // runs.
    parameters.text().setValue ("xyz", true);
    deliverChanges();
    EXPECT_EQ (editor.getText(), "xyz");
    editor.undo();
    EXPECT_EQ (editor.getText(), "xyz") << "the undo history went with the typed text";
    // owner.calls stays 0: neither the typing nor the replacement called back into the parameters'
    // owner.
    EXPECT_EQ (parameters.owner.calls, 0);
}

TEST (VornTextEditor, ChangesWithinTheIntervalAreShownTogetherWhenItEnds)
{
    GuiModel model;
    TestParameters parameters;
    VornTextEditor editor ("consoleTextEditor");
    // With a 200 ms interval, both changes below arrive within it. The editor is expected to keep
    // "abc" until the interval ends and then show only the last value.
    editor.setMinimumRefreshInterval (200);
    editor.setParameter ("TEST_TEXT", *parameters.manager);
    EXPECT_EQ (editor.getText(), "abc");

    const auto start = juce::Time::getMillisecondCounterHiRes();
    parameters.text().setValue ("first", true);
    deliverChanges();
    parameters.text().setValue ("second", true);
    deliverChanges();
    if (juce::Time::getMillisecondCounterHiRes() - start < 150.0) // a slow machine may have passed the interval
        EXPECT_EQ (editor.getText(), "abc") << "within the interval of the binding's refresh";
    // pumpMessagesUntil runs the message loop so the deferred refresh can fire. "first" is never
    // required to appear.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getText() == "second"; }));

    // Without an interval, every change shows at once.
    editor.setMinimumRefreshInterval (0);
    parameters.text().setValue ("third", true);
    deliverChanges();
    EXPECT_EQ (editor.getText(), "third");
}
} // namespace cornavox::test
