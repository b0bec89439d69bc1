#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Repaints what a window of ours lying over the others (a pop-up menu, an
    alert) covered, once it is gone.

    Closing such a window leaves its picture on the screen until the windows
    beneath repaint that area. The X server asks them to with an Expose event,
    but the framework destroys a window with a round trip to the server that
    reads that event into Xlib's queue; the message loop, which waits on the
    connection itself, then leaves it there until more input arrives (the
    pointer moving over the window): meanwhile the closed window stays drawn.
    With or without a window manager or a compositor, a repaint asked by us
    does not wait on that event.

    Message thread only.
*/
namespace ClosedWindowRepaint
{
/** Once window is deleted, every desktop window repaints the area of the
    screen that window covered at its deletion. */
void watch (juce::Component& window);
} // namespace ClosedWindowRepaint
