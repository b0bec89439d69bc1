#pragma once

#include <juce_core/juce_core.h>

/** Whether a program can open a window at all: the display that DISPLAY
    names accepts a connection.

    Without one the framework does not say so: it takes an unset DISPLAY as
    ":0.0", a display nobody named, and a window it cannot place dereferences
    a screen it never found. A program that opens windows asks this first,
    before the framework looks for a display, and ends with the message.
*/
namespace DisplayCheck
{
/** Ok when the display opens (the connection is closed again); else a
    failure saying why, naming the display readably, without a program name. */
juce::Result open();
} // namespace DisplayCheck
