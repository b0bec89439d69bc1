#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

#include <sys/types.h>

/** The process that draws the what's-new page: this program started again as
    the framework's web page process, which runs GTK and WebKit in a window of
    its own. It speaks the framework's protocol on two descriptors: it writes
    the X window of its page (a native unsigned long), then messages, each a
    native size_t byte count and that many bytes of JSON ({"cmd": name,
    "params": {...}}); commands to it are written the same way.

    The process is outside input, and it may stop answering at any moment
    (hung, or starved on a busy machine): nothing here ever waits on it.
    Reads and writes never block, and what arrives is taken in whatever pieces
    it comes, on the message thread as it comes. A process that has not sent
    its window within answerMilliseconds of its start (a window sent in time
    counts however late the message thread comes to read it), that sends what does
    not parse within the framework's parser's limits (FrameworkJson) or is
    larger than maxMessageBytes, that does not take a command
    whole at once, or whose end of the connection closes, is ended and
    reported once to whenEnded with what went wrong. It is started so that
    it can make a session of its own, which it does first thing, its process
    group holding the processes WebKit starts, and ending it kills that
    whole group, however stopped or busy its members are; its watcher
    (GroupWatcher), outside the group, ends as it sees the process gone.
    Message thread only.
*/
class PageProcess : private juce::Timer
{
public:
    /** How long the process has to send its window by default, in
        milliseconds: it does in a quarter of a second, in a few seconds on a
        busy machine. */
    static constexpr int answerMilliseconds = 20000;
    /** Largest message taken, in bytes; the framework's are a few hundred. */
    static constexpr size_t maxMessageBytes = 65536;
    /** The descriptors the started command gets: commands to read, answers to write. */
    static constexpr int commandsDescriptor = 3, answersDescriptor = 4;

    struct Callbacks
    {
        /** The process sent the X window of its page (never 0). */
        std::function<void (unsigned long window)> whenWindowArrives;
        /** A message of the process, its parameters an object or void. */
        std::function<void (const juce::String& command, const juce::var& parameters)> whenMessageArrives;
        /** The process was ended (not by end()): why, in a sentence. */
        std::function<void (const juce::String& problem)> whenEnded;
    };

    /** Starts command, which finds its commands on commandsDescriptor and
        writes its answers to answersDescriptor, and has answerWithin
        milliseconds to send its window. Callbacks come from the message loop,
        never from inside a call of this class; each may delete this object.
        When the command cannot start, isRunning() is false and getProblem()
        says why (no callback). */
    PageProcess (const juce::StringArray& command, Callbacks callbacks, int answerWithin = answerMilliseconds);

    /** Ends the process. */
    ~PageProcess() override;

    /** The command of this program's own page process. */
    static juce::StringArray commandOf (const juce::File& program);

    bool isRunning() const noexcept { return processId > 0; }
    /** Why the process is not running: empty while it runs, and when it was
        ended by end() alone. */
    const juce::String& getProblem() const noexcept { return problem; }
    pid_t getProcessId() const noexcept { return processId; }
    /** The X window of the page, once sent; 0 before. */
    unsigned long getWindow() const noexcept { return window; }

    /** Writes a command without waiting. A process that does not take it
        whole at once is ended (whenEnded is called from the message loop);
        false then, and when the process is not running. */
    bool send (const juce::String& command, const juce::var& parameters = {});

    /** Kills the process and everything it started, and reaps it (bounded by
        a short deadline, after which the system reaps it later). Nothing is
        reported. Does nothing when the process is not running. */
    void end();

private:
    void timerCallback() override;
    void readAvailable();
    bool takeMessages();
    /** Ends the process and reports problem from the message loop. */
    void fail (const juce::String& why);
    void closeConnection();

    Callbacks callbacks;
    pid_t processId = 0;
    int commands = -1, answers = -1; // this side's ends
    bool watching = false; // answers is registered with the event loop
    juce::MemoryBlock received; // bytes read and not yet taken as a whole message
    unsigned long window = 0;
    juce::String problem;
    std::shared_ptr<PageProcess*> self; // what the event loop's callbacks reach this through

    JUCE_DECLARE_NON_COPYABLE (PageProcess)
};
