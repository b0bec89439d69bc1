// Outside programs run under one deadline: their output is captured, and one
// that hangs (or leaves a child holding its output open) is killed with
// everything it started, so the caller is never held past the deadline.

#include <gtest/gtest.h>

#include "OwnMessageBuilders.h"
#include "platform/ProgramRunner.h"
#include "support/OpenerFixtures.h"
#include "support/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cornavox::test
{

TEST (ProgramRunner, RunsAreBoundedByTheirDeadline)
{
    ScratchFolder scratch;
    const auto pidFile = scratch.file ("pid").getFullPathName();
    struct Case
    {
        const char* what;
        juce::String script;
        int timeoutMilliseconds;
        bool timedOut;
        int exitCode;
        const char* output;
    };
    const Case cases[] = {
        { "ends in time", "echo out; echo err >&2; exit 3", 10000, false, 3, "out\nerr\n" },
        { "hangs", "echo $$ > " + pidFile + "; echo begun; exec sleep 30", 300, true, -1, "begun\n" },
        // The program ends at once, but what it started keeps the output open.
        { "leaves a child", "sleep 30 & echo $! > " + pidFile + "; echo left", 300, true, -1, "left\n" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        scratch.file ("pid").deleteFile();
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = ProgramRunner::run ({ "sh", "-c", c.script }, c.timeoutMilliseconds);
        const auto took = std::chrono::steady_clock::now() - start;

        EXPECT_TRUE (outcome.started) << outcome.problem;
        EXPECT_EQ (outcome.timedOut, c.timedOut);
        EXPECT_EQ (outcome.exitCode, c.exitCode);
        EXPECT_EQ (outcome.output, juce::String (c.output));
        EXPECT_LT (took, std::chrono::seconds (5));
        if (c.timedOut)
        {
            EXPECT_TRUE (outcome.problem.inEnglish().contains ("was stopped")) << outcome.problem;
            const int pid = scratch.file ("pid").loadFileAsString().trim().getIntValue();
            EXPECT_GT (pid, 0);
            EXPECT_TRUE (cornavox::test::processEndsSoon (pid)) << "what the program started was killed with it";
        }
    }
}

TEST (ProgramRunner, RefusesWhatCannotRun)
{
    const std::pair<juce::StringArray, const char*> cases[] = {
        { {}, "no program given" },
        { { "sh", "-c", "" }, "empty argument" },
        { { "cornavox-no-such-program" }, "program not found" },
    };
    for (auto& [arguments, reason] : cases)
    {
        const auto outcome = ProgramRunner::run (arguments, 1000);
        EXPECT_FALSE (outcome.started);
        EXPECT_FALSE (outcome.timedOut);
        EXPECT_TRUE (outcome.problem.inEnglish().contains (reason)) << outcome.problem;
    }
}

// The window ignores SIGPIPE and SIGXFSZ, and an ignored signal stays ignored
// across exec: a program it starts gets them at their defaults, as a shell
// would start it.
TEST (ProgramRunner, ProgramsGetTheSignalsThisProcessIgnoresAtTheirDefaults)
{
    for (int signal : { SIGPIPE, SIGXFSZ })
    {
        SCOPED_TRACE (strsignal (signal));
        struct sigaction ignored = {}, before = {};
        ignored.sa_handler = SIG_IGN;
        ASSERT_EQ (::sigaction (signal, &ignored, &before), 0);
        const auto outcome = ProgramRunner::run ({ "/bin/cat", "/proc/self/status" }, 30000);
        ::sigaction (signal, &before, nullptr);

        // The mask of the signals the program ignores, signal n at bit n - 1.
        const auto mask = outcome.output.fromFirstOccurrenceOf ("SigIgn:", false, false)
                              .upToFirstOccurrenceOf ("\n", false, false)
                              .trim();
        ASSERT_TRUE (mask.isNotEmpty()) << outcome.output;
        EXPECT_EQ (static_cast<juce::uint64> (mask.getHexValue64()) & (juce::uint64 (1) << (signal - 1)), 0u) << mask;
    }
}

TEST (ProgramRunner, ProgramsGetStandardInputOutputAndErrorOnly)
{
    ScratchFolder scratch;
    // Open across exec, as the window's display connection and its sound
    // server's sockets are.
    const auto held = scratch.file ("held");
    const int heldFd = ::open (held.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE (heldFd, 3);

    // The descriptors of the shell, by its builtins alone: the folder the
    // listing reads is closed again before its entries are checked.
    const juce::String listing = "fds=; for f in /proc/$$/fd/*; do [ -L \"$f\" ] && fds=\"$fds ${f##*/}\"; done; ";
    const auto record = scratch.file ("descriptors");
    const auto written = "\"" + record.getFullPathName() + "\"", aside = "\"" + record.getFullPathName() + ".part\"";
    const auto intoRecord = listing + "printf \"%s\" \"$fds\" > " + aside + " && /bin/mv " + aside + " " + written;
    // The stand-in opener hands over to a shell without a script file, which
    // would hold one more descriptor.
    const auto bin = scratch.file ("bin");
    ASSERT_TRUE (bin.createDirectory().wasOk());
    ASSERT_TRUE (bin.getChildFile ("xdg-open")
                     .replaceWithText ("#!/bin/sh\nexec /bin/sh -c '" + intoRecord + "'\n", false, false, "\n"));
    ASSERT_TRUE (bin.getChildFile ("xdg-open").setExecutePermission (true));

    auto recorded = [&record] (const Status& started)
    {
        if (started.failed())
            return "not started: " + started.getMessage().inEnglish();
        if (!pumpMessagesUntil ([&record] { return record.existsAsFile(); }))
            return juce::String ("nothing recorded");
        const auto text = record.loadFileAsString().trim();
        record.deleteFile();
        return text;
    };
    const struct
    {
        const char* what;
        std::function<juce::String()> descriptors;
    } cases[] = {
        { "run",
          [&] {
              return ProgramRunner::run ({ "/bin/sh", "-c", listing + "printf \"%s\" \"$fds\"" }, 30000).output.trim();
          } },
        { "launch",
          [&] {
              return recorded (ProgramRunner::launch ({ "/bin/sh", "-c", intoRecord }));
          } },
        { "the document viewer's opener",
          [&]
          {
              ScopedPath path (bin);
              return recorded (DocumentViewer::open (held));
          } },
    };
    for (auto& c : cases)
        EXPECT_EQ (c.descriptors(), "0 1 2") << c.what;
    ::close (heldFd);
}

namespace
{
/** The descriptors this process holds that told of the end of a process
    already reaped (the kernel shows its process as -1): each is let go with
    its program. Programs that earlier tests launched may end, and their
    descriptors go, at any time, so those of running programs are not
    counted. */
int descriptorsOfReapedPrograms()
{
    int count = 0;
    std::error_code error;
    for (auto& entry : std::filesystem::directory_iterator ("/proc/self/fd", error))
        if (std::filesystem::read_symlink (entry.path(), error).string() == "anon_inode:[pidfd]")
            count += juce::File ("/proc/self/fdinfo/" + juce::String (entry.path().filename().string()))
                         .loadFileAsString()
                         .contains ("\nPid:\t-1\n");
    return count;
}
} // namespace

// A launched program is reaped as soon as it ends, by the message loop,
// whichever thread launched it. One that ends after the message loop has gone
// is reaped at the next start of a program, and the descriptor that would
// have told of its end goes with the loop.
TEST (ProgramRunner, ALaunchedProgramIsReapedWhenItEndsWhereverLaunchedAndOnceTheLoopHasGone)
{
    ScratchFolder scratch;
    const auto record = scratch.file ("pid"), go = scratch.file ("go");
    const auto path = "'" + record.getFullPathName() + "'";
    // Writes its process id, then ends once go exists.
    const juce::StringArray program { "/bin/sh", "-c",
                                      "printf %s $$ > " + path + ".part && /bin/mv " + path + ".part " + path
                                          + " && while [ ! -e '" + go.getFullPathName() + "' ]; do sleep 0.01; done" };
    const auto launched = [&] (const std::function<Status()>& launch)
    {
        record.deleteFile();
        const auto started = launch();
        EXPECT_TRUE (started.wasOk()) << started.getMessage().inEnglish();
        return started.wasOk() && pumpMessagesUntil ([&] { return record.existsAsFile(); })
            ? record.loadFileAsString().getIntValue()
            : -1;
    };
    ASSERT_TRUE (go.create());
    auto fromAnotherThread = Status::fail (Messages::noProgramGiven());
    const int first = launched (
        [&]
        {
            std::thread ([&] { fromAnotherThread = ProgramRunner::launch (program); }).join();
            return fromAnotherThread;
        });
    ASSERT_GT (first, 0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return processState (first) == '\0'; })) << "state " << processState (first);

    ASSERT_TRUE (go.deleteFile());
    const int second = launched ([&] { return ProgramRunner::launch (program); });
    ASSERT_GT (second, 0);
    deliverPostedMessages(); // the loop watches it
    juce::MessageManager::deleteInstance();
    ASSERT_TRUE (go.create());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (processState (second) != 'Z' && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5)); // no loop runs: it waits to be reaped
    juce::MessageManager::getInstance();
    EXPECT_EQ (processState (second), 'Z');
    EXPECT_TRUE (ProgramRunner::launch ({ "/bin/true" }).wasOk());
    EXPECT_EQ (processState (second), '\0');
    EXPECT_TRUE (pumpMessagesUntil ([&] { return descriptorsOfReapedPrograms() == 0; }))
        << descriptorsOfReapedPrograms() << " held";
}
} // namespace cornavox::test
