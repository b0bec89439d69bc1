/*
 * Tests the platform layer. AppFolders is checked for where it puts the library, local and
 * temporary folders, based on CORNAVOX_HOME, XDG_DATA_HOME and the working directory.
 * SafeFileWriter is checked as it writes through a hidden temporary beside its target, asks an
 * optional guard, sweeps only stale temporaries of that target, and refuses anything but a regular
 * file or a link to one. RegularFile is checked for its capped reads and Alerts::lines for how it
 * shortens long lists. Each test works inside its own ScratchFolder, and the two scoped helpers
 * restore the variable or working directory they change, so one loop case never leaks into the
 * next.
 */
#include <gtest/gtest.h>

#include "platform/Alerts.h"
#include "platform/AppFolders.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "support/TestSupport.h"

#include "OwnMessageBuilders.h"

#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace cornavox::test
{

TEST (AppFolders, LibraryLivesUnderTheTestsOwnHome)
{
    // Every AppFolders path below is expected to derive from this home set up for the test run.
    juce::File home (std::getenv ("CORNAVOX_HOME"));
    EXPECT_TRUE (home.isDirectory());
    EXPECT_EQ (AppFolders::getLibraryFolder(), home.getChildFile ("Cornavox/Library"));
    EXPECT_EQ (AppFolders::getLocalFolder(), home.getChildFile ("Cornavox/Library/local"));
    // Only containment is checked for the temporary folder, not an exact child path.
    EXPECT_TRUE (AppFolders::getTemporaryFolder().isAChildOf (home));
}

namespace
{
/** Sets an environment variable (unsets it, for nullptr) for its lifetime. */
class ScopedVariable
{
public:
    // The old value is saved before it is overwritten, so the destructor can put back either that
    // text or the unset state; previous stays empty for a variable that was unset.
    ScopedVariable (const char* variableName, const char* value)
        : name (variableName)
    {
        if (const char* old = std::getenv (name))
            previous = std::string (old);
        set (value);
    }
    ~ScopedVariable() { set (previous ? previous->c_str() : nullptr); }

private:
    // The third argument 1 lets setenv overwrite an existing value, and a null value removes the
    // variable. This matters because the cases below treat an empty value differently from an
    // unset one.
    void set (const char* value) const
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    // This holds the caller's pointer, so the name must outlive the object; every use here passes
    // a string literal.
    const char* const name;
    std::optional<std::string> previous;
};

/** Works in folder for its lifetime. */
struct ScopedWorkingDirectory
{
    // The move is checked as an expectation, so a failure is reported and the test still goes on.
    explicit ScopedWorkingDirectory (const juce::File& folder) { EXPECT_TRUE (folder.setAsCurrentWorkingDirectory()); }
    ~ScopedWorkingDirectory() { previous.setAsCurrentWorkingDirectory(); }

    // The member initialiser runs before the constructor body, so this captures the directory in
    // force before the move into folder.
    const juce::File previous = juce::File::getCurrentWorkingDirectory();
};
} // namespace

TEST (AppFolders, ARelativeHomeIsTakenFromTheWorkingDirectoryOnceAndARelativeDataHomeIsIgnored)
{
    ScratchFolder scratch;
    const auto data = scratch.file ("data");
    const auto dataPath = data.getFullPathName();
    const auto userData = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    // Each case gives CORNAVOX_HOME and XDG_DATA_HOME (nullptr meaning unset) and the folder
    // expected to hold Cornavox/Library. A relative home such as "relhome" resolves inside
    // scratch; without a usable home, an absolute data home is used directly; a relative one such
    // as "reldata" falls back to ~/.local/share.
    const struct
    {
        const char *home, *dataHome;
        juce::File programFiles;
    } cases[] = {
        { "relhome", dataPath.toRawUTF8(), scratch.file ("relhome") },
        { "./relhome2", nullptr, scratch.file ("relhome2") },
        { nullptr, dataPath.toRawUTF8(), data },
        { "", dataPath.toRawUTF8(), data }, // set but empty: not set
        { nullptr, "reldata", userData },
    };
    // Entered before the loop so that every relative home resolves inside scratch; the old
    // directory comes back when the test ends.
    const ScopedWorkingDirectory inScratch (scratch.folder());
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("CORNAVOX_HOME=") + (c.home != nullptr ? c.home : "(unset)")
                      + " XDG_DATA_HOME=" + (c.dataHome != nullptr ? c.dataHome : "(unset)"));
        // Both variables last for this iteration only, and their destructors restore the outer
        // environment before the next case.
        const ScopedVariable home ("CORNAVOX_HOME", c.home), dataHome ("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ (AppFolders::getProgramFilesFolder().getFullPathName(), c.programFiles.getFullPathName());
        EXPECT_EQ (AppFolders::getLibraryFolder().getFullPathName(),
                   c.programFiles.getChildFile ("Cornavox/Library").getFullPathName());
    }

    // cornavox-offline started in the same folder finds the same library, and
    // a change of the working directory afterwards moves nothing.
    const ScopedVariable home ("CORNAVOX_HOME", "relhome");
    // The working directory is still scratch here, so the relative home resolves to
    // scratch/relhome.
    const auto library = scratch.file ("relhome/Cornavox/Library");
    EXPECT_EQ (AppFolders::getLibraryFolder().getFullPathName(), library.getFullPathName());
    juce::String output;
    // The offline tool is started with the same environment and is expected to exit with 0 and
    // print the same library path.
    EXPECT_EQ (runOffline ({ "library-folder" }, output), 0) << output;
    EXPECT_EQ (output.trim(), library.getFullPathName());

    ASSERT_TRUE (scratch.file ("elsewhere").createDirectory().wasOk());
    // Moving the working directory after the first lookup must change no folder, because the
    // relative home was resolved once.
    const ScopedWorkingDirectory elsewhere (scratch.file ("elsewhere"));
    EXPECT_EQ (AppFolders::getLibraryFolder().getFullPathName(), library.getFullPathName());
    EXPECT_EQ (AppFolders::getLocalFolder().getFullPathName(), library.getChildFile ("local").getFullPathName());
    // The temporary folder is expected as tmp directly inside the home, beside Cornavox.
    EXPECT_EQ (AppFolders::getTemporaryFolder().getFullPathName(), scratch.file ("relhome/tmp").getFullPathName());
}

