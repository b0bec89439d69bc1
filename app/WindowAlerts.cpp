/*
 * Sends the program's alerts to JUCE alert windows while an instance exists: the constructor makes
 * it the presenter of Alerts and the destructor clears it. A warning never waits; a question
 * blocks until answered.
 */
#include "app/WindowAlerts.h"

#include "params/Translation.h"

#include <juce_gui_basics/juce_gui_basics.h>

WindowAlerts::WindowAlerts()
{
    Alerts::setPresenter (this);
}

WindowAlerts::~WindowAlerts()
{
    Alerts::setPresenter (nullptr);
}

void WindowAlerts::showWarning (const juce::String& title, const juce::String& text)
{
    auto show = [title, text]
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text); };

    // A window can only be made on the message thread.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        show();
    else
        juce::MessageManager::callAsync (show);
}

bool WindowAlerts::askOkCancel (const juce::String& title, const juce::String& text, const juce::String& okButton,
                                const juce::String& cancelButton)
{
    // A caller's empty button text falls back to the translated "_ok" or "_cancel"; the two
    // trailing nullptr arguments give no parent component and no callback.
    return juce::AlertWindow::showOkCancelBox (
        juce::MessageBoxIconType::QuestionIcon, title, text,
        okButton.isNotEmpty() ? okButton : Translation::translate ("_ok"),
        cancelButton.isNotEmpty() ? cancelButton : Translation::translate ("_cancel"), nullptr, nullptr);
}
