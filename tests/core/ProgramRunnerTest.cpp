// Outside programs run under one deadline: their output is captured, and one
// that hangs (or leaves a child holding its output open) is killed with
// everything it started, so the caller is never held past the deadline.

#include <gtest/gtest.h>

#include "platform/ProgramRunner.h"
#include "support/OpenerFixtures.h"
#include "support/TestSupport.h"

#include <chrono>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

using namespace cornavox::test;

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
            EXPECT_TRUE (outcome.problem.contains ("was stopped")) << outcome.problem;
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
        EXPECT_TRUE (outcome.problem.contains (reason)) << outcome.problem;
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

    auto recorded = [&record] (const juce::Result& started)
    {
        if (started.failed())
            return "not started: " + started.getErrorMessage();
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
