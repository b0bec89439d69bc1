// note-sequence writes its MIDI file as render writes its output: a file it
// replaces keeps who may read it (its owner, its permission bits, its group,
// its access list), and a write that fails leaves it as it was. Another
// user's file is never taken: one it may not write, or one in a sticky
// folder, or with other names, or that it may write but not read, is left as
// it was.

#include "support/TestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "BuildPaths.h"

namespace cornavox::test
{

namespace
{
/** A file shared with one other user (1001) and closed to its group. */
constexpr const char* sharedWithOneUser = "u::rw-,u:1001:rw-,g::---,m::rw-,o::---";
constexpr uid_t sharingUser = 1001;
/** The owner of a file the test's user did not make. */
constexpr uid_t anotherOwner = 1000;
constexpr uid_t testUser = static_cast<uid_t> (-1);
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
        uid_t owner = testUser; // whose file it is
        uid_t writer = testUser; // who saves it
    } cases[] = {
        { "made private by the user", 0600, "", false, 0, 0600, "" },
        { "shared with another group of the user's", 0640, "", false, 0, 0640, "" },
        { "shared with one other user through an access list", 0660, sharedWithOneUser, false, 0, 0660,
          sharedWithOneUser },
        // Only the owner may then read it: the list's mask (rw-) is not what its group may do (---).
        { "shared through a list, which the file system refuses", 0660, sharedWithOneUser, true, 0, 0600, "" },
        { "shared through a list, on a disk that fills up", 0660, sharedWithOneUser, false, 1000, 0660,
          sharedWithOneUser },
        // Saved by root or by the user the list names, it stays its owner's:
        // the list's owner entry never comes to name the one who saved it.
        { "another user's, shared through a list, saved by root", 0660, sharedWithOneUser, false, 0, 0660,
          sharedWithOneUser, anotherOwner },
        { "another user's, shared through a list, saved by the user it names", 0660, sharedWithOneUser, false, 0, 0660,
          sharedWithOneUser, anotherOwner, sharingUser },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if ((c.owner != testUser || c.writer != testUser) && ::geteuid() != 0)
            continue; // only root may make a file another user's, or run as one
        TemporaryHome home;
        // A folder both the owner and the one who saves may write.
        const auto folder = home.folder().getChildFile ("shared");
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_EQ (::chmod (home.folder().getFullPathName().toRawUTF8(), 0711), 0);
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
        const auto file = folder.getChildFile ("sequence.mid");
        const auto path = file.getFullPathName().toStdString();
        ASSERT_TRUE (file.replaceWithText ("the previous sequence"));
        ASSERT_EQ (::chown (path.c_str(), c.owner, gid), 0);
        ASSERT_EQ (::chmod (path.c_str(), c.mode), 0);
        if (*c.list != 0)
            ASSERT_TRUE (setAccessList (file, c.list));
        struct stat before
        {
        };
        ASSERT_EQ (::lstat (path.c_str(), &before), 0);

        const juce::StringArray args { "note-sequence", "--seconds", "60", "--out", file.getFullPathName() };
        const auto refusals = home.folder().getChildFile ("refused.txt");
        juce::String output;
        int status = 0;
        if (c.writer != testUser)
            status = runOfflineAsUser (c.writer, args, output);
        else if (c.refuseList)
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
            const auto kept = folder.getChildFile ("sequence-unfinished.mid");
            EXPECT_TRUE (output.contains ("kept as \"" + kept.getFullPathName() + "\"")) << output;
            EXPECT_TRUE (kept.loadFileAsString().startsWith ("MThd"));
            EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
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
        EXPECT_EQ (info.st_uid, before.st_uid);
        EXPECT_EQ (info.st_gid, gid);
        EXPECT_EQ (accessListOf (file), c.listAfter);
    }
}

