// What every test stands on: its homes and scratch folders go with it, whatever
// names the test left in them, and a file of /proc reads as nothing once the
// process it describes has gone, even while it is being read.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cornavox::test
{

namespace
{
bool isGone (const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat (path.c_str(), &info) != 0 && errno == ENOENT;
}

bool makeSupportFile (const std::string& path)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 && ::close (fd) == 0;
}

/** Names that are not UTF-8 in folder and in a folder below it, a link to
    outside (whose target must stay), and a folder no one may read or enter. */
void holdOddNames (const std::string& folder, const juce::File& outside)
{
    const auto nested = folder + "/d\xff";
    const auto locked = folder + "/locked\xe0";
    ASSERT_TRUE (makeSupportFile (folder + "/a\xe0"));
    ASSERT_EQ (::mkdir (nested.c_str(), 0755), 0);
    ASSERT_EQ (::mkdir ((nested + "/n\xfe").c_str(), 0755), 0);
    ASSERT_TRUE (makeSupportFile (nested + "/n\xfe/\x80x"));
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), (nested + "/l\xe9").c_str()), 0);
    ASSERT_EQ (::mkdir (locked.c_str(), 0755), 0);
    ASSERT_TRUE (makeSupportFile (locked + "/f\xc0"));
    ASSERT_EQ (::chmod (locked.c_str(), 0), 0);
}
} // namespace

TEST (TestSupport, HomesAndScratchFoldersHoldingNamesThatAreNotTextAreRemoved)
{
    ScratchFolder outside;
    ASSERT_TRUE (outside.file ("kept").replaceWithText ("kept"));
    std::string homePath, scratchPath;
    {
        TemporaryHome home;
        homePath = home.folder().getFullPathName().toStdString();
        ASSERT_NO_FATAL_FAILURE (holdOddNames (homePath, outside.folder()));
        {
            ScratchFolder scratch;
            scratchPath = scratch.folder().getFullPathName().toStdString();
            ASSERT_EQ (scratchPath.rfind (homePath, 0), 0u);
            ASSERT_NO_FATAL_FAILURE (holdOddNames (scratchPath, outside.folder()));
        }
        EXPECT_TRUE (isGone (scratchPath));
    }
    EXPECT_TRUE (isGone (homePath));
    EXPECT_EQ (outside.file ("kept").loadFileAsString(), "kept");
}

TEST (TestSupport, AProcFileReadsAsNothingOnceItsProcessHasGone)
{
    const std::string ownCommandLine = readProcFile ("/proc/self/cmdline");
    EXPECT_NE (ownCommandLine.find ('\0'), std::string::npos);

    // A file that opens and then fails to read, as one whose process ends
    // meanwhile does (ESRCH); the memory at address 0 is never mapped (EIO).
    EXPECT_EQ (readProcFile ("/proc/self/mem"), "");

    const pid_t child = ::fork();
    if (child == 0)
    {
        ::pause();
        ::_exit (0);
    }
    ASSERT_GT (child, 0);
    const auto stat = "/proc/" + std::to_string (child) + "/stat";
    EXPECT_EQ (readProcFile (stat).rfind (std::to_string (child) + " (", 0), 0u);
    ::kill (child, SIGKILL);
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_EQ (readProcFile (stat), "");
}
} // namespace cornavox::test