TEST (SafeFileWriter, ReplacesWholeFileAndLeavesNoTemporary)
{
    ScratchFolder scratch;
    auto target = scratch.file ("sub/data.xml");

    // The second, shorter write must leave nothing of the first. "2nd" is 3 bytes where "first"
    // was 5, so an in-place write without truncation would read back "2ndst".
    ASSERT_TRUE (SafeFileWriter::write (target, "first", 5).wasOk());
    ASSERT_TRUE (SafeFileWriter::write (target, "2nd", 3).wasOk());

    EXPECT_EQ (target.loadFileAsString(), "2nd");
    // Non-hidden entries of the new sub folder come to exactly one, data.xml itself.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    juce::Array<juce::File> hidden;
    // Temporaries are hidden dot files beside the target, so no match for ".*" means none was
    // left.
    target.getParentDirectory().findChildFiles (hidden, juce::File::findFiles, false, ".*");
    EXPECT_TRUE (hidden.isEmpty());
}

TEST (SafeFileWriter, FailureKeepsTheOldFile)
{
    ScratchFolder scratch;
    // A folder standing at the target path makes the write fail, and the folder must remain in
    // place.
    auto folderInPlace = scratch.file ("blocked");
    folderInPlace.createDirectory();
    EXPECT_TRUE (SafeFileWriter::write (folderInPlace, "x", 1).failed());
    EXPECT_TRUE (folderInPlace.isDirectory());

    auto target = scratch.file ("keep.txt");
    ASSERT_TRUE (SafeFileWriter::write (target, "old", 3).wasOk());
    // A read-only folder blocks creating the hidden temporary beside the target, so the old
    // content has to survive.
    scratch.folder().setReadOnly (true);
    auto result = SafeFileWriter::write (target, "new", 3);
    // Write access is given back straight away so the scratch folder can still be removed when it
    // goes out of scope.
    scratch.folder().setReadOnly (false);
    if (::geteuid() != 0) // root ignores folder permissions
        EXPECT_TRUE (result.failed());
    // A root run may succeed, so the expected content follows the actual result rather than
    // assuming a failure.
    EXPECT_EQ (target.loadFileAsString(), result.wasOk() ? "new" : "old");
}

