// Real windows, on a virtual display of the test process's own.

#include "ShellFixtures.h"
#include "SmokeHarness.h"
#include "app/MainAppWindow.h"
#include "app/WindowAlerts.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"

#include <gtest/gtest.h>

using namespace cornavox::test;

namespace
{
/** Answers the modal box that opens next, from inside its modal loop: records
    its buttons' texts and clicks the one at index answer. */
struct ModalAnswer final : juce::Timer
{
    explicit ModalAnswer (int buttonIndex)
        : answer (buttonIndex)
    {
        startTimer (20);
    }

    void timerCallback() override
    {
        auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        if (box == nullptr)
            return;
        stopTimer();
        juce::Array<juce::TextButton*> buttons;
        for (auto* child : box->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button);
        for (auto* button : buttons)
            texts.add (button->getButtonText());
        if (auto* button = buttons[answer])
            button->triggerClick();
    }

    int answer;
    juce::StringArray texts;
};

void closeAllAlerts()
{
    while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        modal->exitModalState (0);
    pumpMessages (50);
}
} // namespace

TEST (WindowAlerts, QuestionsWaitWithTheirButtonsAndWarningsDoNot)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    TemporaryHome home;
    ApplicationModel model;
    VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("LANGUAGE").selectId (2, false); // French
    WindowAlerts alerts;

    struct Case
    {
        const char *ok, *cancel;
        int click;
        bool answer;
        const char* shown; // the buttons' texts
    } cases[] = {
        { "", "", 0, true, "OK, ANNULER" }, // translated "_ok" and "_cancel"
        { "", "", 1, false, "OK, ANNULER" },
        { "Overwrite!", "Keep", 0, true, "Overwrite!, Keep" }, // the caller's own
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        ModalAnswer answer (c.click);
        EXPECT_EQ (Alerts::askOkCancel ("Question", "Sure?", c.ok, c.cancel), c.answer);
        EXPECT_EQ (answer.texts.joinIntoString (", "), c.shown);
    }

    // A warning returns at once and leaves its window open.
    Alerts::showWarning ("AudioDevice Error", "refused");
    pumpMessages (50);
    auto* shown = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getName(), "AudioDevice Error");
    closeAllAlerts();
}

TEST (MainAppWindow, OpensCentredAtItsSizeAndScalesTheFrameWithTheWindow)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    FrameRig rig; // the look-and-feel and the engine
    rig.frame.reset();
    MainAppWindow window (*rig.engine);

    EXPECT_EQ (window.getName(), "Cornavox - Tollstead");
    EXPECT_EQ (window.getWidth(), 1024);
    EXPECT_EQ (window.getHeight(), 640);
    EXPECT_TRUE (window.isOnDesktop() && window.isVisible());
    auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (window.getBounds().getCentre(), area.getCentre());

    auto& frame = window.getFrame();
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 1024, 612));
    EXPECT_TRUE (frame.getTransform().isIdentity());

    window.setSize (1920, 1080);
    EXPECT_FLOAT_EQ (frame.getTransform().mat00, 1.6875f);
    EXPECT_EQ (frame.getPosition(), juce::Point<int> (56, 0));

    window.setSize (1024, 640);
    EXPECT_TRUE (frame.getTransform().isIdentity());
    EXPECT_EQ (frame.getPosition(), juce::Point<int>());
}
