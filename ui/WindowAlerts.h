#pragma once

#include "platform/Alerts.h"

#include <functional>
#include <vector>

/** Shows the program's alerts in JUCE's alert windows: a warning opens
    without waiting, a question waits in a modal box. Installed from before the
    application-wide model is read until the main window is gone.

    The program's own messages come in English and are shown in the
    interface's language (OwnMessages); those already translated from the
    dictionaries show as they are.

    A warning's window is made from the message loop, never inside the call:
    those raised while the application starts open once it has started, over
    the main window and drawn by the program's look-and-feel.
*/
class WindowAlerts final : public Alerts::Presenter
{
public:
    /** Installs this presenter in place of the console. */
    WindowAlerts();
    /** Returns the alerts to the console. */
    ~WindowAlerts() override;

    void showWarning (const juce::String& title, const juce::String& text) override;

    /** Buttons without a text of the caller's are the translated "_ok" and "_cancel". */
    bool askOkCancel (const juce::String& title, const juce::String& text, const juce::String& okButton,
                      const juce::String& cancelButton) override;

    /** CT: from now on warnings are kept back, until showKept. */
    void keepBack();

    /** CT: shows the warnings kept back and stops keeping them; whenClosed is
        called once the last of their windows has been closed. False, and
        whenClosed is not called, when none was kept. */
    bool showKept (std::function<void()> whenClosed);

private:
    struct Warning
    {
        juce::String title, text;
    };

    bool keeping = false;
    std::vector<Warning> kept;

    JUCE_DECLARE_NON_COPYABLE (WindowAlerts)
};
