// The connection to the what's-new page's process, tried against stand-ins
// for it written in the shell: each writes what a page process might, in the
// framework's format, and the window must take it without ever waiting on
// the process, ending it when it breaks the format or stops answering.

#include "platform/PageProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace cornavox::test
{

namespace
{
/** bytes as a printf format of octal escapes, which the shell's printf writes back as they are. */
std::string printfFormat (const std::string& bytes)
{
    std::string format;
    for (unsigned char c : bytes)
    {
        char escape[8];
        std::snprintf (escape, sizeof (escape), "\\%03o", c);
        format += escape;
    }
    return format;
}

std::string windowOf (unsigned long window)
{
    return std::string (reinterpret_cast<const char*> (&window), sizeof (window));
}

/** A message as the framework frames it: its byte count, then its bytes. */
std::string framed (const std::string& json, size_t length)
{
    return std::string (reinterpret_cast<const char*> (&length), sizeof (length)) + json;
}

std::string framed (const std::string& json)
{
    return framed (json, json.size());
}

/** A shell command that writes each piece to the answers in turn, a moment
    apart, then does what follows. */
std::string writes (const std::vector<std::string>& pieces, const std::string& then)
{
    std::string script;
    for (auto& piece : pieces)
        script += "printf '" + printfFormat (piece) + "' >&4; sleep 0.05; ";
    return script + then;
}

/** What a page process did, as the window heard it. */
struct Heard
{
    std::vector<unsigned long> windows;
    juce::StringArray messages; // command, then the parameters as JSON
    juce::StringArray ends;

    PageProcess::Callbacks callbacks()
    {
        PageProcess::Callbacks c;
        c.whenWindowArrives = [this] (unsigned long window) { windows.push_back (window); };
        c.whenMessageArrives = [this] (const juce::String& command, const juce::var& parameters)
        { messages.add (command + " " + juce::JSON::toString (parameters, true)); };
        c.whenEnded = [this] (const juce::String& why) { ends.add (why); };
        return c;
    }
};

/** A stand-in that makes a session of its own as it starts, as the page
    process does, so that ending it ends whatever it started. */
juce::StringArray shell (const std::string& script)
{
    return { "/usr/bin/setsid", "/bin/sh", "-c", juce::String (script) };
}

/** Whether process has gone: no such process, or one that has ended and waits to be reaped. */
bool hasGone (pid_t process)
{
    const auto state = processState (process);
    return state == '\0' || state == 'Z';
}
} // namespace

TEST (PageProcessProtocol, TakesTheWindowAndMessagesInWhateverPiecesTheyComeAndAnswersThem)
{
    ScratchFolder scratch;
    const auto commands = scratch.file ("commands").getFullPathName().toStdString();
    const std::string about
        = framed (R"({"cmd": "pageAboutToLoad", "params": {"url": "file:///p.html", "decision_id": 140737488355328}})");
    const std::string finished = framed (R"({"cmd": "pageFinishedLoading", "params": {"url": "file:///p.html"}})");
    // The window in two pieces, a message cut inside its byte count, and two
    // messages in one piece.
    const auto all = windowOf (0x2c00007) + about + finished + finished;
    const std::vector<std::string> pieces { all.substr (0, 3), all.substr (3, 5 + 4), all.substr (12) };

    Heard heard;
    PageProcess process (shell ("cat <&3 > '" + commands + "' & " + writes (pieces, "wait")), heard.callbacks());
    ASSERT_TRUE (process.isRunning()) << process.getProblem();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return heard.messages.size() == 3; }));
    EXPECT_EQ (heard.windows, std::vector<unsigned long> { 0x2c00007 });
    EXPECT_EQ (process.getWindow(), 0x2c00007u);
    EXPECT_EQ (heard.messages[0], R"(pageAboutToLoad {"url": "file:///p.html", "decision_id": 140737488355328})");
    EXPECT_EQ (heard.messages[2], R"(pageFinishedLoading {"url": "file:///p.html"})");

    // An answer reaches the process as the framework reads it.
    auto* decision = new juce::DynamicObject();
    decision->setProperty ("decision_id", juce::var (juce::int64 (140737488355328)));
    decision->setProperty ("allow", false);
    EXPECT_TRUE (process.send ("decision", juce::var (decision)));
    EXPECT_TRUE (process.send ("quit"));
    const auto expected = framed (R"({"cmd": "decision", "params": {"decision_id": 140737488355328, "allow": false}})")
        + framed (R"({"cmd": "quit"})");
    EXPECT_TRUE (
        pumpMessagesUntil ([&] { return scratch.file ("commands").getSize() >= (juce::int64)expected.size(); }));
    juce::MemoryBlock written;
    scratch.file ("commands").loadFileAsData (written);
    EXPECT_EQ (std::string (static_cast<const char*> (written.getData()), written.getSize()), expected);

    const auto pid = process.getProcessId();
    process.end();
    EXPECT_FALSE (process.isRunning());
    EXPECT_EQ (process.getProblem(), "");
    EXPECT_TRUE (hasGone (pid));
    EXPECT_TRUE (heard.ends.isEmpty());
}

TEST (PageProcessProtocol, APageProcessThatBreaksItsProtocolIsEndedAndSaidSo)
{
    const std::string window = windowOf (42);
    const std::string deepHeader = R"({"cmd": "x", "params": )"; // then 60,000 '['
    // Only the silent one is held to a short deadline: the others must break
    // the protocol, not be late, however long a busy machine takes to start them.
    struct Case
    {
        const char* name;
        std::string script;
        const char* problem;
        int answerWithin = PageProcess::answerMilliseconds;
    } cases[] = {
        { "ends before its window", "exit 0", "The page process ended." },
        { "ends after a message", writes ({ window + framed (R"({"cmd": "x"})") }, "exit 0"),
          "The page process ended." },
        { "no window", writes ({ windowOf (0) }, "sleep 600"), "no window" },
        { "a message too large", writes ({ window + framed ("{", size_t (1) << 40) }, "sleep 600"),
          "sent a message of 1099511627776 bytes" },
        { "a message just too large", writes ({ window + framed ("{", PageProcess::maxMessageBytes + 1) }, "sleep 600"),
          "sent a message of 65537 bytes" },
        { "not JSON", writes ({ window + framed ("{\"cmd\": ") }, "sleep 600"), "not one of its commands" },
        { "no command", writes ({ window + framed (R"({"params": {}})") }, "sleep 600"), "not one of its commands" },
        { "a command that is not text", writes ({ window + framed (R"({"cmd": 5})") }, "sleep 600"),
          "not one of its commands" },
        // The framework's parser recurses for each level, and overflows on long numbers.
        { "nested past all use",
          writes ({ window + framed (deepHeader, deepHeader.size() + 60000) },
                  "head -c 60000 /dev/zero | tr '\\000' '[' >&4; sleep 600"),
          "not one of its commands" },
        { "a number past 64 bits",
          writes ({ window + framed (R"({"cmd": "x", "params": {"decision_id": 92233720368547758070}})") },
                  "sleep 600"),
          "not one of its commands" },
        { "silent", "sleep 600", "did not answer within 0.5 s", 500 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Heard heard;
        auto process = std::make_unique<PageProcess> (shell (c.script), heard.callbacks(), c.answerWithin);
        ASSERT_TRUE (process->isRunning());
        const auto pid = process->getProcessId();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return !heard.ends.isEmpty(); }));
        EXPECT_EQ (heard.ends.size(), 1);
        EXPECT_TRUE (heard.ends[0].contains (c.problem)) << heard.ends[0];
        EXPECT_EQ (process->getProblem(), heard.ends[0]);
        EXPECT_FALSE (process->isRunning());
        EXPECT_TRUE (hasGone (pid));
        EXPECT_FALSE (process->send ("quit"));
    }

    // A program that cannot start says so, and reports nothing.
    Heard heard;
    PageProcess missing ({ "/nonexistent/page-process" }, heard.callbacks());
    EXPECT_FALSE (missing.isRunning());
    EXPECT_TRUE (missing.getProblem().contains ("could not start /nonexistent/page-process"));
    deliverPostedMessages();
    EXPECT_TRUE (heard.ends.isEmpty());
}

