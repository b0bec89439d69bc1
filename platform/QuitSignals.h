#pragma once

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

/** Lets SIGTERM, SIGHUP and SIGINT end the program through its ordinary quit,
    so that shut-down saves every file; without this the first two kill it on
    the spot, and JUCE's own handling of SIGINT quits at once, skipping what
    the application does before a quit (letting the what's-new page's browser
    go while the message loop still runs).

    The handler only sets a flag and writes a byte into a pipe (all a signal
    handler may safely do); a message-thread timer looks at the flag and calls
    quit. One instance at a time.

    Made with bounds, a thread of its own also reads the pipe and sees that the
    quit a signal asked for ends the process in time, however the message
    thread is held: a start not done yet (its message loop not running), or a
    call that waits for something that does not come (a sound server that is
    stopped). Past the bounds it ends the process itself (Bounds::end).
*/
class QuitSignals : private juce::Timer
{
public:
    /** How often the message thread looks for a signal, in milliseconds. */
    static constexpr int pollMilliseconds = 100;

    /** How long the quit after a signal may take. */
    struct Bounds
    {
        /** From the signal until the quit has saved (savedForQuit). Past it the
            process ends without its quit as soon as the message thread is
            seen waiting (less than a fiftieth of idleLookMilliseconds of
            processor time in that long), and at atMostMilliseconds after the
            signal whatever it does. */
        int toSaveMilliseconds = 3000;
        int idleLookMilliseconds = 1000;
        int atMostMilliseconds = 60000;
        /** From the save until the process has ended by itself. */
        int toEndMilliseconds = 10000;
        /** Ends the process (on the bounds' own thread); saved tells whether
            the quit had saved. */
        std::function<void (int signalNumber, bool saved)> end = endProcess;
    };

    /** CT: installs the handlers; quit is called on the message thread after a signal. */
    explicit QuitSignals (std::function<void()> quit);

    /** CT: the same, and a signal's quit is held to bounds. The calling thread
        is the message thread whose processor time tells whether it waits. */
    QuitSignals (std::function<void()> quit, Bounds bounds);

    /** CT: puts the handlers found at construction back; the bounds end. */
    ~QuitSignals() override;

    /** ANY: what the quit saves is written: from now on the process may end
        at any moment without losing anything. */
    void savedForQuit();

    /** The end by default: once saved, the status 0 at once; otherwise, after a
        line on the standard error, the signal's own default action (the
        process ends as killed by it). Nothing is written or flushed. */
    static void endProcess (int signalNumber, bool saved);

private:
    void timerCallback() override;
    void watch();
    void holdToBounds (int signalNumber);
    double messageThreadSeconds() const;

    std::function<void()> quit;
    struct sigaction previousTerminate
    {
    }, previousHangUp {}, previousInterrupt {};

    Bounds bounds;
    bool bounded = false;
    pthread_t messageThread {};
    std::mutex lock;
    std::condition_variable changed;
    bool saved = false, stopping = false;
    std::thread watcher;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
