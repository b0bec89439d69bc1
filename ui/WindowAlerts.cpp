#include "ui/WindowAlerts.h"

#include "params/OwnMessages.h"
#include "params/Translation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
/** Opens the warning's window from the message loop, in the interface's
    language as it is then (a warning of the start is raised before the
    configuration says which); whenClosed (if any) runs once it is closed. */
void openWarning (const juce::String& title, const juce::String& text, std::function<void()> whenClosed = {})
{
    juce::MessageManager::callAsync (
        [title, text, whenClosed]
        {
            juce::AlertWindow::showMessageBoxAsync (
                juce::MessageBoxIconType::WarningIcon, OwnMessages::inInterfaceLanguage (title),
                OwnMessages::inInterfaceLanguage (text), {}, nullptr,
                whenClosed ? juce::ModalCallbackFunction::create ([whenClosed] (int) { whenClosed(); }) : nullptr);
        });
}
} // namespace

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
    if (keeping && juce::MessageManager::getInstance()->isThisTheMessageThread())
        kept.push_back ({ title, text });
    else
        openWarning (title, text);
}

void WindowAlerts::keepBack()
{
    keeping = true;
}

bool WindowAlerts::showKept (std::function<void()> whenClosed)
{
    keeping = false;
    if (kept.empty())
        return false;

    auto stillOpen = std::make_shared<size_t> (kept.size());
    for (auto& warning : std::exchange (kept, {}))
        openWarning (warning.title, warning.text,
                     [stillOpen, whenClosed]
                     {
                         if (--*stillOpen == 0 && whenClosed)
                             whenClosed();
                     });
    return true;
}

bool WindowAlerts::askOkCancel (const juce::String& title, const juce::String& text, const juce::String& okButton,
                                const juce::String& cancelButton)
{
    return juce::AlertWindow::showOkCancelBox (
        juce::MessageBoxIconType::QuestionIcon, OwnMessages::inInterfaceLanguage (title),
        OwnMessages::inInterfaceLanguage (text), okButton.isNotEmpty() ? okButton : Translation::translate ("_ok"),
        cancelButton.isNotEmpty() ? cancelButton : Translation::translate ("_cancel"), nullptr, nullptr);
}