// A message thread held up past the deadline (a busy machine) comes to the
// deadline and to the window that arrived in time at once: the window counts.
TEST (PageProcessProtocol, AWindowSentInTimeCountsHoweverLateTheMessageThreadReadsIt)
{
    // The framework starts its timer thread from the message loop, when the
    // first timer of the process starts: in a process of its own this test
    // would otherwise hold the message thread before that thread runs, and
    // the deadline would only come due after the window had been read.
    struct FirstTimer final : juce::Timer
    {
        bool fired = false;
        void timerCallback() override
        {
            fired = true;
            stopTimer();
        }
    } first;
    first.startTimer (1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return first.fired; }));

    ScratchFolder scratch;
    const auto sent = scratch.file ("sent");
    const int answerWithin = 200;
    Heard heard;
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    PageProcess process (
        shell (writes ({ windowOf (44) }, ": > '" + sent.getFullPathName().toStdString() + "'; sleep 600")),
        heard.callbacks(), answerWithin);
    ASSERT_TRUE (process.isRunning()) << process.getProblem();

    // The message thread does nothing until the window is in the connection
    // and the deadline has long passed, so that its timer is due too.
    const auto heldPast
        = [&] { return sent.exists() && juce::Time::getMillisecondCounterHiRes() - startedAt > 3 * answerWithin; };
    for (const auto giveUpAt = startedAt + 60000; !heldPast() && juce::Time::getMillisecondCounterHiRes() < giveUpAt;)
        juce::Thread::sleep (10);
    ASSERT_TRUE (heldPast()) << "the stand-in never wrote its window";

    EXPECT_TRUE (pumpMessagesUntil ([&] { return !heard.windows.empty() || !heard.ends.isEmpty(); }));
    deliverPostedMessages();
    EXPECT_EQ (heard.windows, std::vector<unsigned long> { 44 });
    EXPECT_TRUE (heard.ends.isEmpty()) << heard.ends[0];
    EXPECT_TRUE (process.isRunning()) << process.getProblem();
}

