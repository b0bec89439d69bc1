#pragma once

#include "platform/Alerts.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

/** Shows the program's alerts in JUCE's alert windows: a warning opens
    without waiting, a question waits in a modal box. Installed from before the
    application-wide model is read until the main window is gone.

    Each message comes as data (Message) and is written in the interface's
    language at the moment its window opens; a name too long for the alert
    is shortened in its middle (a path in its folders, its file's name kept
    whole wherever the line has room for it), and the text is laid out within
    the screen (AlertText), so that the whole message, the reason at its end
    included, can be read.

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

    void showWarning (const Message& title, const Message& text) override;

    /** Buttons without a message of the caller's are the translated "_ok" and "_cancel". */
    bool askOkCancel (const Message& title, const Message& text, const Message& okButton,
                      const Message& cancelButton) override;

    /** CT: from now on warnings are kept back, until showKept. */
    void keepBack();

    /** CT: shows the warnings kept back and stops keeping them; whenClosed is
        called once the last of their windows has been closed. False, and
        whenClosed is not called, when none was kept. */
    bool showKept (std::function<void()> whenClosed);

    /** CT: message as an alert shows it: in the interface's language, each
        name (a text kept as it stands) wider than widest pixels in font cut
        in its middle to fit, its start and its end kept around "...": a path
        is cut in its folders, its file's name (after the last '/') kept
        whole whenever ".../" and the name fit, and cut in its own middle,
        after ".../", only when they do not. */
    static juce::String written (const Message& message, const juce::Font& font, float widest);

private:
    struct Warning
    {
        Message title, text;
    };

    bool keeping = false;
    std::vector<Warning> kept;

    JUCE_DECLARE_NON_COPYABLE (WindowAlerts)
};