TEST (NoteSequence, AnotherUsersFileIsNeverLeftToTheSaverNorWrittenIntoWhereItCannotBeKeptWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's, or run as one";
    constexpr uid_t root = 0, thirdUser = 1002, nobody = static_cast<uid_t> (-1);
    const struct
    {
        const char* what;
        uid_t owner; // whose file it is; the one who saves it is sharingUser
        gid_t group;
        mode_t mode; // the group bits are the list's mask where there is one
        const char* list;
        uid_t folderOwner;
        gid_t folderGroup;
        mode_t folderMode;
        uid_t linkedBy; // a hard link to it stands in this user's private folder (nobody: none)
        bool throughLink; // saved through that link
        const char* refusal; // what the save says
    } cases[] = {
        // As left there by a run under sudo: replaced, it would become the saver's.
        { "root's, in the saver's own folder", root, root, 0644, "", sharingUser, sharingUser, 0755, nobody, false,
          "may not be written here" },
        // The saver's group may write its owner's folder (new files take its group): replaced, the file would
        // be the saver's and closed to its owner.
        { "another user's that the saver may not write, in its owner's folder the saver's group may write",
          anotherOwner, anotherOwner, 0644, "", anotherOwner, sharingUser, 02775, nobody, false,
          "may not be written here" },
        // The sticky bit keeps each user's files their own, though the folder's owner may rename them.
        { "another user's that its list lets the saver write, in the saver's own sticky folder", anotherOwner,
          anotherOwner, 0660, sharedWithOneUser, sharingUser, sharingUser, 01777, nobody, false,
          "folder whose sticky bit" },
        // Open to all, as one planted in /tmp: writing into it would write into the third user's own folder.
        { "a third user's, open to all, in a sticky folder and linked from their own", thirdUser, thirdUser, 0666, "",
          root, root, 01777, thirdUser, false, "folder whose sticky bit" },
        // The saver's own link to it is as much a name elsewhere as its owner's.
        { "a third user's, open to all, in a sticky folder, saved through the saver's own link to it", thirdUser,
          thirdUser, 0666, "", root, root, 01777, sharingUser, true, "has other names too (hard links)" },
        // Its old bytes could not be kept aside while it is written, and replaced it would be the saver's.
        { "another user's, which its list lets the saver write but not read", anotherOwner, anotherOwner, 0620,
          "u::rw-,u:1001:-w-,g::---,m::-w-,o::---", root, root, 0777, nobody, false,
          "may be written here but not read" },
        { "another user's, which all may write but only its owner read", anotherOwner, anotherOwner, 0602, "", root,
          root, 0777, nobody, false, "may be written here but not read" },
        { "another user's, which its group, the saver's, may write but not read", anotherOwner, sharingUser, 0620, "",
          root, root, 0777, nobody, false, "may be written here but not read" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome home;
        ASSERT_EQ (::chmod (home.folder().getFullPathName().toRawUTF8(), 0711), 0);
        const auto folder = home.folder().getChildFile ("folder");
        ASSERT_TRUE (folder.createDirectory());
        const auto folderPath = folder.getFullPathName().toStdString();
        ASSERT_EQ (::chown (folderPath.c_str(), c.folderOwner, c.folderGroup), 0);
        ASSERT_EQ (::chmod (folderPath.c_str(), c.folderMode), 0);
        const auto file = folder.getChildFile ("out.mid");
        const auto path = file.getFullPathName().toStdString();
        ASSERT_TRUE (file.replaceWithText ("the previous sequence"));
        ASSERT_EQ (::chown (path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ (::chmod (path.c_str(), c.mode), 0);
        if (*c.list != 0)
            ASSERT_TRUE (setAccessList (file, c.list));
        const auto own = home.folder().getChildFile ("own");
        const auto link = own.getChildFile ("out.mid");
        if (c.linkedBy != nobody)
        {
            ASSERT_TRUE (own.createDirectory());
            ASSERT_EQ (::chown (own.getFullPathName().toRawUTF8(), c.linkedBy, c.linkedBy), 0);
            ASSERT_EQ (::chmod (own.getFullPathName().toRawUTF8(), 0700), 0);
            ASSERT_EQ (::link (path.c_str(), link.getFullPathName().toRawUTF8()), 0);
        }
        struct stat before
        {
        };
        ASSERT_EQ (::lstat (path.c_str(), &before), 0);

        const auto saved = c.throughLink ? link : file;
        juce::String output;
        const auto status = runOfflineAsUser (
            sharingUser, { "note-sequence", "--seconds", "60", "--out", saved.getFullPathName() }, output);

        // Refused, saying why; the file is its owner's as it was, nothing written into it.
        EXPECT_EQ (status, 1) << output;
        EXPECT_TRUE (output.contains ("note-sequence: cannot write \"" + saved.getFullPathName() + "\": ")) << output;
        EXPECT_TRUE (output.contains (c.refusal)) << output;
        struct stat now
        {
        };
        ASSERT_EQ (::lstat (path.c_str(), &now), 0);
        EXPECT_EQ (now.st_ino, before.st_ino);
        EXPECT_EQ (now.st_uid, c.owner);
        EXPECT_EQ (now.st_gid, c.group);
        EXPECT_EQ (now.st_mode, before.st_mode) << std::oct << (now.st_mode & 07777);
        EXPECT_EQ (accessListOf (file), c.list);
        EXPECT_EQ (readAsUser (c.owner, file), "the previous sequence");
        if (c.linkedBy != nobody)
            EXPECT_EQ (link.loadFileAsString(), "the previous sequence");
        // What was written is kept, the saver's alone.
        const auto unfinished = saved.getSiblingFile ("out-unfinished.mid");
        struct stat kept
        {
        };
        EXPECT_EQ (::lstat (unfinished.getFullPathName().toRawUTF8(), &kept), 0) << output;
        EXPECT_TRUE (unfinished.loadFileAsString().startsWith ("MThd"));
        EXPECT_EQ (kept.st_uid, sharingUser);
        EXPECT_EQ (kept.st_mode & 07777, 0600u) << std::oct << (kept.st_mode & 07777);
        EXPECT_EQ (accessListOf (unfinished), "");
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
        EXPECT_EQ (own.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    }
}

// A save follows a symbolic link of the saver's own, and each link after it
// only while it is theirs too: another user's link in the chain, even to one
// of the saver's files, never steers the save.
TEST (NoteSequence, ItFollowsOnlyTheSaversOwnLinks)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a link another user's, or run as one";
    const struct
    {
        const char* what;
        uid_t secondLink; // whose the second link of the chain is
        bool written;
    } cases[] = {
        { "the saver's link to another user's link to the saver's file", anotherOwner, false },
        { "the saver's link to their own link to their file", sharingUser, true },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome home;
        ASSERT_EQ (::chmod (home.folder().getFullPathName().toRawUTF8(), 0711), 0);
        const auto saversFolder = home.folder().getChildFile ("saver"),
                   linkFolder = home.folder().getChildFile ("links");
        for (const auto& [folder, uid] :
             { std::pair (saversFolder, sharingUser), std::pair (linkFolder, c.secondLink) })
        {
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), uid, uid), 0);
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
        }
        const auto precious = saversFolder.getChildFile ("precious.mid"), first = saversFolder.getChildFile ("out.mid"),
                   second = linkFolder.getChildFile ("out.mid");
        ASSERT_TRUE (precious.replaceWithText ("precious"));
        ASSERT_EQ (::chown (precious.getFullPathName().toRawUTF8(), sharingUser, sharingUser), 0);
        ASSERT_EQ (::symlink (precious.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::lchown (second.getFullPathName().toRawUTF8(), c.secondLink, c.secondLink), 0);
        ASSERT_EQ (::symlink (second.getFullPathName().toRawUTF8(), first.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::lchown (first.getFullPathName().toRawUTF8(), sharingUser, sharingUser), 0);

        juce::String output;
        const auto status = runOfflineAsUser (
            sharingUser, { "note-sequence", "--seconds", "60", "--out", first.getFullPathName() }, output);
        if (c.written)
        {
            EXPECT_EQ (status, 0) << output;
            EXPECT_TRUE (precious.loadFileAsString().startsWith ("MThd"));
        }
        else
        {
            EXPECT_EQ (status, 1) << output;
            EXPECT_TRUE (output.contains ("note-sequence: cannot write \"" + first.getFullPathName()
                                          + "\": it is a symbolic link of another user; it was left alone"))
                << output;
            EXPECT_EQ (precious.loadFileAsString(), "precious");
        }
        // The links stay links.
        for (const auto& link : { first, second })
            EXPECT_TRUE (link.isSymbolicLink()) << link.getFullPathName();
    }
}

// Cut short by a file-size limit, the file kept is one a MIDI reader takes:
// the notes written before the cut, the track ended after the last whole one.
TEST (NoteSequence, AFileCutShortReadsAsTheNotesWrittenBeforeTheCut)
{
    const ScratchFolder scratch;
    const auto whole = scratch.file ("whole.mid"), cut = scratch.file ("cut.mid");
    const auto kept = scratch.file ("cut-unfinished.mid");
    juce::String output;
    ASSERT_EQ (runOffline ({ "note-sequence", "--out", whole.getFullPathName() }, output), 0) << output;
    const juce::int64 limit = 4096;
    ASSERT_GT (whole.getSize(), limit);
    EXPECT_EQ (runOfflineWithFileSizeLimit (limit, { "note-sequence", "--out", cut.getFullPathName() }, output), 1)
        << output;
    EXPECT_TRUE (output.contains ("kept as \"" + kept.getFullPathName() + "\"")) << output;

    auto read = [] (const juce::File& file, juce::MidiFile& midi)
    {
        juce::FileInputStream stream (file);
        return stream.openedOk() && midi.readFrom (stream, false);
    };
    juce::MidiFile all, part;
    ASSERT_TRUE (read (whole, all));
    ASSERT_TRUE (read (kept, part)) << "a MIDI reader takes the file kept";
    ASSERT_EQ (part.getNumTracks(), 1);
    const auto& wholeTrack = *all.getTrack (0);
    const auto& partTrack = *part.getTrack (0);
    // Every event but the end of the track is one of the whole file's, in
    // its place.
    const int events = partTrack.getNumEvents() - 1;
    ASSERT_GT (events, 0);
    EXPECT_TRUE (partTrack.getEventPointer (events)->message.isEndOfTrackMetaEvent());
    for (int i = 0; i < events; ++i)
    {
        const auto& expected = wholeTrack.getEventPointer (i)->message;
        const auto& got = partTrack.getEventPointer (i)->message;
        ASSERT_EQ (got.getTimeStamp(), expected.getTimeStamp()) << i;
        ASSERT_EQ (got.getDescription(), expected.getDescription()) << i;
    }
    // An event takes 5 bytes at most (two of time, a status and two data
    // bytes): the cut one and at most two before it make room for the end.
    EXPECT_LE (kept.getSize(), limit);
    EXPECT_GE (kept.getSize(), limit - 15);
}

// When the write that ends the file kept fails too (an I/O error), the file
// stays as it was written, and the message says it could not be ended.
TEST (NoteSequence, AFileKeptThatCouldNotBeEndedIsSaidSo)
{
    const ScratchFolder scratch;
    const auto cut = scratch.file ("cut.mid"), kept = scratch.file ("cut-unfinished.mid");
    const juce::TemporaryFile refusals;
    juce::String output;
    EXPECT_EQ (runOfflineWithEnvironment ({ "LD_PRELOAD=" CORNAVOX_REFUSED_MOVES, preloadingAsanOptions(),
                                            "CORNAVOX_REFUSE_PWRITE=" + juce::String (EIO),
                                            "CORNAVOX_REFUSALS_LOG=" + refusals.getFile().getFullPathName() },
                                          { "note-sequence", "--out", cut.getFullPathName() }, output, 4096),
               1)
        << output;
    EXPECT_TRUE (refusals.getFile().loadFileAsString().contains ("pwrite"));
    EXPECT_TRUE (output.contains ("note-sequence: cannot write \"" + cut.getFullPathName() + "\": File too large"))
        << output;
    EXPECT_TRUE (
        output.contains ("what was written is kept as \"" + kept.getFullPathName() + "\", but it could not be ended"))
        << output;
    EXPECT_EQ (kept.getSize(), 4096);
    EXPECT_FALSE (cut.exists());
}
} // namespace cornavox::test