// The framework's parser reads a string in either quote, '"' or '\'', with
// its escapes, and a number digit by digit into 64 bits (its exponent into
// 32). Whatever the quotes hide or show, a message that would take the parser
// deeper than a few levels, or overflow a number, is refused, and the window
// runs on; the same characters inside strings are taken.
TEST (PageProcessProtocol, MessagesAreReadAsTheParserReadsThemWhateverTheirQuotes)
{
    const std::string window = windowOf (43);
    const std::string header = R"({"cmd": "x", "params": )";
    const struct
    {
        const char* name;
        std::string message; // followed by as many '[' as brackets
        size_t brackets;
        const char* taken; // the parameters heard; nullptr: refused
    } cases[] = {
        { "a double quote in single quotes, then nesting", header + R"(['"', )", 65000, nullptr },
        { "a double quote in single quotes, then a number past 64 bits",
          header + R"(['"', 92233720368547758070]})", 0, nullptr },
        { "a single quote escaped in single quotes", header + R"(['\'"', )", 65000, nullptr },
        { "a backslash escaped in single quotes", header + R"(['\\', )", 65000, nullptr },
        { "a single quote in double quotes", header + R"(["'", )", 65000, nullptr },
        { "an exponent past 32 bits", header + "[1e2147483648]}", 0, nullptr },
        { "a signed exponent past 32 bits", header + "[2.5E-9999999999]}", 0, nullptr },
        { "a '-' before what is not a digit", header + "[-:999999999999999999]}", 0, nullptr },
        { "a '-' before a letter of two bytes", header + "[-\xc3\xa9" "99999999999999999]}", 0, nullptr },
        { "a '-' before a blank", header + "[- 9]}", 0, nullptr },
        { "brackets, quotes and long numbers inside strings, numbers at their limits",
          header + R"(['[[{\'"', "]]}\"'", '92233720368547758070', -999999999999999999, 1e-999999999]})", 0,
          R"(["[[{'\"", "]]}\"'", "92233720368547758070", -999999999999999999, 0.0])" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto brackets = std::to_string (c.brackets);
        Heard heard;
        auto process = std::make_unique<PageProcess> (
            shell (writes ({ window + framed (c.message, c.message.size() + c.brackets) },
                           "head -c " + brackets + " /dev/zero | tr '\\000' '[' >&4; sleep 600")),
            heard.callbacks());
        ASSERT_TRUE (process->isRunning());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return !heard.ends.isEmpty() || !heard.messages.isEmpty(); }));
        if (c.taken == nullptr)
        {
            EXPECT_TRUE (heard.messages.isEmpty()) << heard.messages[0];
            EXPECT_TRUE (heard.ends[0].contains ("not one of its commands")) << heard.ends[0];
            EXPECT_FALSE (process->isRunning());
        }
        else
        {
            EXPECT_EQ (heard.messages[0], "x " + juce::String (c.taken));
            EXPECT_TRUE (heard.ends.isEmpty()) << heard.ends[0];
            EXPECT_TRUE (process->isRunning());
        }
    }
}

TEST (PageProcessProtocol, EndingKillsEveryProcessOfItsGroupHoweverHeldAndNeverWaitsOnThem)
{
    // A page process that has started one of its own, ignores SIGTERM and is
    // stopped, as a hung WebKit process might be; one that takes no command.
    ScratchFolder scratch;
    const auto started = scratch.file ("started").getFullPathName().toStdString();
    Heard heard;
    auto process = std::make_unique<PageProcess> (shell ("trap '' TERM; sleep 600 & echo $! > '" + started
                                                         + ".tmp'; mv '" + started + ".tmp' '" + started + "'; "
                                                         + writes ({ windowOf (7) }, "kill -STOP $$; sleep 600")),
                                                  heard.callbacks());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return heard.windows.size() == 1; }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return scratch.file ("started").existsAsFile(); }));
    const pid_t own = scratch.file ("started").loadFileAsString().trim().getIntValue();
    const auto pid = process->getProcessId();
    ASSERT_GT (own, 0);

    // Commands it does not read fill the connection: the one that does not
    // go whole ends the process.
    const juce::String large (std::string (60000, 'x'));
    int sent = 0;
    while (process->send ("goToURL", large) && sent < 1000)
        ++sent;
    EXPECT_LT (sent, 1000);
    EXPECT_FALSE (process->isRunning());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !heard.ends.isEmpty(); }));
    EXPECT_TRUE (heard.ends[0].contains ("does not take its commands")) << heard.ends[0];
    EXPECT_TRUE (hasGone (pid));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return hasGone (own); }));
    process.reset();

    // Deleting it ends it the same way, stopped or not.
    Heard second;
    process = std::make_unique<PageProcess> (shell (writes ({ windowOf (8) }, "kill -STOP $$; sleep 600")),
                                             second.callbacks());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return second.windows.size() == 1; }));
    const auto secondPid = process->getProcessId();
    process.reset();
    EXPECT_TRUE (hasGone (secondPid));
    EXPECT_TRUE (second.ends.isEmpty());
}

TEST (PageProcessProtocol, ACallbackMayDeleteTheProcessWithMessagesStillToBeTaken)
{
    const auto message = framed (R"({"cmd": "pageFinishedLoading", "params": {"url": "about:blank"}})");
    std::unique_ptr<PageProcess> process;
    int taken = 0;
    PageProcess::Callbacks callbacks;
    callbacks.whenMessageArrives = [&] (const juce::String&, const juce::var&)
    {
        ++taken;
        process.reset();
    };
    process = std::make_unique<PageProcess> (
        shell (writes ({ windowOf (9) + message + message + message }, "sleep 600")), callbacks);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return process == nullptr; }));
    deliverPostedMessages();
    EXPECT_EQ (taken, 1);
}
} // namespace cornavox::test
