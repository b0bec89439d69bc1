// Outside programs run under one deadline: their output is captured, and one
// that hangs (or leaves a child holding its output open) is killed with
// everything it started, so the caller is never held past the deadline.

#include <gtest/gtest.h>

#include "platform/ProgramRunner.h"
#include "support/TestSupport.h"

#include <chrono>

using cornavox::test::ScratchFolder;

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
