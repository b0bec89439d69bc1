// A file of another user's that its access list lets this user write is
// written in place, since only root may give a file away: it keeps its
// owner, its group, its mode and its list, so its owner can still read it.
// Its old bytes are kept aside until the new ones are in: a write that fails
// midway puts them back, and when even that fails they are kept beside it.

#include "platform/SafeFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cornavox::test;

namespace
{
constexpr uid_t owner = 1000, writer = 1001;
constexpr const char* sharedWithTheWriter = "u::rw-,u:1001:rw-,g::---,m::rw-,o::---";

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
            EXPECT_EQ (scratch.file (c.keptAs).loadFileAsString(), before);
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
