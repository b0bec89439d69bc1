// A window's own folder lies where only its user may enter, goes with its
// object, and is made again when it is no longer as it was made; the folders
// of windows that were killed do not pile up, and no folder in use, or of
// another kind, is taken for one of them, nor a file the user put there.

#include "platform/PrivateFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace cornavox::test
{

namespace
{
/** Whether folder stands (never through a link) as a folder of the user's that no one else may enter. */
bool isOwnClosedFolder (const juce::File& folder)
{
    struct stat info
    {
    };
    return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}
} // namespace

TEST (PrivateFolder, LiesInTheUsersRuntimeFolderWhenItIsTheirsAloneElseInTheTemporaryFolder)
{
    ScratchFolder scratch;
    const auto temporary = scratch.file ("tmp"), runtime = scratch.file ("run");
    const EnvironmentValue noHome ("CORNAVOX_HOME", std::nullopt);
    const EnvironmentValue temporaryFolder ("TMPDIR", temporary.getFullPathName().toStdString());

    const struct
    {
        const char* what;
        std::optional<std::string> value; // XDG_RUNTIME_DIR
        mode_t mode; // of the folder at run, 0 for none
        bool anotherUsers;
        bool used;
    } cases[] = {
        { "not set", std::nullopt, 0, false, false },
        { "the user's, closed to others", runtime.getFullPathName().toStdString(), 0700, false, true },
        { "open to others", runtime.getFullPathName().toStdString(), 0755, false, false },
        { "another user's", runtime.getFullPathName().toStdString(), 0700, true, false },
        { "a link to the user's folder", scratch.file ("link").getFullPathName().toStdString(), 0700, false, false },
        { "relative", "run", 0700, false, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.anotherUsers && ::geteuid() != 0)
            continue; // only root may make a folder another user's
        removeTree (runtime.getFullPathName().toStdString());
        ::unlink (scratch.file ("link").getFullPathName().toRawUTF8());
        if (c.mode != 0)
        {
            ASSERT_EQ (::mkdir (runtime.getFullPathName().toRawUTF8(), c.mode), 0);
            ASSERT_EQ (::chmod (runtime.getFullPathName().toRawUTF8(), c.mode), 0);
            ASSERT_TRUE (runtime.createSymbolicLink (scratch.file ("link"), false));
        }
        if (c.anotherUsers)
            ASSERT_EQ (::chown (runtime.getFullPathName().toRawUTF8(), 1001, 1001), 0);
        const WorkingDirectory inScratch (scratch.folder().getFullPathName().toStdString());
        const EnvironmentValue runtimeFolder ("XDG_RUNTIME_DIR", c.value);

        PrivateFolder own ("test", "tempo.MID");
        juce::File folder;
        ASSERT_TRUE (own.use (folder).wasOk());
        EXPECT_EQ (folder.getParentDirectory().getFullPathName(), (c.used ? runtime : temporary).getFullPathName());
        EXPECT_TRUE (folder.getFileName().startsWith ("test-"));
        EXPECT_TRUE (isOwnClosedFolder (folder));
    }
}

TEST (PrivateFolder, GoesWithItsObjectAndWithWhatAKilledWindowLeft)
{
    ScratchFolder scratch;
    const EnvironmentValue home ("CORNAVOX_HOME", scratch.folder().getFullPathName().toStdString());
    const auto parent = scratch.file ("tmp");
    ASSERT_TRUE (parent.createDirectory());

    // Left by a killed window: the user's, in no one's hands, with a file and a temporary file.
    const auto killed = parent.getChildFile ("test-5f3a09c1");
    ASSERT_EQ (::mkdir (killed.getFullPathName().toRawUTF8(), 0700), 0);
    ASSERT_TRUE (killed.getChildFile ("tempo.MID").replaceWithText ("left"));
    ASSERT_TRUE (killed.getChildFile (".tempo.MID.77e0.tmp").replaceWithText ("left"));
    // Not such: a folder of another prefix, a folder open to others, a link to a folder of the user's.
    const auto otherPrefix = parent.getChildFile ("other-5f3a09c1");
    const auto open = parent.getChildFile ("test-open");
    const auto link = parent.getChildFile ("test-link");
    const auto linked = scratch.file ("linked");
    for (auto [folder, mode] :
         { std::pair { otherPrefix, 0700 }, std::pair { open, 0755 }, std::pair { linked, 0700 } })
    {
        ASSERT_EQ (::mkdir (folder.getFullPathName().toRawUTF8(), static_cast<mode_t> (mode)), 0);
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), static_cast<mode_t> (mode)), 0);
        ASSERT_TRUE (folder.getChildFile ("kept").replaceWithText ("kept"));
    }
    ASSERT_TRUE (linked.createSymbolicLink (link, false));

    juce::File first, second;
    {
        PrivateFolder window ("test", "tempo.MID");
        ASSERT_TRUE (window.use (first).wasOk());
        EXPECT_FALSE (killed.exists());
        for (const auto& kept : { otherPrefix, open, linked })
            EXPECT_TRUE (kept.getChildFile ("kept").existsAsFile()) << kept.getFileName();
        EXPECT_TRUE (link.isSymbolicLink());

        // Another window's, in use: kept while this one lives; then the same folder is used again.
        PrivateFolder other ("test", "tempo.MID");
        ASSERT_TRUE (other.use (second).wasOk());
        EXPECT_NE (second.getFullPathName(), first.getFullPathName());
        EXPECT_TRUE (isOwnClosedFolder (first));
        juce::File again;
        ASSERT_TRUE (window.use (again).wasOk());
        EXPECT_EQ (again.getFullPathName(), first.getFullPathName());

        // Opened to others, it is no longer this window's alone: another is made, and that one left.
        ASSERT_TRUE (first.getChildFile ("tempo.MID").replaceWithText ("recorded"));
        ASSERT_EQ (::chmod (first.getFullPathName().toRawUTF8(), 0755), 0);
        ASSERT_TRUE (window.use (again).wasOk());
        EXPECT_NE (again.getFullPathName(), first.getFullPathName());
        EXPECT_TRUE (isOwnClosedFolder (again));
        EXPECT_EQ (first.getChildFile ("tempo.MID").loadFileAsString(), "recorded");
        EXPECT_TRUE (isOwnClosedFolder (second)) << "the other window's, in use";
        first = again;
        ASSERT_TRUE (first.getChildFile ("tempo.MID").replaceWithText ("recorded"));
    }
    // Gone with their objects, and the files in them.
    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (second.exists());
}

