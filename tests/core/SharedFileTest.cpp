// A file of another user's that its access list lets this user write is
// written in place, since only root may give a file away: it keeps its
// owner, its group, its mode and its list, so its owner can still read it.
// Its old bytes are kept beside it, open to its owner, until the new ones are
// in: a write that fails midway puts them back, when even that fails they stay
// there, and a write killed at any step leaves the owner their bytes. A name
// swapped for another file between the write's look and its open (the file,
// its temporary file, the copy of its bytes, a named pipe) is never written
// through: the write goes into the very file it looked at, or is refused.
// What a save renames over or writes into is what its first look found, and
// a temporary file that will replace another user's file is open to its
// writer alone until it is in place. A stale temporary file is removed only
// by its own user's saves.

#include "platform/SafeFileWriter.h"
#include "platform/StreamedFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "BuildPaths.h"

namespace cornavox::test
{

namespace
{
constexpr uid_t owner = 1000, writer = 1001, thirdUser = 1002;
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

/** Makes what stands at path user uid's (that group's too), a link itself and not what it leads to. */
bool giveLinkTo (const juce::File& file, uid_t uid)
{
    return ::lchown (file.getFullPathName().toRawUTF8(), uid, uid) == 0;
}

/** Exchanges the names first and second as user uid on a thread of its own,
    again and again while it lives; swaps counts the exchanges made. */
class NameExchanger
{
public:
    NameExchanger (uid_t uid, const juce::File& first, const juce::File& second)
        : thread (
            [this, uid, a = first.getFullPathName().toStdString(), b = second.getFullPathName().toStdString()]
            {
                const FilesAsUser as (uid);
                while (!stop.load())
                    if (::renameat2 (AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
                        ++swaps;
            })
    {
    }
    ~NameExchanger()
    {
        stop.store (true);
        thread.join();
    }

    std::atomic<int> swaps { 0 };

private:
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** Writes bytes to file, the owner's and shared with the writer through its list; whether it could. */
bool makeShared (const juce::File& file, const juce::String& bytes)
{
    return file.replaceWithText (bytes) && ::chown (file.getFullPathName().toRawUTF8(), owner, owner) == 0
        && setAccessList (file, sharedWithTheWriter);
}

/** The name exchanged with the decoy's at the step chosen (the count-th time
    the write takes it), and whether they were. */
std::function<juce::File()> nameSwapped;
juce::File decoyName;
const char* swappedAt = nullptr;
int swappedAtCount = 0;
bool namesSwapped = false;

void swapNames()
{
    const auto name = nameSwapped();
    namesSwapped = ::renameat2 (AT_FDCWD, name.getFullPathName().toRawUTF8(), AT_FDCWD,
                                decoyName.getFullPathName().toRawUTF8(), RENAME_EXCHANGE)
        == 0;
}

void swapNamesAtChosenStep (const char* step)
{
    limitFilesInPlace (step);
    if (swappedAt != nullptr && std::strcmp (step, swappedAt) == 0 && --swappedAtCount == 0)
        swapNames();
}

/** A guard that swaps the names and lets the write go on. */
bool swapWhenAsked (const juce::File&)
{
    swapNames();
    return true;
}

/** The bytes of the file open as fd, from its start. */
std::string bytesHeldAs (int fd)
{
    std::string bytes (4096, '\0');
    const auto n = ::pread (fd, bytes.data(), bytes.size(), 0);
    bytes.resize (n > 0 ? static_cast<size_t> (n) : 0);
    return bytes;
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

/** Another user (uid) who puts a decoy at the name a save uses, on a thread
    of their own: by exchanging the two names, or, where nothing stands at
    the name, by moving the decoy there (and, racing, back out again). Asked
    to, they put it there once and then let it be (swapOnce), or again and
    again as fast as they can until told to settle, which takes the decoy
    off the name again. The thread spins between orders, so that a race
    begins the moment it is asked for. */
class DecoyPutter
{
public:
    enum class Way
    {
        exchange,
        moveInAndOut
    };

    DecoyPutter (uid_t uid, const juce::File& name, const juce::File& decoyName, ino_t decoyInode, Way way)
        : at (name.getFullPathName().toStdString())
        , aside (decoyName.getFullPathName().toStdString())
        , decoy (decoyInode)
        , how (way)
        , thread ([this, uid] { run (uid); })
    {
    }

    ~DecoyPutter()
    {
        order.store (quit);
        thread.join();
    }

    /** Puts the decoy at the name once, and returns once it is there. */
    void swapOnce()
    {
        give (once);
        waitUntilIdle();
    }

    /** Puts the decoy at the name and takes it off again and again, until settle(). */
    void startRacing() { give (race); }

    /** Stops racing and takes the decoy off the name; how many times it was put there since the last settle. */
    int settle()
    {
        give (takeOff);
        waitUntilIdle();
        return swaps.exchange (0);
    }

    std::atomic<int> swaps { 0 };

private:
    enum Order
    {
        idle,
        once,
        race,
        takeOff,
        quit
    };

    void give (Order what) { order.store (what); }

    void waitUntilIdle() const
    {
        while (order.load() != idle)
            std::this_thread::yield();
    }

    bool decoyStandsAtTheName() const
    {
        struct stat info
        {
        };
        return ::lstat (at.c_str(), &info) == 0 && info.st_ino == decoy;
    }

    /** Puts the decoy at the name (in, or exchanged), or takes it off (out); whether it moved. */
    bool move (bool in) const
    {
        if (how == Way::exchange)
            return ::renameat2 (AT_FDCWD, at.c_str(), AT_FDCWD, aside.c_str(), RENAME_EXCHANGE) == 0;
        return in ? ::renameat2 (AT_FDCWD, aside.c_str(), AT_FDCWD, at.c_str(), RENAME_NOREPLACE) == 0
                  : ::renameat2 (AT_FDCWD, at.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0;
    }

    void run (uid_t uid)
    {
        const FilesAsUser as (uid);
        for (;;)
        {
            const auto now = order.load();
            if (now == quit)
                return;
            if (now == once)
            {
                swaps += move (true) ? 1 : 0;
                order.store (idle);
            }
            else if (now == race)
            {
                if (move (true))
                {
                    ++swaps;
                    if (how == Way::moveInAndOut)
                        move (false);
                }
            }
            else if (now == takeOff)
            {
                if (decoyStandsAtTheName())
                    move (false);
                order.store (idle);
            }
            else
                std::this_thread::yield();
        }
    }

    const std::string at, aside;
    const ino_t decoy;
    const Way how;
    std::atomic<int> order { idle };
    std::thread thread;
};

/** The putter a save's first step after its first look sets going
    (beforeStep), and whether it puts the decoy there once (and waits) or
    races; started says whether this save has set it going yet. */
DecoyPutter* putter = nullptr;
bool putOnce = false, putterStarted = false;

void startPutterAfterTheFirstLook (const char* step)
{
    if (putter == nullptr || putterStarted || std::strcmp (step, "temporary") != 0)
        return;
    putterStarted = true;
    if (putOnce)
        putter->swapOnce();
    else
        putter->startRacing();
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
        ASSERT_TRUE (openToOtherUsers (scratch, 0777));
        const auto file = scratch.file ("shared.txt");
        const auto path = file.getFullPathName().toStdString();
        ASSERT_TRUE (makeShared (file, before));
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
        ASSERT_TRUE (openToOtherUsers (scratch, 0777));
        const auto file = scratch.file ("shared.txt");
        ASSERT_TRUE (makeShared (file, before));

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

        // Once what it left is an hour old, the writer's next save of the file removes its temporary files
        // (the owner's would leave them: they are the writer's).
        const timespec twoHoursAgo[2] = { { ::time (nullptr) - 7200, 0 }, { ::time (nullptr) - 7200, 0 } };
        for (const auto& entry : scratch.folder().findChildFiles (juce::File::findFiles, false, "*"))
            ASSERT_EQ (::utimensat (AT_FDCWD, entry.getFullPathName().toRawUTF8(), twoHoursAgo, AT_SYMLINK_NOFOLLOW),
                       0);
        {
            const FilesAsUser as (writer);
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

TEST (SafeFileWriter, AWriteInPlaceWritesOnlyIntoTheFilesItLookedAt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's";

    const juce::String before = "what the owner wrote", decoy = "what no one saved",
                       after = juce::String::repeatedString ("n", 64);
    const struct
    {
        const char* what;
        const char* step; // swapped the count-th time the write takes it; nullptr: once the file was looked at
        int count;
        rlim_t limit; // the most bytes a file may hold once the write in place begins, 0 for no limit
        const char* swapped; // the name swapped for the decoy's; nullptr: the new bytes' temporary file
        const char* says;
    } cases[] = {
        { "the file", nullptr, 0, 0, "shared.txt", "changed while it was being saved" },
        // Just before the copy of its old bytes takes its name, the new ones are about to be copied over it.
        { "the temporary file of the new bytes", "rename", 1, 0, nullptr, "changed while it was being saved" },
        // The new bytes do not fit, and the old ones are about to be put back.
        { "the copy of its old bytes", "in place", 1, 32, "shared-previous.txt", "File too large" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder scratch;
        ASSERT_TRUE (openToOtherUsers (scratch, 0777));
        const auto file = scratch.file ("shared.txt");
        decoyName = scratch.file ("decoy.txt");
        // The decoy is another file of the owner's that the writer may write.
        ASSERT_TRUE (makeShared (file, before));
        ASSERT_TRUE (makeShared (decoyName, decoy));
        // Held open, each is followed whatever name it takes.
        const int original = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        const int other = ::open (decoyName.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE (original, 0);
        ASSERT_GE (other, 0);

        nameSwapped = [&scratch, &c, &after]
        {
            if (c.swapped != nullptr)
                return scratch.file (c.swapped);
            for (const auto& entry : scratch.folder().findChildFiles (juce::File::findFiles, false, ".shared.txt.*"))
                if (entry.loadFileAsString() == after)
                    return entry;
            return juce::File();
        };
        swappedAt = c.step;
        swappedAtCount = c.count;
        limitInPlace = c.limit;
        namesSwapped = false;
        auto result = Status::ok();
        {
            const FileSizeLimitGuard limitComesBack;
            SafeFileWriter::beforeStep = swapNamesAtChosenStep;
            const FilesAsUser as (writer);
            ASSERT_TRUE (as.acting);
            result = SafeFileWriter::write (file, after.toRawUTF8(), after.getNumBytesAsUTF8(),
                                            c.step == nullptr ? swapWhenAsked : nullptr);
            SafeFileWriter::beforeStep = nullptr;
        }
        swappedAt = nullptr;
        limitInPlace = 0;

        EXPECT_TRUE (namesSwapped);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getMessage().inEnglish().contains (c.says)) << result.getMessage().inEnglish();
        // The file holds its own bytes, the decoy its own, whatever names they have now.
        EXPECT_EQ (bytesHeldAs (original), before.toStdString());
        EXPECT_EQ (bytesHeldAs (other), decoy.toStdString());
        ::close (original);
        ::close (other);
    }
}

TEST (SafeFileWriter, AStreamIsWrittenOnlyIntoThePipeItLookedAt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's, or act as one";

    // The owner keeps exchanging the names of their named pipe and of another file of theirs while the writer
    // saves into the pipe, again and again, until that many saves have had the names exchanged while they ran:
    // each save either goes into the pipe or is refused.
    constexpr int savesWithSwaps = 300;
    const std::string saved = "what the writer saved.", kept = "what was there before.";
    const struct
    {
        const char* what;
        bool link; // the owner's symbolic link to the writer's own file, in the owner's own folder
    } cases[] = {
        { "a file of the owner's that the writer may write, in a sticky folder", false },
        { "a link of the owner's to a file of the writer's, in the owner's folder", true },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder scratch;
        ASSERT_TRUE (openToOtherUsers (scratch, 0711));
        const auto folder = scratch.file ("folder");
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (giveToUser (folder, c.link ? owner : 0, c.link ? 0755 : 01777));
        const auto pipe = folder.getChildFile ("song.mid"), swapped = folder.getChildFile ("other");
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_TRUE (giveToUser (pipe, owner, 0666));
        const auto writersOwn = scratch.file ("precious.mid");
        const auto target = c.link ? writersOwn : swapped;
        ASSERT_TRUE (target.replaceWithText (kept));
        ASSERT_TRUE (giveToUser (target, c.link ? writer : owner, 0666));
        if (c.link)
        {
            ASSERT_EQ (::symlink (writersOwn.getFullPathName().toRawUTF8(), swapped.getFullPathName().toRawUTF8()), 0);
            ASSERT_EQ (::lchown (swapped.getFullPathName().toRawUTF8(), owner, owner), 0);
        }
        // Held open for reading, the pipe has a reader for every save and keeps what they write; the other file
        // is followed whatever name it takes.
        const int reader = ::open (pipe.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const int other = ::open (target.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE (reader, 0);
        ASSERT_GE (other, 0);

        int saves = 0, interleaved = 0, written = 0;
        std::string got;
        {
            NameExchanger exchanger (owner, pipe, swapped);
            const FilesAsUser as (writer);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (2);
            while (as.acting && interleaved < savesWithSwaps && std::chrono::steady_clock::now() < deadline)
            {
                const auto swapsBefore = exchanger.swaps.load();
                StreamedFileWriter output (pipe);
                Message error;
                if (auto stream = output.open (error))
                {
                    stream->write (saved.data(), saved.size());
                    stream.reset();
                    written += output.commit().wasOk() ? 1 : 0;
                }
                ++saves;
                interleaved += exchanger.swaps.load() != swapsBefore ? 1 : 0;
                // Emptied after each save, the pipe never fills.
                char buffer[4096];
                for (ssize_t n = 0; (n = ::read (reader, buffer, sizeof buffer)) > 0;)
                    got.append (buffer, static_cast<size_t> (n));
            }
        }

        ::close (reader);
        const auto otherHolds = bytesHeldAs (other);
        ::close (other);

        EXPECT_EQ (interleaved, savesWithSwaps) << "of " << saves << " saves";
        // Every save that said it wrote wrote into the pipe, and none wrote into the other file.
        EXPECT_EQ (got.size(), static_cast<size_t> (written) * saved.size())
            << written << " of " << saves << " saves said they wrote, " << got.size() / saved.size()
            << " into the pipe";
        EXPECT_EQ (otherHolds, kept);
        const std::string swappedWith = c.link ? "link" : "file";
        ::testing::Test::RecordProperty (swappedWith + " saves", saves);
        ::testing::Test::RecordProperty (swappedWith + " said written", written);
        ::testing::Test::RecordProperty (swappedWith + " into the pipe", static_cast<int> (got.size() / saved.size()));
    }
}

TEST (SafeFileWriter, WhatASaveRenamesOverIsWhatItLastLookedAt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's, or act as one";

    // The owner keeps exchanging the name of the writer's file with that of something of their own, in a folder
    // both may write, while the writer saves the file again and again: whatever of the owner's stands at the name
    // when a save puts its file in place is left there, never renamed over nor written into.
    constexpr int savesWithSwaps = 200;
    const juce::String saved = "what the writer saved", theirs = "what the owner keeps";
    const struct
    {
        const char* what;
        mode_t kind;
    } decoys[] = {
        { "a file of the owner's that the writer may not write", S_IFREG },
        { "a symbolic link of the owner's", S_IFLNK },
        { "a named pipe of the owner's", S_IFIFO },
        { "a folder of the owner's", S_IFDIR },
    };
    for (auto& d : decoys)
    {
        SCOPED_TRACE (d.what);
        ScratchFolder scratch;
        ASSERT_TRUE (openToOtherUsers (scratch, 0777));
        const auto file = scratch.file ("song.mid"), decoy = scratch.file ("other");
        ASSERT_TRUE (file.replaceWithText ("what the writer had"));
        ASSERT_TRUE (giveToUser (file, writer, 0644));
        const auto decoyPath = decoy.getFullPathName().toStdString();
        if (d.kind == S_IFREG)
            ASSERT_TRUE (decoy.replaceWithText (theirs) && giveToUser (decoy, owner, 0644));
        else if (d.kind == S_IFLNK)
            ASSERT_TRUE (::symlink ("elsewhere", decoyPath.c_str()) == 0 && giveLinkTo (decoy, owner));
        else if (d.kind == S_IFIFO)
            ASSERT_TRUE (::mkfifo (decoyPath.c_str(), 0644) == 0 && giveToUser (decoy, owner, 0644));
        else
            ASSERT_TRUE (decoy.createDirectory() && giveToUser (decoy, owner, 0755));
        struct stat before
        {
        };
        ASSERT_EQ (::lstat (decoyPath.c_str(), &before), 0);
        // Held open, a file of theirs is followed whatever name it takes.
        const int held = d.kind == S_IFREG ? ::open (decoyPath.c_str(), O_RDONLY | O_CLOEXEC) : -1;

        int saves = 0, interleaved = 0, written = 0;
        {
            NameExchanger exchanger (owner, file, decoy);
            const FilesAsUser as (writer);
            ASSERT_TRUE (as.acting);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (2);
            while (interleaved < savesWithSwaps && std::chrono::steady_clock::now() < deadline)
            {
                const auto swapsBefore = exchanger.swaps.load();
                written += SafeFileWriter::write (file, saved.toRawUTF8(), saved.getNumBytesAsUTF8()).wasOk() ? 1 : 0;
                ++saves;
                interleaved += exchanger.swaps.load() != swapsBefore ? 1 : 0;
            }
        }

        EXPECT_EQ (interleaved, savesWithSwaps) << "of " << saves << " saves";
        // What the owner had stands at one of the two names, as it was.
        int standing = 0;
        for (const auto& name : { file, decoy })
        {
            struct stat now
            {
            };
            if (::lstat (name.getFullPathName().toRawUTF8(), &now) == 0 && now.st_dev == before.st_dev
                && now.st_ino == before.st_ino)
            {
                ++standing;
                EXPECT_EQ (now.st_mode, before.st_mode) << std::oct << now.st_mode;
                EXPECT_EQ (now.st_uid, owner);
            }
        }
        juce::StringArray names;
        for (const auto& entry : scratch.folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (entry.getFileName());
        EXPECT_EQ (standing, 1) << names.joinIntoString (" ");
        if (held >= 0)
        {
            EXPECT_EQ (bytesHeldAs (held), theirs.toStdString());
            ::close (held);
        }
        ::testing::Test::RecordProperty (std::string (d.what) + ": saves", saves);
        ::testing::Test::RecordProperty (std::string (d.what) + ": written", written);
    }
}

TEST (StreamedFileWriter, ATemporaryFileIsOpenToItsWriterAloneUntilItIsInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's, or act as one";

    // A file of the owner's that its list lets the writer and a third user write, and that the writer's save
    // must not write into: the save fails, keeping what it wrote beside the file. While the writer saves it again
    // and again, the third user keeps opening every temporary file of it for writing, and writes into each one
    // they open: they never open the one kept, which holds what the writer wrote alone.
    constexpr int savesWatched = 20;
    constexpr const char* sharedWithBoth = "u::rw-,u:1001:rw-,u:1002:rw-,g::---,m::rw-,o::---";
    const std::string saved = "what the writer saved", intruded = "what the third user wrote";
    const struct
    {
        const char* what;
        mode_t folderMode;
        bool linked;
    } cases[] = {
        { "in a sticky folder", 01777, false },
        { "with another name", 0777, true },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder scratch;
        ASSERT_TRUE (openToOtherUsers (scratch, c.folderMode));
        const auto file = scratch.file ("shared.mid");
        ASSERT_TRUE (file.replaceWithText ("what the owner wrote")
                     && ::chown (file.getFullPathName().toRawUTF8(), owner, owner) == 0
                     && setAccessList (file, sharedWithBoth));
        if (c.linked)
            ASSERT_EQ (
                ::link (file.getFullPathName().toRawUTF8(), scratch.file ("other name").getFullPathName().toRawUTF8()),
                0);

        std::mutex openedLock;
        std::set<ino_t> opened;
        std::atomic<int> seen { 0 };
        std::atomic<bool> stop { false };
        std::thread third (
            [&, folder = scratch.folder().getFullPathName().toStdString()]
            {
                const FilesAsUser as (thirdUser);
                while (!stop.load())
                {
                    DIR* listing = ::opendir (folder.c_str());
                    if (listing == nullptr)
                        continue;
                    while (const auto* entry = ::readdir (listing))
                    {
                        const std::string name = entry->d_name;
                        if (name.rfind (".shared.mid.", 0) != 0)
                            continue;
                        ++seen;
                        const int fd = ::open ((folder + "/" + name).c_str(),
                                               O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                        if (fd < 0)
                            continue;
                        struct stat info
                        {
                        };
                        ::fstat (fd, &info);
                        [[maybe_unused]] const auto n = ::write (fd, intruded.data(), intruded.size());
                        ::close (fd);
                        const std::lock_guard<std::mutex> hold (openedLock);
                        opened.insert (info.st_ino);
                    }
                    ::closedir (listing);
                }
            });

        int saves = 0, watched = 0, openedKept = 0, heldOthers = 0;
        {
            const FilesAsUser as (writer);
            ASSERT_TRUE (as.acting);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (2);
            while (watched < savesWatched && std::chrono::steady_clock::now() < deadline)
            {
                const auto seenBefore = seen.load();
                StreamedFileWriter output (file);
                Message error;
                auto stream = output.open (error);
                ASSERT_NE (stream, nullptr) << error.inEnglish();
                stream->write (saved.data(), saved.size());
                stream.reset();
                EXPECT_TRUE (output.commit().failed());
                ++saves;
                watched += seen.load() != seenBefore ? 1 : 0;

                const auto kept = output.getKeptFile();
                struct stat info
                {
                };
                ASSERT_EQ (::lstat (kept.getFullPathName().toRawUTF8(), &info), 0) << kept.getFullPathName();
                EXPECT_EQ (info.st_mode & 07777, 0600u) << std::oct << (info.st_mode & 07777);
                {
                    const std::lock_guard<std::mutex> hold (openedLock);
                    openedKept += opened.count (info.st_ino) != 0 ? 1 : 0;
                    heldOthers += static_cast<int> (opened.size());
                    opened.clear();
                }
                EXPECT_TRUE (kept.loadFileAsString().toStdString() == saved) << "it holds more";
                kept.deleteFile();
            }
        }
        stop.store (true);
        third.join();

        EXPECT_EQ (watched, savesWatched) << "of " << saves << " saves";
        EXPECT_EQ (openedKept, 0) << "of " << saves << " saves";
        EXPECT_EQ (readAsUser (owner, file), "what the owner wrote");
        ::testing::Test::RecordProperty (std::string (c.what) + ": saves", saves);
        ::testing::Test::RecordProperty (std::string (c.what) + ": kept copies the third user opened", openedKept);
        ::testing::Test::RecordProperty (std::string (c.what) + ": temporary files the third user opened", heldOthers);
    }
}

TEST (SafeFileWriter, ASaveWritesOnlyIntoTheFileItsFirstLookFound)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's, or act as one";

    // While the writer saves, another user puts at the name a file of a third user's that the writer may write,
    // once the save has looked at the name: once (the save waiting meanwhile) or again and again as fast as they
    // can. Whether the file at the name is to be replaced, written in place or made, and whether the save is
    // written whole or as a stream, none is ever written into the decoy: each save goes into what it first found
    // at the name, or fails saying that the name changed.
    constexpr int savesRaced = 120;
    constexpr uid_t anotherUser = owner;
    const juce::String decoyBytes = "the third user's own";
    const struct
    {
        const char* what;
        bool group; // the decoy lets the writer write through its group (0664), else through its list (0644)
    } decoys[] = {
        { "a file of the third user's that the writer's group may write (0664)", true },
        { "a file of the third user's whose list lets the writer write (0644)", false },
    };
    enum class Stands
    {
        nothing, // a new file is made
        writersOwn, // replaced, its name exchanged
        sharedWithTheWriter // another user's that its list lets the writer write: written in place
    };
    const struct
    {
        const char* what;
        Stands stands;
    } targets[] = {
        { "where nothing stood", Stands::nothing },
        { "over the writer's own file", Stands::writersOwn },
        { "into another user's file shared with the writer", Stands::sharedWithTheWriter },
    };
    for (auto& d : decoys)
        for (auto& t : targets)
            for (const bool streamed : { false, true })
            {
                SCOPED_TRACE (juce::String (t.what) + (streamed ? ", streamed, " : ", whole, ") + d.what);
                ScratchFolder scratch;
                ASSERT_TRUE (openToOtherUsers (scratch, 0777));
                const auto file = scratch.file ("song.mid"), decoyName = scratch.file ("other.mid");
                const auto path = file.getFullPathName().toStdString();
                ASSERT_TRUE (
                    decoyName.replaceWithText (decoyBytes)
                    && ::chown (decoyName.getFullPathName().toRawUTF8(), thirdUser, d.group ? writer : thirdUser) == 0
                    && ::chmod (decoyName.getFullPathName().toRawUTF8(), d.group ? 0664 : 0644) == 0);
                if (!d.group)
                    ASSERT_TRUE (setAccessList (decoyName, "u::rw-,u:1001:rw-,g::r--,m::rw-,o::r--"));
                if (t.stands == Stands::writersOwn)
                    ASSERT_TRUE (file.replaceWithText ("what the writer had") && giveToUser (file, writer, 0644));
                else if (t.stands == Stands::sharedWithTheWriter)
                    ASSERT_TRUE (makeShared (file, "what the owner had"));
                const auto decoyInode = statusOf (decoyName).st_ino;
                // Held open, the decoy is followed whatever name it takes.
                const int heldDecoy = ::open (decoyName.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
                ASSERT_GE (heldDecoy, 0);

                DecoyPutter putting (anotherUser, file, decoyName, decoyInode,
                                     t.stands == Stands::nothing ? DecoyPutter::Way::moveInAndOut
                                                                 : DecoyPutter::Way::exchange);
                int saves = 0, raced = 0, written = 0, refused = 0, intoTheDecoy = 0;
                int racing = 0, intoTheDecoyRacing = 0; // of the saves raced as fast as the other user can
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (3);
                while (raced < savesRaced && std::chrono::steady_clock::now() < deadline)
                {
                    const std::string bytes = "save " + std::to_string (saves);
                    putOnce = saves % 2 == 0;
                    auto result = Status::ok();
                    {
                        const FilesAsUser as (writer);
                        ASSERT_TRUE (as.acting);
                        if (streamed)
                        {
                            StreamedFileWriter output (file);
                            Message error;
                            auto stream = output.open (error);
                            ASSERT_NE (stream, nullptr) << error.inEnglish();
                            if (putOnce)
                                putting.swapOnce();
                            else
                                putting.startRacing();
                            stream->write (bytes.data(), bytes.size());
                            stream.reset();
                            // Racing, the name has changed at least once before the output is put in place.
                            while (!putOnce && putting.swaps.load() == 0 && std::chrono::steady_clock::now() < deadline)
                                std::this_thread::yield();
                            result = output.commit();
                            if (output.getKeptFile() != juce::File())
                                output.getKeptFile().deleteFile();
                        }
                        else
                        {
                            putter = &putting;
                            putterStarted = false;
                            SafeFileWriter::beforeStep = startPutterAfterTheFirstLook;
                            result = SafeFileWriter::write (file, bytes.data(), bytes.size());
                            SafeFileWriter::beforeStep = nullptr;
                            putter = nullptr;
                        }
                    }
                    const int swaps = putting.settle();
                    ++saves;
                    raced += swaps > 0 ? 1 : 0;
                    racing += swaps > 0 && !putOnce ? 1 : 0;

                    if (bytesHeldAs (heldDecoy) != decoyBytes.toStdString())
                    {
                        ++intoTheDecoy;
                        intoTheDecoyRacing += putOnce ? 0 : 1;
                        ASSERT_EQ (::ftruncate (heldDecoy, 0), 0);
                        ASSERT_EQ (::pwrite (heldDecoy, decoyBytes.toRawUTF8(), decoyBytes.getNumBytesAsUTF8(), 0),
                                   static_cast<ssize_t> (decoyBytes.getNumBytesAsUTF8()));
                    }
                    // The decoy off the name again, the name holds what was saved, where the save says it saved.
                    const auto atTheName = statusOf (file);
                    if (result.wasOk())
                    {
                        ++written;
                        EXPECT_NE (atTheName.st_ino, decoyInode);
                        EXPECT_EQ (file.loadFileAsString().toStdString(), bytes);
                    }
                    else
                    {
                        ++refused;
                        EXPECT_TRUE (result.getMessage().inEnglish().contains ("changed while it was being saved"))
                            << result.getMessage().inEnglish();
                        if (t.stands == Stands::nothing)
                            EXPECT_EQ (atTheName.st_ino, 0u) << "made all the same";
                    }
                    // Where nothing is to stand, nothing stands at the next save's start.
                    if (t.stands == Stands::nothing)
                        ::unlink (path.c_str());
                }

                const auto decoyNow = statusOf (decoyName);
                ::close (heldDecoy);
                EXPECT_EQ (raced, savesRaced) << "of " << saves << " saves";
                EXPECT_EQ (intoTheDecoy, 0)
                    << "of " << saves << " saves (" << raced << " raced), " << written << " said they saved";
                EXPECT_EQ (decoyNow.st_ino, decoyInode) << "the decoy left its name";
                EXPECT_EQ (decoyNow.st_uid, thirdUser);
                ::testing::Test::RecordProperty (
                    std::string (t.what) + (streamed ? ", streamed, " : ", whole, ") + d.what
                        + ": saves, raced, written, refused, into the decoy; raced as fast as can be, into the decoy",
                    std::to_string (saves) + ", " + std::to_string (raced) + ", " + std::to_string (written) + ", "
                        + std::to_string (refused) + ", " + std::to_string (intoTheDecoy) + "; "
                        + std::to_string (racing) + ", " + std::to_string (intoTheDecoyRacing));
            }
}

TEST (SafeFileWriter, AStaleTemporaryFileIsRemovedOnlyByItsOwnUsersSave)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's, or act as one";

    // Two temporary files of the writer's file left two hours ago, one the writer's and one a third user's: the
    // writer's save removes its own and leaves the other, even in the writer's own sticky folder, where the
    // writer could remove it.
    const struct
    {
        const char* what;
        mode_t folderMode;
    } folders[] = {
        { "in the writer's own sticky folder", 01777 },
        { "in a folder all may write", 0777 },
    };
    for (auto& f : folders)
        for (const bool streamed : { false, true })
        {
            SCOPED_TRACE (juce::String (f.what) + (streamed ? ", streamed" : ", whole"));
            ScratchFolder scratch;
            ASSERT_TRUE (openToOtherUsers (scratch, f.folderMode));
            ASSERT_TRUE (giveToUser (scratch.folder(), writer, f.folderMode));
            const auto file = scratch.file ("x.mid");
            const auto theirs = leaveBehind (scratch.file (".x.mid.0123abcd.tmp"), true);
            const auto own = leaveBehind (scratch.file (".x.mid.0badc0de.tmp"), true);
            ASSERT_TRUE (giveToUser (theirs, thirdUser, 0600) && giveToUser (own, writer, 0600));

            auto result = Status::ok();
            {
                const FilesAsUser as (writer);
                ASSERT_TRUE (as.acting);
                if (streamed)
                {
                    StreamedFileWriter output (file);
                    Message error;
                    auto stream = output.open (error);
                    ASSERT_NE (stream, nullptr) << error.inEnglish();
                    stream->write ("saved", 5);
                    stream.reset();
                    result = output.commit();
                }
                else
                    result = SafeFileWriter::write (file, "saved", 5);
            }
            EXPECT_TRUE (result.wasOk()) << result.getMessage().inEnglish();
            EXPECT_EQ (file.loadFileAsString(), "saved");
            EXPECT_FALSE (own.exists());
            EXPECT_EQ (theirs.loadFileAsString(), "partial");
            EXPECT_EQ (statusOf (theirs).st_uid, thirdUser);
        }
}

TEST (StreamedFileWriter, ARenderGoesOnlyIntoTheFileItsFirstLookFound)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's, or run as one";

    // The writer renders over their own file, in a folder all may write, and another user exchanges its name
    // with a file of a third user's that the writer may write once the render's temporary file stands, on a
    // file system that exchanges names and on one that cannot (where a plain rename follows a look): the
    // render never goes into that file, and says that the name changed.
    constexpr int racedRuns = 3;
    const std::string previous = "the previous take", decoyBytes = "the third user's own";
    const struct
    {
        const char* what;
        bool exchangeRefused;
        bool group; // the decoy lets the writer write through its group (0664), else through its list (0644)
    } cases[] = {
        { "names exchanged, a group file", false, true },
        { "names exchanged, a file shared through its list", false, false },
        { "a plain rename, a group file", true, true },
        { "a plain rename, a file shared through its list", true, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome home;
        ASSERT_EQ (::chmod (home.folder().getFullPathName().toRawUTF8(), 0711), 0);
        const auto library = home.folder().getChildFile ("library");
        juce::String output;
        ASSERT_EQ (runOffline ({ "make-test-library", library.getFullPathName() }, output), 0) << output;
        const auto folder = home.folder().getChildFile ("shared");
        ASSERT_TRUE (folder.createDirectory() && giveToUser (folder, 0, 0777));
        const auto take = folder.getChildFile ("take.wav"), decoyName = folder.getChildFile ("other.wav");
        const auto refusals = folder.getChildFile ("refused.txt");
        juce::StringArray environment;
        if (c.exchangeRefused)
            environment = { "LD_PRELOAD=" CORNAVOX_REFUSED_MOVES, preloadingAsanOptions(),
                            "CORNAVOX_REFUSE_RENAME_FLAGS=" + juce::String (EINVAL),
                            "CORNAVOX_REFUSALS_LOG=" + refusals.getFullPathName() };
        const juce::StringArray render { "render", "--library", library.getFullPathName(), "--seconds",
                                         "5",      "--out",     take.getFullPathName() };

        // Unraced, the render replaces the writer's file.
        ASSERT_TRUE (take.replaceWithText (previous) && giveToUser (take, writer, 0644));
        ASSERT_EQ (runOfflineAsUser (writer, render, output, 0, environment), 0) << output;
        EXPECT_TRUE (take.loadFileAsString().startsWith ("RIFF"));
        if (c.exchangeRefused)
            EXPECT_TRUE (refusals.loadFileAsString().contains ("renameat2"));

        int runs = 0, raced = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (5);
        while (raced < racedRuns && std::chrono::steady_clock::now() < deadline)
        {
            ASSERT_TRUE (take.replaceWithText (previous) && giveToUser (take, writer, 0644));
            ASSERT_TRUE (decoyName.replaceWithText (decoyBytes)
                         && ::chown (decoyName.getFullPathName().toRawUTF8(), thirdUser, c.group ? writer : thirdUser)
                             == 0
                         && ::chmod (decoyName.getFullPathName().toRawUTF8(), c.group ? 0664 : 0644) == 0);
            if (!c.group)
                ASSERT_TRUE (setAccessList (decoyName, "u::rw-,u:1001:rw-,g::r--,m::rw-,o::r--"));
            const int heldDecoy = ::open (decoyName.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
            const int heldPrevious = ::open (take.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE (heldDecoy, 0);
            ASSERT_GE (heldPrevious, 0);

            // The exchange is made while the render's temporary file stands: it still stands after it.
            std::atomic<bool> stop { false }, inTime { false };
            std::thread other (
                [&, path = folder.getFullPathName().toStdString()]
                {
                    const FilesAsUser as (owner);
                    auto temporaryStands = [&path]
                    {
                        bool found = false;
                        if (DIR* listing = ::opendir (path.c_str()))
                        {
                            while (const auto* entry = ::readdir (listing))
                                found = found || std::string (entry->d_name).rfind (".take.wav.", 0) == 0;
                            ::closedir (listing);
                        }
                        return found;
                    };
                    while (!stop.load() && !temporaryStands())
                        std::this_thread::yield();
                    inTime = !stop.load()
                        && ::renameat2 (AT_FDCWD, take.getFullPathName().toRawUTF8(), AT_FDCWD,
                                        decoyName.getFullPathName().toRawUTF8(), RENAME_EXCHANGE)
                            == 0
                        && temporaryStands();
                });
            const auto status = runOfflineAsUser (writer, render, output, 0, environment);
            stop = true;
            other.join();
            ++runs;

            // Whenever the names were exchanged, neither file was written into.
            EXPECT_EQ (bytesHeldAs (heldDecoy), decoyBytes) << output;
            EXPECT_EQ (bytesHeldAs (heldPrevious), previous) << output;
            ::close (heldDecoy);
            ::close (heldPrevious);
            if (inTime)
            {
                ++raced;
                EXPECT_EQ (status, 1) << output;
                EXPECT_TRUE (output.contains ("changed while it was being saved")) << output;
            }
            for (const auto& kept : folder.findChildFiles (juce::File::findFiles, false, "*-unfinished*"))
                kept.deleteFile();
            decoyName.deleteFile();
        }
        EXPECT_EQ (raced, racedRuns) << "of " << runs << " runs";
        ::testing::Test::RecordProperty (std::string (c.what) + ": runs, raced",
                                         std::to_string (runs) + ", " + std::to_string (raced));
    }
}
} // namespace cornavox::test
