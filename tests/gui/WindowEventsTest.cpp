// The window's events reach it however Xlib came to read them.

#include "SmokeHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <poll.h>

namespace cornavox::test
{
namespace
{
struct ClickCounter final : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkgrey);
        ++paints;
    }
    void mouseDown (const juce::MouseEvent&) override { ++presses; }

    int paints = 0, presses = 0;
};

bool connectionHasBytes (int fd, int timeoutMilliseconds)
{
    pollfd readable { fd, POLLIN, 0 };
    return ::poll (&readable, 1, timeoutMilliseconds) == 1;
}
} // namespace

// A click that reaches the connection while the window system waits for a
// reply (a pointer query, a sync after a paint) is read into Xlib's queue, and
// the connection then holds nothing for the message loop's poll to see. With
// nothing sent after it, such a click used to wait for good.
TEST (WindowEvents, AClickXlibReadWhileWaitingForAReplyIsDelivered)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    ClickCounter window;
    window.setBounds (40, 40, 200, 120);
    window.setOpaque (true);
    window.addToDesktop (0);
    window.setVisible (true);

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    const int fd = ConnectionNumber (display);
    // Shown, painted, and quiet: no paint and nothing from the server for a
    // while, so that nothing the window still has coming brings the click in.
    int paintsSeen = 0;
    auto quietSince = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            XLockDisplay (display);
            const bool queued = XEventsQueued (display, QueuedAlready) > 0;
            XUnlockDisplay (display);
            const auto now = juce::Time::getMillisecondCounter();
            if (queued || connectionHasBytes (fd, 0) || window.paints != paintsSeen)
            {
                paintsSeen = window.paints;
                quietSince = now;
            }
            return paintsSeen > 0 && now - quietSince > 500;
        },
        30000))
        << window.paints << " paints";

    // A click, sent from a connection of the test's own.
    auto* sender = XOpenDisplay (juce::String (::getenv ("DISPLAY")).toRawUTF8());
    ASSERT_NE (sender, nullptr);
    XEvent press {};
    press.xbutton.type = ButtonPress;
    press.xbutton.display = sender;
    press.xbutton.window = reinterpret_cast<::Window> (window.getPeer()->getNativeHandle());
    press.xbutton.root = DefaultRootWindow (sender);
    press.xbutton.x = 20;
    press.xbutton.y = 20;
    press.xbutton.button = Button1;
    press.xbutton.same_screen = True;
    XEvent release = press;
    release.xbutton.type = ButtonRelease;
    release.xbutton.state = Button1Mask;
    ASSERT_NE (XSendEvent (sender, press.xbutton.window, False, ButtonPressMask, &press), 0);
    ASSERT_NE (XSendEvent (sender, press.xbutton.window, False, ButtonReleaseMask, &release), 0);
    XSync (sender, False);
    XCloseDisplay (sender);

    // Once it has reached the window system's connection, a round trip there
    // reads it into Xlib's queue, and the quiet connection is left empty.
    ASSERT_TRUE (connectionHasBytes (fd, 30000));
    XLockDisplay (display);
    XSync (display, False);
    const int queued = XEventsQueued (display, QueuedAlready);
    XUnlockDisplay (display);
    ASSERT_GT (queued, 0);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return window.presses == 1; }, 10000))
        << window.presses << " presses delivered";
}
} // namespace cornavox::test
