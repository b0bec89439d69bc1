#pragma once

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>

/** Lets SIGTERM, SIGHUP and SIGINT end the program through its ordinary quit,
    so that shut-down saves every file; without this the first two kill it on
    the spot, and JUCE's own handling of SIGINT quits at once, skipping what
    the application does before a quit (letting the what's-new page's browser
    go while the message loop still runs).

    The handler only sets a flag (all a signal handler may safely do); a
    message-thread timer looks at it and calls quit. One instance at a time.
*/
class QuitSignals : private juce::Timer
{
public:
    /** How often the message thread looks for a signal, in milliseconds. */
    static constexpr int pollMilliseconds = 100;

    /** CT: installs the handlers; quit is called on the message thread after a signal. */
    explicit QuitSignals (std::function<void()> quit);

    /** CT: puts the handlers found at construction back. */
    ~QuitSignals() override;

private:
    void timerCallback() override;

    std::function<void()> quit;
    struct sigaction previousTerminate
    {
    }, previousHangUp {}, previousInterrupt {};

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
