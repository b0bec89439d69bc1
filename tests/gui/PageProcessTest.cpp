// The page process of the what's-new page: the application started again by
// the framework, which forks the window to start it. Of what it inherits it
// keeps only the two pipes its command line names.

#include "SmokeHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace cornavox::test;

namespace
{
/** What descriptor fd of process pid stands for ("pipe:[1234]", a path), as
    the system's bytes; empty when it has no such descriptor. */
std::string targetOf (pid_t pid, const std::string& fd)
{
    char target[4096];
    const auto path = "/proc/" + std::to_string (pid) + "/fd/" + fd;
    const auto length = ::readlink (path.c_str(), target, sizeof (target));
    return length > 0 ? std::string (target, static_cast<size_t> (length)) : std::string();
}

/** What every descriptor of process pid stands for. */
std::vector<std::string> targetsOf (pid_t pid)
{
    std::vector<std::string> targets;
    if (auto* folder = ::opendir (("/proc/" + std::to_string (pid) + "/fd").c_str()))
    {
        while (auto* entry = ::readdir (folder))
            if (entry->d_name[0] != '.')
                targets.push_back (targetOf (pid, entry->d_name));
        ::closedir (folder);
    }
    return targets;
}

bool holds (const std::vector<std::string>& targets, const std::string& target)
{
    return std::find (targets.begin(), targets.end(), target) != targets.end();
}

std::string listed (const std::vector<std::string>& targets)
{
    std::string text;
    for (auto& target : targets)
        text += target + "\n";
    return text;
}

/** Reads count bytes from fd within timeoutMilliseconds; false when they do not all come. */
bool readWithin (int fd, void* destination, size_t count, int timeoutMilliseconds)
{
    auto* bytes = static_cast<char*> (destination);
    size_t got = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    while (got < count && juce::Time::getMillisecondCounter() < deadline)
    {
        pollfd waiting { fd, POLLIN, 0 };
        if (::poll (&waiting, 1, 100) <= 0)
            continue;
        const auto n = ::read (fd, bytes + got, count - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t> (n);
    }
    return got == count;
}
} // namespace

TEST (PageProcess, KeepsOnlyThePipesItIsGivenOfWhatItInherits)
{
    VirtualDisplay display;
    ASSERT_TRUE (display.isRunning());
    ScratchFolder scratch;

    // The window's ends of the two pipes stay here; the page's ends, and a
    // file held open as the window holds its display connection, are
    // inherited by the page process.
    int commands[2], answers[2];
    ASSERT_EQ (::pipe (commands), 0);
    ASSERT_EQ (::pipe (answers), 0);
    ASSERT_EQ (::fcntl (commands[1], F_SETFD, FD_CLOEXEC), 0);
    ASSERT_EQ (::fcntl (answers[0], F_SETFD, FD_CLOEXEC), 0);
    const auto held = scratch.file ("held by the window");
    const int heldFd = ::open (held.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE (heldFd, 3);

    juce::StringPairArray environment;
    environment.set ("DISPLAY", display.getName());
    // WebKit keeps caches and settings there.
    for (auto* variable : { "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
        environment.set (variable, scratch.file (variable).getFullPathName());
    ChildProgram page (
        { { CORNAVOX_APP, "--juce-gtkwebkitfork-child", juce::String (commands[0]), juce::String (answers[1]) },
          environment,
          scratch.file ("out.txt"),
          scratch.file ("err.txt") });
    const auto commandPipe = targetOf (::getpid(), std::to_string (commands[0])),
               answerPipe = targetOf (::getpid(), std::to_string (answers[1]));
    ::close (commands[0]);
    ::close (answers[1]);
    ::close (heldFd);
    ASSERT_TRUE (page.isStarted());

    // Once its page is up it answers with the window id of the page: a few
    // seconds after its start, up to half a minute under the race detector
    // on a loaded machine. A process that ends sooner ends the wait.
    unsigned long windowId = 0;
    const bool answered = readWithin (answers[0], &windowId, sizeof (windowId), 300000);
    const auto targets = targetsOf (page.getPid());
    ::close (commands[1]);
    ::close (answers[0]);
    ASSERT_TRUE (answered) << scratch.file ("err.txt").loadFileAsString();
    EXPECT_NE (windowId, 0u);

    EXPECT_FALSE (holds (targets, held.getFullPathName().toStdString())) << listed (targets);
    EXPECT_TRUE (holds (targets, commandPipe)) << commandPipe << " in\n" << listed (targets);
    EXPECT_TRUE (holds (targets, answerPipe)) << answerPipe << " in\n" << listed (targets);
}

TEST (PageProcess, RefusesACommandLineWithoutItsTwoPipes)
{
    ScratchFolder scratch;
    const juce::StringArray cases[] = { {}, { "5" }, { "5", "x6" }, { "2", "5" }, { "5", "99999999999" } };
    for (auto& pipes : cases)
    {
        SCOPED_TRACE (pipes.joinIntoString (" "));
        juce::StringArray arguments { CORNAVOX_APP, "--juce-gtkwebkitfork-child" };
        arguments.addArray (pipes);
        ChildProgram page ({ arguments, {}, scratch.file ("out.txt"), scratch.file ("err.txt") });
        EXPECT_EQ (page.waitForExit (60000), std::optional<int> (2));
        EXPECT_TRUE (scratch.file ("err.txt").loadFileAsString().contains ("two pipes"))
            << scratch.file ("err.txt").loadFileAsString();
    }
}
