// A file of another user's that its access list lets this user write is
// written in place, since only root may give a file away: it keeps its
// owner, its group, its mode and its list, so its owner can still read it.
// Its old bytes are kept beside it, open to its owner, until the new ones are
// in: a write that fails midway puts them back, when even that fails they stay
// there, and a write killed at any step leaves the owner their bytes.

#include "platform/SafeFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cornavox::test
{

namespace
{
constexpr uid_t owner = 1000, writer = 1001;
constexpr const char* sharedWithTheWriter = "u::rw-,u:1001:rw-,g::---,m::rw-,o::---";
/** The list of the copy of its bytes kept beside it: the writer's, naming its owner. */
constexpr const char* copyOpenToTheOwner = "u::rw-,u:1000:rw-,u:1001:rw-,g::---,m::rw-,o::---";

/** The most bytes a file may hold once the write in place begins; 0 for no limit. */
rlim_t limitInPlace = 0;

void limitFilesInPlace (const char* step)
{
    if (limitInPlace == 0 || std::strcmp (step, "in place") != 0)
        return;
    rlimit limit {};
    ::getrlimit (RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limitInPlace;
    ::setrlimit (RLIMIT_FSIZE, &limit);
}

/** The step a write is killed at, and how many times it takes that step by then. */
const char* killedAt = nullptr;
int killedAtCount = 0;

void killAtChosenStep (const char* step)
{
    limitFilesInPlace (step);
    if (killedAt != nullptr && std::strcmp (step, killedAt) == 0 && --killedAtCount == 0)
        ::raise (SIGKILL);
}

/** Writes bytes to file as user uid (and that group alone) in a child
    process, which the chosen step kills, as a crash or the system would;
    how the child ended, as waitpid says, or -1 when it did not in time. */
int writeInAChild (uid_t uid, const juce::File& file, const juce::String& bytes)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        std::signal (SIGXFSZ, SIG_IGN);
        if (::setgroups (0, nullptr) != 0 || ::setgid (uid) != 0 || ::setuid (uid) != 0)
            ::_exit (3);
        SafeFileWriter::beforeStep = killAtChosenStep;
        const auto result = SafeFileWriter::write (file, bytes.toRawUTF8(), bytes.getNumBytesAsUTF8());
        ::_exit (result.wasOk() ? 0 : 1);
    }
    if (child < 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    int status = 0;
    while (::waitpid (child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return status;
}

/** The bytes of file as user uid reads them; empty when they may not. */
juce::String readAsUser (uid_t uid, const juce::File& file)
{
    const FilesAsUser as (uid);
    juce::FileInputStream in (file);
    return as.acting && in.openedOk() ? in.readEntireStreamAsString() : juce::String();
}

/** While it lives, writes past the file size limit fail with EFBIG instead
    of raising SIGXFSZ, and the limit, lowered meanwhile, comes back. */
class FileSizeLimitGuard
{
public:
    FileSizeLimitGuard()
    {
        ::getrlimit (RLIMIT_FSIZE, &before);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimitGuard()
    {
        ::setrlimit (RLIMIT_FSIZE, &before);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit before {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST (SafeFileWriter, AnotherUsersFileIsWrittenInPlaceAndAFailedWriteKeepsItsBytes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's";

    const juce::String before = "what the owner wrote", after = juce::String::repeatedString ("n", 64);
    const struct
    {
        const char* what;
        rlim_t limit;
        bool written;
        const char* keptAs; // where the old bytes are kept, nullptr when nowhere
    } cases[] = {
        { "written whole", 0, true, nullptr },
        { "a disk that fills up midway: the old bytes are put back", 32, false, nullptr },
        { "one where even the old bytes no longer fit: they are kept beside it", 8, false, "shared-previous.txt" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder scratch;
        // A folder both users may write, in the test's home, which the writer may pass through.
        ASSERT_EQ (::chmod (scratch.folder().getParentDirectory().getFullPathName().toRawUTF8(), 0711), 0);
        ASSERT_EQ (::chmod (scratch.folder().getFullPathName().toRawUTF8(), 0777), 0);
        const auto file = scratch.file ("shared.txt");
        const auto path = file.getFullPathName().toStdString();
        ASSERT_TRUE (file.replaceWithText (before));
        ASSERT_EQ (::chown (path.c_str(), owner, owner), 0);
        ASSERT_TRUE (setAccessList (file, sharedWithTheWriter));
        struct stat old
        {
        };
        ASSERT_EQ (::stat (path.c_str(), &old), 0);

        auto result = Status::ok();
        {
            const FileSizeLimitGuard limitComesBack;
            limitInPlace = c.limit;
            SafeFileWriter::beforeStep = limitFilesInPlace;
            const FilesAsUser as (writer);
            ASSERT_TRUE (as.acting);
            result = SafeFileWriter::write (file, after.toRawUTF8(), after.getNumBytesAsUTF8());
            SafeFileWriter::beforeStep = nullptr;
        }

        EXPECT_EQ (result.wasOk(), c.written) << result.getMessage().inEnglish();
        struct stat now
        {
        };
        ASSERT_EQ (::stat (path.c_str(), &now), 0);
        EXPECT_EQ (now.st_ino, old.st_ino) << "written in place";
        EXPECT_EQ (now.st_uid, owner);
        EXPECT_EQ (now.st_gid, static_cast<gid_t> (owner));
        EXPECT_EQ (now.st_mode & 07777, 0660u) << std::oct << (now.st_mode & 07777);
        EXPECT_EQ (accessListOf (file), sharedWithTheWriter);
        if (c.keptAs == nullptr)
            EXPECT_EQ (file.loadFileAsString(), c.written ? after : before);
        else
        {
            EXPECT_EQ (readAsUser (owner, scratch.file (c.keptAs)), before);
            EXPECT_EQ (accessListOf (scratch.file (c.keptAs)), juce::String (copyOpenToTheOwner));
            EXPECT_TRUE (result.getMessage().inEnglish().contains (c.keptAs)) << result.getMessage().inEnglish();
        }

        // Nothing else of the write stays behind.
        juce::StringArray names;
        for (const auto& entry : scratch.folder().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (entry.getFileName());
        names.sort (false);
        EXPECT_EQ (names.joinIntoString (" "), c.keptAs == nullptr ? "shared.txt" : "shared-previous.txt shared.txt");
    }
}

TEST (SafeFileWriter, AWriteInPlaceKilledAtAnyStepLeavesItsOwnerTheirBytes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's, or run as one";

    const juce::String before = "what the owner wrote", shorter = "new",
                       longer = juce::String::repeatedString ("n", 64);
    const struct
    {
        const char* step;
        int count; // killed the count-th time the write takes that step
        rlim_t limit; // the most bytes a file may hold once the write in place begins, 0 for no limit
        const char* holds; // what the file then holds: "old", "new" or "neither"
        bool copy; // whether the copy of its old bytes stands beside it
    } cases[] = {
        { "temporary", 1, 0, "old", false }, // the new bytes' temporary file made
        { "temporary", 2, 0, "old", false }, // the old bytes' copy made, under a temporary name
        { "rename", 1, 0, "old", false }, // the copy about to take a name of its own
        { "in place", 1, 0, "old", true },
        { "truncate", 1, 0, "neither", true }, // the shorter new bytes over the start of the old
        { "remove", 1, 0, "new", true },
        { "remove", 2, 0, "new", false },
        // The new bytes do not fit, and the old ones, put back, are about to be cut to their length.
        { "truncate", 1, 32, "neither", true },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.step) + " " + juce::String (c.count) + " limit " + juce::String (c.limit));
        ScratchFolder scratch;
        ASSERT_EQ (::chmod (scratch.folder().getParentDirectory().getFullPathName().toRawUTF8(), 0711), 0);
        ASSERT_EQ (::chmod (scratch.folder().getFullPathName().toRawUTF8(), 0777), 0);
        const auto file = scratch.file ("shared.txt");
        ASSERT_TRUE (file.replaceWithText (before));
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), owner, owner), 0);
        ASSERT_TRUE (setAccessList (file, sharedWithTheWriter));

        const auto after = c.limit > 0 ? longer : shorter;
        killedAt = c.step;
        killedAtCount = c.count;
        limitInPlace = c.limit;
        const int status = writeInAChild (writer, file, after);
        killedAt = nullptr;
        limitInPlace = 0;
        if (!WIFSIGNALED (status) || WTERMSIG (status) != SIGKILL)
        {
            ADD_FAILURE() << "the write ended otherwise: " << status;
            continue;
        }

        // Once what it left is an hour old, the owner's next save of the file removes its temporary files.
        const timespec twoHoursAgo[2] = { { ::time (nullptr) - 7200, 0 }, { ::time (nullptr) - 7200, 0 } };
        for (const auto& entry : scratch.folder().findChildFiles (juce::File::findFiles, false, "*"))
            ASSERT_EQ (::utimensat (AT_FDCWD, entry.getFullPathName().toRawUTF8(), twoHoursAgo, AT_SYMLINK_NOFOLLOW),
                       0);
        {
            const FilesAsUser as (owner);
            ASSERT_TRUE (as.acting);
            SafeFileWriter::removeStaleTemporaries (file);
        }

        const auto holds = readAsUser (owner, file);
        EXPECT_STREQ (holds == before ? "old" : holds == after ? "new" : "neither", c.holds) << holds;
        // Whatever else stands beside it is the copy of its old bytes, which its owner may read.
        juce::StringArray names;
        for (const auto& entry : scratch.folder().findChildFiles (juce::File::findFiles, false, "*"))
            if (entry != file)
            {
                names.add (entry.getFileName());
                EXPECT_EQ (readAsUser (owner, entry), before) << entry.getFileName();
            }
        EXPECT_EQ (names.joinIntoString (" "), juce::String (c.copy ? "shared-previous.txt" : ""));
    }
}
} // namespace cornavox::test
