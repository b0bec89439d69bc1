// note-sequence writes its MIDI file as render writes its output: a file it
// replaces keeps who may read it (its permission bits, its group, its access
// list), and a write that fails leaves it as it was.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace cornavox::test;

namespace
{
/** A file shared with one other user (1001) and closed to its group. */
constexpr const char* sharedWithOneUser = "u::rw-,u:1001:rw-,g::---,m::rw-,o::---";
} // namespace

TEST (NoteSequence, ItsFileKeepsWhoMayReadTheFileItReplaces)
{
    const auto group = anotherGroupOfTheUser();
    const auto gid = group.has_value() ? *group : ::getegid();
    const struct
    {
        const char* what;
        mode_t mode; // the group bits are the list's mask where there is one
        const char* list;
        bool refuseList; // the file system refuses to give a file a list
        juce::int64 sizeLimit; // the most bytes a file may hold, 0 for no limit
        mode_t modeAfter;
        const char* listAfter;
    } cases[] = {
        { "made private by the user", 0600, "", false, 0, 0600, "" },
        { "shared with another group of the user's", 0640, "", false, 0, 0640, "" },
        { "shared with one other user through an access list", 0660, sharedWithOneUser, false, 0, 0660,
          sharedWithOneUser },
        // Only the owner may then read it: the list's mask (rw-) is not what its group may do (---).
        { "shared through a list, which the file system refuses", 0660, sharedWithOneUser, true, 0, 0600, "" },
        { "shared through a list, on a disk that fills up", 0660, sharedWithOneUser, false, 1000, 0660,
          sharedWithOneUser },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome home;
        const auto file = home.folder().getChildFile ("sequence.mid");
        const auto path = file.getFullPathName().toStdString();
        ASSERT_TRUE (file.replaceWithText ("the previous sequence"));
        ASSERT_EQ (::chown (path.c_str(), static_cast<uid_t> (-1), gid), 0);
        ASSERT_EQ (::chmod (path.c_str(), c.mode), 0);
        if (*c.list != 0)
            ASSERT_TRUE (setAccessList (file, c.list));

        const juce::StringArray args { "note-sequence", "--seconds", "60", "--out", file.getFullPathName() };
        const auto refusals = home.folder().getChildFile ("refused.txt");
        juce::String output;
        int status = 0;
        if (c.refuseList)
            status = runOfflineWithEnvironment ({ "LD_PRELOAD=" CORNAVOX_REFUSED_MOVES, preloadingAsanOptions(),
                                                  "CORNAVOX_REFUSE_ACCESS_LIST=" + juce::String (EOPNOTSUPP),
                                                  "CORNAVOX_REFUSALS_LOG=" + refusals.getFullPathName() },
                                                args, output);
        else if (c.sizeLimit > 0)
            status = runOfflineWithFileSizeLimit (c.sizeLimit, args, output);
        else
            status = runOffline (args, output);

        if (c.sizeLimit > 0)
        {
            // As a user's shell sets the limit: the tool says why and keeps
            // what it wrote, no hidden file left behind.
            EXPECT_EQ (status, 1) << output;
            EXPECT_TRUE (
                output.contains ("note-sequence: cannot write \"" + file.getFullPathName() + "\": File too large"))
                << output;
            EXPECT_EQ (file.loadFileAsString(), "the previous sequence");
            const auto kept = home.folder().getChildFile ("sequence-unfinished.mid");
            EXPECT_TRUE (output.contains ("kept as \"" + kept.getFullPathName() + "\"")) << output;
            EXPECT_TRUE (kept.loadFileAsString().startsWith ("MThd"));
            EXPECT_EQ (home.folder().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
        }
        else
        {
            EXPECT_EQ (status, 0) << output;
            EXPECT_TRUE (file.loadFileAsString().startsWith ("MThd"));
        }
        if (c.refuseList)
            EXPECT_EQ (refusals.loadFileAsString(), "fsetxattr\n");

        struct stat info
        {
        };
        ASSERT_EQ (::lstat (path.c_str(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, c.modeAfter) << std::oct << (info.st_mode & 07777);
        EXPECT_EQ (info.st_gid, gid);
        EXPECT_EQ (accessListOf (file), c.listAfter);
    }
}