// Folders of the user's own beside the windows' own, whose names only start
// like theirs, and what the user put in a folder a window left: the sweep of
// the left-overs removes only what a window made, the folder named exactly as
// one is made and, in it, the file written there and its temporary files.
TEST (PrivateFolder, ItsSweepRemovesOnlyWhatAWindowMade)
{
    ScratchFolder scratch;
    const EnvironmentValue home ("CORNAVOX_HOME", scratch.folder().getFullPathName().toStdString());
    const auto parent = scratch.file ("tmp");
    ASSERT_TRUE (parent.createDirectory());
    const auto makeFolder = [] (const juce::File& folder, std::initializer_list<const char*> files)
    {
        ASSERT_EQ (::mkdir (folder.getFullPathName().toRawUTF8(), 0700), 0) << folder.getFileName();
        for (auto* name : files)
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("the user's")) << name;
    };

    const struct
    {
        const char* name;
        bool left; // by a killed window: named as one is made
    } folders[] = {
        { "cornavox-practice-notes", false },
        { "cornavox-practice-0abc", false }, // a leading zero
        { "cornavox-practice-5F3A09C1", false }, // upper case
        { "cornavox-practice-", false },
        { "cornavox-practice-5f3a09c1.old", false },
        { "cornavox-practice-8000000000000000", false }, // past the largest number drawn
        { "cornavox-practice-10000000000000000", false }, // 17 digits
        { "cornavox-practice-5f3a09c1", true },
        { "cornavox-practice-0", true },
        { "cornavox-practice-7fffffffffffffff", true },
    };
    for (auto& f : folders)
    {
        const auto folder = parent.getChildFile (f.name);
        makeFolder (folder, { "top.txt", "tempo.MID", ".tempo.MID.77e0.tmp" });
        makeFolder (folder.getChildFile ("sub"), { "inner.txt" });
    }
    // Left by a killed window with nothing but its recording and a temporary file.
    const auto killed = parent.getChildFile ("cornavox-practice-1d2e3f");
    makeFolder (killed, { "tempo.MID", ".tempo.MID.a1.tmp" });
    // Named as the recording or its temporary file, but a folder and a link: the user's.
    const auto odd = parent.getChildFile ("cornavox-practice-2f");
    makeFolder (odd, {});
    makeFolder (odd.getChildFile ("tempo.MID"), {});
    ASSERT_TRUE (scratch.file ("linked").replaceWithText ("the user's"));
    ASSERT_TRUE (scratch.file ("linked").createSymbolicLink (odd.getChildFile (".tempo.MID.b2.tmp"), false));

    juce::File own;
    {
        PrivateFolder window ("cornavox-practice", "tempo.MID");
        ASSERT_TRUE (window.use (own).wasOk());
        EXPECT_FALSE (killed.exists());
        for (auto& f : folders)
        {
            SCOPED_TRACE (f.name);
            const auto folder = parent.getChildFile (f.name);
            EXPECT_TRUE (isOwnClosedFolder (folder));
            for (auto* kept : { "top.txt", "sub/inner.txt" })
                EXPECT_EQ (folder.getChildFile (kept).loadFileAsString(), juce::String ("the user's")) << kept;
            for (auto* written : { "tempo.MID", ".tempo.MID.77e0.tmp" })
                EXPECT_EQ (folder.getChildFile (written).existsAsFile(), !f.left) << written;
        }
        EXPECT_TRUE (odd.getChildFile ("tempo.MID").isDirectory());
        EXPECT_TRUE (odd.getChildFile (".tempo.MID.b2.tmp").isSymbolicLink());

        // A file the user put in the window's own folder stays, with the folder.
        ASSERT_TRUE (own.getChildFile ("tempo.MID").replaceWithText ("recorded"));
        ASSERT_TRUE (own.getChildFile ("top.txt").replaceWithText ("the user's"));
    }
    EXPECT_FALSE (own.getChildFile ("tempo.MID").exists());
    EXPECT_EQ (own.getChildFile ("top.txt").loadFileAsString(), juce::String ("the user's"));
}
} // namespace cornavox::test
