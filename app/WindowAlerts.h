#pragma once

#include "platform/Alerts.h"

/** Shows the program's alerts in JUCE's alert windows: a warning opens
    without waiting, a question waits in a modal box. Installed from before the
    engine is built until the main window is gone.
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

private:
    JUCE_DECLARE_NON_COPYABLE (WindowAlerts)
};
