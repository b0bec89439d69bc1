/*
 * Checks that a window can be opened: it reads DISPLAY as text and fails early when it is unset or
 * empty. It then lets Xlib open a connection to that display and closes it again at once.
 */
#include "ui/DisplayCheck.h"

#include "platform/SystemText.h"

#include <X11/Xlib.h>

juce::Result DisplayCheck::open()
{
    const auto name = SystemText::environment ("DISPLAY");
    if (!name.set || name.readable.isEmpty())
        return juce::Result::fail ("no display to open a window on: DISPLAY is not set");
    // Xlib reads the same variable, as the bytes it holds.
    if (auto* display = XOpenDisplay (nullptr))
    {
        XCloseDisplay (display);
        return juce::Result::ok();
    }
    return juce::Result::fail ("the display \"" + name.readable + "\" (DISPLAY) cannot be opened");
}
