#include <gtest/gtest.h>

#include "platform/AppFolders.h"
#include "platform/SafeFileWriter.h"
#include "support/TestSupport.h"

using cornavox::test::ScratchFolder;

TEST (AppFolders, LibraryLivesUnderTheTestsOwnHome)
{
    juce::File home (std::getenv ("CORNAVOX_HOME"));
    EXPECT_TRUE (home.isDirectory());
    EXPECT_EQ (AppFolders::getLibraryFolder(), home.getChildFile ("Cornavox/Library"));
    EXPECT_EQ (AppFolders::getLocalFolder(), home.getChildFile ("Cornavox/Library/local"));
    EXPECT_TRUE (AppFolders::getTemporaryFolder().isAChildOf (home));
}

TEST (SafeFileWriter, ReplacesWholeFileAndLeavesNoTemporary)
{
    ScratchFolder scratch;
    auto target = scratch.file ("sub/data.xml");

    ASSERT_TRUE (SafeFileWriter::write (target, "first", 5).wasOk());
    ASSERT_TRUE (SafeFileWriter::write (target, "2nd", 3).wasOk());

    EXPECT_EQ (target.loadFileAsString(), "2nd");
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    juce::Array<juce::File> hidden;
    target.getParentDirectory().findChildFiles (hidden, juce::File::findFiles, false, ".*");
    EXPECT_TRUE (hidden.isEmpty());
}

TEST (SafeFileWriter, FailureKeepsTheOldFile)
{
    ScratchFolder scratch;
    auto folderInPlace = scratch.file ("blocked");
    folderInPlace.createDirectory();
    EXPECT_TRUE (SafeFileWriter::write (folderInPlace, "x", 1).failed());
    EXPECT_TRUE (folderInPlace.isDirectory());

    auto target = scratch.file ("keep.txt");
    ASSERT_TRUE (SafeFileWriter::write (target, "old", 3).wasOk());
    scratch.folder().setReadOnly (true);
    auto result = SafeFileWriter::write (target, "new", 3);
    scratch.folder().setReadOnly (false);
    if (::geteuid() != 0) // root ignores folder permissions
        EXPECT_TRUE (result.failed());
    EXPECT_EQ (target.loadFileAsString(), result.wasOk() ? "new" : "old");
}

TEST (SafeFileWriter, RemovesOnlyStaleTemporariesOfItsTarget)
{
    ScratchFolder scratch;
    auto target = scratch.file ("data.xml");
    const auto twoHoursAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (2);
    auto leftOver = [&] (const char* name, bool stale)
    {
        auto file = scratch.file (name);
        EXPECT_TRUE (file.replaceWithText ("partial"));
        if (stale)
            EXPECT_TRUE (file.setLastModificationTime (twoHoursAgo));
        return file;
    };

    // Left by a killed write long ago; being written by another instance now;
    // another file's; a name that only looks alike; the user's own file.
    const auto killed = leftOver (".data.xml.5f3a09c1.tmp", true);
    const auto running = leftOver (".data.xml.77e0.tmp", false);
    const auto other = leftOver (".other.xml.5f3a09c1.tmp", true);
    const auto alike = leftOver (".data.xml.notes.tmp", true);
    const auto own = leftOver ("data.xml.tmp", true);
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
    EXPECT_EQ (temporaries.size(), 2); // the running one and the look-alike
}
