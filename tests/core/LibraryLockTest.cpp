#include "platform/LibraryLock.h"
#include "SoundFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace cornavox::test
{

namespace
{
using Outcome = LibraryLock::Outcome;

/** Another process that holds folder as a Cornavox window does, until it is killed. */
class OtherHolder
{
public:
    explicit OtherHolder (const juce::File& folder)
    {
        int ready[2];
        if (::pipe (ready) != 0)
            return;
        const auto path = folder.getFullPathName().toStdString();
        pid = ::fork();
        if (pid == 0)
        {
            // Only calls that are safe between fork and exec in a threaded process.
            const int descriptor = ::open (path.c_str(), O_RDONLY | O_DIRECTORY);
            const char held = descriptor >= 0 && ::flock (descriptor, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            [[maybe_unused]] auto written = ::write (ready[1], &held, 1);
            for (;;)
                ::pause();
        }
        ::close (ready[1]);
        pollfd answer { ready[0], POLLIN, 0 };
        char held = 'n';
        if (pid > 0 && ::poll (&answer, 1, 30000) == 1 && ::read (ready[0], &held, 1) == 1)
            holding = held == 'y';
        ::close (ready[0]);
    }

    ~OtherHolder() { kill(); }

    bool isHolding() const { return holding; }

    /** Ends it as a crash or the system would, with no chance to let go. */
    void kill()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
        pid = -1;
    }

private:
    pid_t pid = -1;
    bool holding = false;
};
} // namespace

TEST (LibraryLock, OneHolderAtATimeAndAKilledOneLeavesNothingBehind)
{
    ScratchFolder scratch;
    const auto library = scratch.file ("Cornavox/Library");

    // A missing folder is made for it.
    {
        LibraryLock first (library);
        EXPECT_EQ (first.getOutcome(), Outcome::held);
        EXPECT_TRUE (library.isDirectory());

        // Another holder, also by a link to the folder, finds it held.
        ASSERT_TRUE (library.createSymbolicLink (scratch.file ("link"), false));
        EXPECT_EQ (LibraryLock (library).getOutcome(), Outcome::heldElsewhere);
        EXPECT_EQ (LibraryLock (scratch.file ("link")).getOutcome(), Outcome::heldElsewhere);
        EXPECT_TRUE (LibraryLock (library).getProblem().isEmpty());
    }

    // Let go with its holder.
    EXPECT_EQ (LibraryLock (library).getOutcome(), Outcome::held);

    // Held by another process, then free once that process is killed.
    OtherHolder other (library);
    ASSERT_TRUE (other.isHolding());
    EXPECT_EQ (LibraryLock (library).getOutcome(), Outcome::heldElsewhere);
    other.kill();
    EXPECT_EQ (LibraryLock (library).getOutcome(), Outcome::held);
}

TEST (LibraryLock, WhatIsNoFolderIsUnavailableAndNeverWaitedOn)
{
    ScratchFolder scratch;
    ASSERT_TRUE (scratch.file ("file").replaceWithText ("not a folder"));
    ASSERT_EQ (::mkfifo (scratch.file ("pipe").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (scratch.file ("nowhere").createSymbolicLink (scratch.file ("gone"), false));
    ASSERT_TRUE (scratch.file ("loop").createSymbolicLink (scratch.file ("loop"), false));

    // The folder, or one above it that cannot be made, and what is in its place.
    const std::pair<const char*, const char*> cases[] = {
        { "file", "file is a regular file, not a folder" },
        { "pipe", "pipe is a named pipe, not a folder" },
        { "gone", "gone is a symbolic link to nothing" },
        { "loop", "loop: too many symbolic links (a loop, or a chain longer than the system follows)" },
        { "file/Library", "file is a regular file, not a folder" },
        { "gone/Cornavox/Library", "gone is a symbolic link to nothing" },
        { "loop/Library", "loop: too many symbolic links (a loop, or a chain longer than the system follows)" },
    };
    for (auto& [name, reason] : cases)
    {
        SCOPED_TRACE (name);
        LibraryLock lock (scratch.file (name));
        EXPECT_EQ (lock.getOutcome(), Outcome::unavailable);
        EXPECT_EQ (lock.getProblem().inEnglish(),
                   scratch.file (name).getFullPathName() + " cannot be made: " + scratch.folder().getFullPathName()
                       + "/" + reason);
    }
    EXPECT_EQ (scratch.file ("file").loadFileAsString(), "not a folder");
    EXPECT_FALSE (scratch.file ("nowhere").exists());
}

// Windows started together on a first run make the library's folders at the
// same moment: a folder that another one made first (the library itself or
// any folder above it) is held all the same, by exactly one of them.
TEST (LibraryLock, FoldersMadeTogetherAreHeldByOne)
{
    ScratchFolder scratch;
    constexpr int rounds = 50, starters = 8;
    for (int round = 0; round < rounds; ++round)
    {
        const auto library = scratch.file ("home" + juce::String (round) + "/Cornavox/Library");
        std::vector<std::unique_ptr<LibraryLock>> locks (starters);
        std::atomic<int> waiting { starters };
        std::vector<std::thread> threads;
        for (auto& lock : locks)
            threads.emplace_back (
                [&]
                {
                    // All of them at once, as far as the machine lets them.
                    --waiting;
                    while (waiting.load() > 0)
                        std::this_thread::yield();
                    lock = std::make_unique<LibraryLock> (library);
                });
        for (auto& thread : threads)
            thread.join();

        int held = 0;
        for (auto& lock : locks)
        {
            held += lock->getOutcome() == Outcome::held ? 1 : 0;
            ASSERT_NE (lock->getOutcome(), Outcome::unavailable) << "round " << round << ": " << lock->getProblem();
        }
        ASSERT_EQ (held, 1) << "round " << round;
    }
}

// What the writers of the library's own files may write: a file of a held
// folder while that folder stands at its path, and any file outside the held
// folders (one the user chose). Once the folder held has left its path, or
// the path leads elsewhere, its files take no write for the rest of the run,
// and one warning says so.
TEST (LibraryLock, AHeldFolderGoneFromItsPathTakesNoWriteAgain)
{
    struct Case
    {
        const char* name;
        bool throughALink; ///< the library's path is a link to the folder
        std::function<void (const juce::File& held, const juce::File& scratch)> takeAway;
    };
    const auto path = [] (const juce::File& file) { return file.getFullPathName().toStdString(); };
    const Case cases[] = {
        { "moved aside and back", false,
          [&] (const juce::File& held, const juce::File& scratch)
          {
              const auto aside = scratch.getChildFile ("moved");
              ASSERT_EQ (std::rename (path (held).c_str(), path (aside).c_str()), 0);
              EXPECT_FALSE (LibraryLock::mayWrite (held.getChildFile ("vorn_config.xml")));
              ASSERT_EQ (std::rename (path (aside).c_str(), path (held).c_str()), 0);
          } },
        { "removed", false,
          [] (const juce::File& held, const juce::File&) { ASSERT_TRUE (held.deleteRecursively()); } },
        { "its link led elsewhere", true,
          [&] (const juce::File& held, const juce::File& scratch)
          {
              ASSERT_TRUE (scratch.getChildFile ("elsewhere").createDirectory().wasOk());
              ASSERT_EQ (::unlink (path (held).c_str()), 0);
              ASSERT_TRUE (scratch.getChildFile ("elsewhere").createSymbolicLink (held, false));
          } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchFolder scratch;
        const auto held = scratch.file ("Library");
        if (c.throughALink)
            ASSERT_TRUE (scratch.file ("real").createDirectory().wasOk()
                         && scratch.file ("real").createSymbolicLink (held, false));
        const auto inside = held.getChildFile ("local/vorn_prefs.xml"), chosen = scratch.file ("chosen.CSV");
        RecordedAlerts alerts;
        LibraryLock lock (held);
        ASSERT_EQ (lock.getOutcome(), Outcome::held);
        EXPECT_TRUE (LibraryLock::mayWrite (inside));
        EXPECT_TRUE (LibraryLock::mayWrite (chosen));

        c.takeAway (held, scratch.folder());
        EXPECT_FALSE (LibraryLock::mayWrite (inside));
        EXPECT_FALSE (LibraryLock::mayWrite (held.getChildFile ("vorn_config.xml")));
        EXPECT_TRUE (LibraryLock::mayWrite (chosen));
        EXPECT_EQ (alerts.warnings.joinIntoString ("\n---\n"),
                   "Library folder moved: The library folder was moved or removed while Cornavox was running; the "
                   "instruments, settings and devices of this window are not saved, so that nothing is written into "
                   "a folder put in its place. To use the library folder that is there now, close this window and "
                   "start Cornavox again.\n"
                       + held.getFullPathName());
    }
}
} // namespace cornavox::test