namespace
{
/** The bytes of the temporary files beside the target a guard was last asked about. */
juce::StringArray foundByGuard;

// Replaces foundByGuard with the contents of every hidden file in the target's folder. When a
// guard runs, that should be just the temporary that holds the new bytes.
void lookBeside (const juce::File& target)
{
    foundByGuard.clear();
    for (auto& file : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*"))
        foundByGuard.add (file.loadFileAsString());
}

// A guard that records the temporaries and then vetoes the replacement.
bool withdraw (const juce::File& target)
{
    lookBeside (target);
    return false;
}

// A guard that records the temporaries and then lets the replacement go ahead.
bool allow (const juce::File& target)
{
    lookBeside (target);
    return true;
}
} // namespace

TEST (SafeFileWriter, AGuardAskedOnceTheBytesAreWrittenDecidesWhetherTheyArePutInPlace)
{
    ScratchFolder scratch;
    const auto target = scratch.file ("settings.xml");
    ASSERT_TRUE (SafeFileWriter::write (target, "old", 3).wasOk());

    // A withdrawn write still reports success, because the guard's veto is not an error; the old
    // content stays and the temporary is removed.
    EXPECT_TRUE (SafeFileWriter::write (target, "new", 3, withdraw).wasOk());
    // Finding "new" shows the guard runs only after the whole content has reached the temporary.
    EXPECT_EQ (foundByGuard, juce::StringArray ("new"));
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_TRUE (scratch.folder().findChildFiles (juce::File::findFiles, false, ".*").isEmpty());

    EXPECT_TRUE (SafeFileWriter::write (target, "new", 3, allow).wasOk());
    EXPECT_EQ (foundByGuard, juce::StringArray ("new"));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_TRUE (scratch.folder().findChildFiles (juce::File::findFiles, false, ".*").isEmpty());
}

TEST (SafeFileWriter, RemovesOnlyStaleTemporariesOfItsTarget)
{
    ScratchFolder scratch;
    auto target = scratch.file ("data.xml");
    // Each leftover is created with its own stale flag. Only a file that is both stale and named
    // as a temporary of data.xml is expected to be removed.
    auto leftOver = [&] (const char* name, bool stale) { return leaveBehind (scratch.file (name), stale); };

    // Left by a killed write long ago; being written by another instance now;
    // another file's; a name that only looks alike; the user's own file.
    const auto killed = leftOver (".data.xml.5f3a09c1.tmp", true);
    // This one is fresh, so it may belong to a write still in progress and must survive.
    const auto running = leftOver (".data.xml.77e0.tmp", false);
    const auto other = leftOver (".other.xml.5f3a09c1.tmp", true);
    // This name fits the .data.xml.*.tmp shape, but its middle part must not count as one of the
    // writer's temporaries.
    const auto alike = leftOver (".data.xml.notes.tmp", true);
    const auto own = leftOver ("data.xml.tmp", true);
    // The naming rule is checked directly, apart from the age rule that write also applies.
    EXPECT_TRUE (SafeFileWriter::isTemporaryOf (killed, target));
    EXPECT_FALSE (SafeFileWriter::isTemporaryOf (other, target));

    ASSERT_TRUE (SafeFileWriter::write (target, "new", 3).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_FALSE (killed.exists());
    for (auto& kept : { running, other, alike, own })
        EXPECT_TRUE (kept.existsAsFile()) << kept.getFileName();

    // Nothing else of the write stays behind.
    juce::Array<juce::File> temporaries;
    scratch.folder().findChildFiles (temporaries, juce::File::findFiles, false, ".data.xml.*.tmp");
    // The write's own temporary was renamed into place, so it adds nothing to this count.
    EXPECT_EQ (temporaries.size(), 2); // the running one and the look-alike
}

// A new file is made only where nothing at all stands; whatever stands there
// is kept as it is, and the write says it made nothing.
TEST (SafeFileWriter, WritesANewFileOnlyWhereNothingStands)
{
    ScratchFolder scratch;
    ASSERT_TRUE (scratch.file ("file").replaceWithText ("the user's own"));
    // A dangling link. writeNew must neither follow it nor create "absent".
    ASSERT_EQ (::symlink ("absent", scratch.file ("link").getFullPathName().toRawUTF8()), 0);
    // A named pipe must be left unopened; opening one for writing with no reader would block the
    // test.
    ASSERT_EQ (::mkfifo (scratch.file ("pipe").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (scratch.file ("folder").createDirectory().wasOk());

    // The last name also needs its three missing parent folders made.
    for (auto* name : { "file", "link", "pipe", "folder", "made/in/new/folders" })
    {
        SCOPED_TRACE (name);
        const auto target = scratch.file (name);
        // written starts true so the check shows that writeNew clears it wherever something
        // already stands.
        bool written = true;
        const auto result = SafeFileWriter::writeNew (target, "new", 3, written);
        // Finding something in place is not an error; only written tells the five cases apart.
        EXPECT_TRUE (result.wasOk()) << result.getMessage().inEnglish();
        EXPECT_EQ (written, juce::String (name) == "made/in/new/folders");
    }
    EXPECT_EQ (scratch.file ("file").loadFileAsString(), "the user's own");
    EXPECT_TRUE (scratch.file ("link").isSymbolicLink());
    EXPECT_FALSE (scratch.file ("absent").exists());
    EXPECT_TRUE (scratch.file ("folder").isDirectory());
    EXPECT_EQ (scratch.file ("made/in/new/folders").loadFileAsString(), "new");

    // Nothing of the writes stays behind.
    juce::Array<juce::File> temporaries;
    // The search is recursive because the last write created new sub folders.
    scratch.folder().findChildFiles (temporaries, juce::File::findFiles, true, ".*.tmp");
    EXPECT_TRUE (temporaries.isEmpty());
}

TEST (SafeFileWriter, ReplacesOnlyARegularFileOrNothing)
{
    ScratchFolder scratch;
    // The folder holding outside is emptied and remade each case, so outside exists afterwards
    // only where prepare made it for a link case, and its "old" content can be checked after a
    // refusal.
    const auto outside = scratch.file ("elsewhere/list.PST");
    // Builds the kind of object named by what at target and returns whether that worked; "nothing"
    // builds nothing and succeeds, and an unknown name fails.
    auto prepare = [&] (const juce::String& what, const juce::File& target)
    {
        const auto path = target.getFullPathName().toRawUTF8();
        if (what == "regular file")
            return target.replaceWithText ("old");
        if (what == "link to a regular file")
            return outside.replaceWithText ("old") && ::symlink (outside.getFullPathName().toRawUTF8(), path) == 0;
        // lchown changes the owner of the link itself rather than its target, which usually needs
        // privileges.
        if (what == "another user's link")
            return outside.replaceWithText ("old") && ::symlink (outside.getFullPathName().toRawUTF8(), path) == 0
                && ::lchown (path, 4321, 4321) == 0;
        if (what == "named pipe")
            return ::mkfifo (path, 0644) == 0;
        // The pipe is made as a sibling named after the target plus ".pipe", and the link points
        // to it by that relative name.
        if (what == "link to a named pipe")
            return ::mkfifo ((path + juce::String (".pipe")).toRawUTF8(), 0644) == 0
                && ::symlink ((target.getFileName() + ".pipe").toRawUTF8(), path) == 0;
        if (what == "link to nothing")
            return ::symlink ("absent", path) == 0;
        if (what == "device")
            return ::mknod (path, S_IFCHR | 0666, makedev (1, 3)) == 0;
        if (what == "folder")
            return target.createDirectory().wasOk();
        return what == "nothing";
    };

    const struct
    {
        const char* what;
        const char* refusal; // nullptr: written
        const char* after; // what lies at the target afterwards
    } cases[] = {
        { "nothing", nullptr, "file" },
        { "regular file", nullptr, "file" },
        { "link to a regular file", nullptr, "link" }, // written through: the link stays
        { "another user's link", "a symbolic link of another user", "link" },
        { "named pipe", "a named pipe, not a regular file; it was left alone", "pipe" },
        { "link to a named pipe", "a named pipe, not a regular file", "link" },
        { "link to nothing", "a symbolic link to nothing; it was left alone", "link" },
        { "device", "a character device, not a regular file", "device" },
        { "folder", "a folder, not a regular file", "folder" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        outside.getParentDirectory().deleteRecursively();
        outside.getParentDirectory().createDirectory();
        // Spaces become underscores, so each case gets a file of its own.
        const auto target = scratch.file (juce::String (c.what).replaceCharacter (' ', '_'));
        if (!prepare (c.what, target))
        {
            // Only ownership and device nodes need privileges the tests may lack.
            EXPECT_TRUE (juce::String (c.what) == "device" || juce::String (c.what) == "another user's link");
            continue;
        }

        const auto result = SafeFileWriter::write (target, "new", 3);
        struct stat info;
        // lstat describes the entry itself, so a link is reported as a link whatever it points to.
        ASSERT_EQ (::lstat (target.getFullPathName().toRawUTF8(), &info), 0);
        const juce::String after = S_ISLNK (info.st_mode) ? "link"
            : S_ISFIFO (info.st_mode)                     ? "pipe"
            : S_ISCHR (info.st_mode)                      ? "device"
            : S_ISDIR (info.st_mode)                      ? "folder"
                                                          : "file";
        EXPECT_EQ (after, c.after);
        if (c.refusal == nullptr)
        {
            EXPECT_TRUE (result.wasOk()) << result.getMessage().inEnglish();
            EXPECT_EQ (target.loadFileAsString(), "new");
        }
        else
        {
            // It is enough for the refusal text to appear somewhere in the message.
            EXPECT_TRUE (result.getMessage().inEnglish().contains (c.refusal)) << result.getMessage().inEnglish();
            // Where a link led to the outside file, that file must still hold "old".
            if (outside.existsAsFile())
                EXPECT_EQ (outside.loadFileAsString(), "old");
        }
    }
}

TEST (RegularFile, ReadsAtMostItsCapFromRegularFilesOnly)
{
    ScratchFolder scratch;
    const auto full = scratch.file ("full.bww");
    ASSERT_TRUE (full.replaceWithText (juce::String::repeatedString ("x", 1000)));
    // Through this link the reader meets a character device that never ends, so only the type
    // check keeps the read bounded.
    ASSERT_EQ (::symlink ("/dev/zero", scratch.file ("zero.bww").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo (scratch.file ("pipe.bww").getFullPathName().toRawUTF8(), 0644), 0);

    const struct
    {
        juce::File file;
        juce::int64 cap;
        const char* refusal; // nullptr: read whole
    } cases[] = {
        { full, 1000, nullptr },
        { full, 999, "larger than 999 bytes" },
        { scratch.file ("zero.bww"), 1 << 20, "a character device, not a regular file" },
        { scratch.file ("pipe.bww"), 1 << 20, "a named pipe, not a regular file" }, // and the open does not wait
        { scratch.folder(), 1 << 20, "a folder, not a regular file" },
        { scratch.file ("missing.bww"), 1 << 20, "no such file" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName() + " " + juce::String (c.cap));
        juce::MemoryBlock bytes;
        const auto result = RegularFile::read (c.file, c.cap, bytes);
        if (c.refusal == nullptr)
        {
            EXPECT_TRUE (result.wasOk()) << result.getMessage().inEnglish();
            EXPECT_EQ (bytes.getSize(), 1000u);
        }
        else
        {
            EXPECT_EQ (result.getMessage().inEnglish(), c.refusal);
            // A refusal may leave part of the content in bytes, but never more than one byte past
            // the cap; for the 1000-byte file with cap 999, that is at most 1000 bytes.
            EXPECT_LE (bytes.getSize(), static_cast<size_t> (c.cap) + 1);
        }

        Message error;
        const auto stream = RegularFile::openForReading (c.file, error);
        // openForReading takes no cap, so the full file opens even in its oversize case, and every
        // other refusal gives no stream.
        EXPECT_EQ (stream != nullptr, c.refusal == nullptr || c.file == full) << error;
    }
}

// A list of a million lines gives a warning a person reads: the lines shown
// stop at their count or their characters and end with how many were left
// unshown. A name is never cut: the first line is shown whole however long
// (the window shortens a name too long for it).
TEST (Alerts, LinesStopAtTheirCountOrTheirCharactersAndSayHowManyMore)
{
    // Builds count name lines, each holding its index padded on the left with x to length
    // characters; count 5 and length 10 give "xxxxxxxxx0" through "xxxxxxxxx4".
    auto many = [] (int count, int length)
    {
        std::vector<Message> all;
        for (int i = 0; i < count; ++i)
            all.push_back (Messages::nameLine (juce::String (i).paddedLeft ('x', length)));
        return all;
    };
    // Shown and hidden lines add up to the total: 30 short lines show 20 and end "(and 10 more)",
    // and 22 lines of 100 characters show 14 and then "(and 8 more)".
    const struct
    {
        const char* name;
        std::vector<Message> all;
        int whole, lines; // lines of all shown whole, lines in the text
        const char* last;
    } cases[] = {
        { "none", {}, 0, 0, "" },
        { "a few short ones", many (5, 10), 5, 5, "xxxxxxxxx4" },
        { "more than twenty short ones", many (30, 10), 20, 21, "(and 10 more)" },
        { "twenty-two paths of a hundred characters", many (22, 100), 14, 15, "(and 8 more)" },
        { "one line longer than all may take", many (1, 5000), 1, 1, "xxxx0" },
        { "a line longer than all may take, then others", many (3, 5000), 1, 2, "(and 2 more)" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = Alerts::lines (c.all).inEnglish();
        juce::StringArray lines;
        lines.addLines (text);
        // The first line is never cut, so the length bound is the larger of the limit and that
        // line's length, with 20 characters of slack for the closing count.
        const auto firstLine = c.all.empty() ? 0 : c.all[0].inEnglish().length();
        EXPECT_LE (text.length(), juce::jmax (Alerts::maximumLinesCharacters, firstLine) + 20);
        EXPECT_TRUE (text.endsWith (c.last)) << text.getLastCharacters (40);
        EXPECT_EQ (lines.size(), c.lines);
        for (int i = 0; i < c.whole; ++i)
            EXPECT_EQ (lines[i], c.all[static_cast<size_t> (i)].inEnglish());
    }
}
} // namespace cornavox::test
