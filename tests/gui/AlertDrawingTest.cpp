// Alert windows: background by type, translated titles, button shortcuts.
// An alert window is a desktop window from its construction, so these run on
// the test process's virtual display.

#include "GuiFixtures.h"
#include "SmokeHarness.h"

#include "ui/VornLookAndFeel.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
TEST (AlertDrawing, BackgroundFollowsTheTypeOfTheLatestAlert)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    GuiModel model;
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    // Each pair is an icon type and the ARGB background expected once an alert of that type is
    // made: 0xff242424 for InfoIcon entries, 0xffff0000 for every other type, so the colour
    // switches back and forth along the sequence.
    const std::pair<juce::MessageBoxIconType, juce::uint32> sequence[] = {
        { juce::MessageBoxIconType::InfoIcon, 0xff242424 }, { juce::MessageBoxIconType::WarningIcon, 0xffff0000 },
        { juce::MessageBoxIconType::InfoIcon, 0xff242424 }, { juce::MessageBoxIconType::QuestionIcon, 0xffff0000 },
        { juce::MessageBoxIconType::NoIcon, 0xffff0000 },
    };

    // Every window stays alive to the end, so the first one can still be snapshotted after later
    // alerts have changed the look-and-feel's colour.
    std::vector<std::unique_ptr<juce::AlertWindow>> open;
    for (auto [type, colour] : sequence)
    {
        // The alert has one "OK" button, no second or third button and no associated component.
        open.emplace_back (lookAndFeel.createAlertWindow ("_save", "_volume", "OK", {}, {}, type, 1, nullptr));
        auto& window = *open.back();
        // The colour is read from the shared default look-and-feel, which each createAlertWindow
        // call resets to match the type just made.
        EXPECT_EQ (lookAndFeel.findColour (juce::AlertWindow::backgroundColourId).getARGB(), colour);
        EXPECT_EQ (window.getName(), "SAVE") << "title translated";
        const auto image = snapshotOf (window);
        // The pixel 4 in from the right edge, half-way down, lies on the background rather than on
        // text or the button.
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 4, image.getHeight() / 2).getARGB(), colour);
    }
    EXPECT_EQ (snapshotOf (*open.front()).getPixelAt (open.front()->getWidth() - 4, 4).getARGB(), 0xff242424u)
        << "an alert still open keeps its colour";
}

TEST (AlertDrawing, ButtonsAnswerTheirFirstLetterUnlessTheFirstButtonHasIt)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    GuiModel model;
    struct
    {
        std::vector<const char*> buttons;
        std::vector<juce::KeyPress> keys; // per button: the letter it answers, or none
    } cases[] = {
        { { "Save", "Skip" }, { juce::KeyPress ('s'), {} } },
        { { "Overwrite", "cancel" }, { juce::KeyPress ('o'), juce::KeyPress ('c') } },
        { { "Save", "Skip", "Cancel" }, { juce::KeyPress ('s'), {}, {} } },
        { { "Yes", "No", "Cancel" }, { juce::KeyPress ('y'), juce::KeyPress ('n'), {} } },
    };
    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);
    for (auto& c : cases)
    {
        const int n = static_cast<int> (c.buttons.size());
        // The third button is passed only when a case has three, and the button count is n.
        std::unique_ptr<juce::AlertWindow> window (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
            "_save", "_volume", c.buttons[0], c.buttons[1], n > 2 ? c.buttons[2] : "",
            juce::MessageBoxIconType::QuestionIcon, n, nullptr));
        for (int i = 0; i < n; ++i)
        {
            juce::Button* button = nullptr;
            // The button is found by its text among the window's children.
            for (auto* child : window->getChildren())
                if (auto* b = dynamic_cast<juce::TextButton*> (child);
                    b != nullptr && b->getButtonText() == c.buttons[i])
                    button = b;
            ASSERT_NE (button, nullptr) << c.buttons[i];
            // Each of these letters must be registered on a button only when it is that button's
            // expected key. For example, Skip never answers 's' because Save has it, and Cancel of
            // three buttons answers no letter.
            for (const char* letter : { "s", "o", "c", "y", "n" })
            {
                const juce::KeyPress key (*letter);
                EXPECT_EQ (button->isRegisteredForShortcut (key), key == c.keys[i]) << c.buttons[i] << " " << letter;
            }
            EXPECT_EQ (button->isRegisteredForShortcut (escape), i == n - 1) << c.buttons[i];
            // Return goes to the first button only when there are exactly two buttons, so no
            // three-button case has it.
            EXPECT_EQ (button->isRegisteredForShortcut (enter), i == 0 && n == 2) << c.buttons[i];
        }
    }
}
} // namespace cornavox::test
