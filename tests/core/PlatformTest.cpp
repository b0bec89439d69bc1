#include <gtest/gtest.h>

#include "platform/AppFolders.h"
#include "platform/SafeFileWriter.h"
#include "support/TestSupport.h"

using cornavox::test::ScratchFolder;

TEST (AppFolders, LibraryLivesUnderTheTestsOwnHome)
{
    juce::File home (std::getenv ("CORNAVOX_HOME"));
    EXPECT_TRUE (home.isDirectory ());
    EXPECT_EQ (AppFolders::getLibraryFolder (), home.getChildFile ("Cornavox/Library"));
    EXPECT_EQ (AppFolders::getLocalFolder (), home.getChildFile ("Cornavox/Library/local"));
    EXPECT_TRUE (AppFolders::getTemporaryFolder ().isAChildOf (home));
}

TEST (SafeFileWriter, ReplacesWholeFileAndLeavesNoTemporary)
{
    ScratchFolder scratch;
    auto target = scratch.file ("sub/data.xml");

    ASSERT_TRUE (SafeFileWriter::write (target, "first", 5).wasOk ());
    ASSERT_TRUE (SafeFileWriter::write (target, "2nd", 3).wasOk ());

    EXPECT_EQ (target.loadFileAsString (), "2nd");
    EXPECT_EQ (target.getParentDirectory ().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    juce::Array<juce::File> hidden;
    target.getParentDirectory ().findChildFiles (hidden, juce::File::findFiles, false, ".*");
    EXPECT_TRUE (hidden.isEmpty ());
}

TEST (SafeFileWriter, FailureKeepsTheOldFile)
{
    ScratchFolder scratch;
    auto folderInPlace = scratch.file ("blocked");
    folderInPlace.createDirectory ();
    EXPECT_TRUE (SafeFileWriter::write (folderInPlace, "x", 1).failed ());
    EXPECT_TRUE (folderInPlace.isDirectory ());

    auto target = scratch.file ("keep.txt");
    ASSERT_TRUE (SafeFileWriter::write (target, "old", 3).wasOk ());
    scratch.folder ().setReadOnly (true);
    auto result = SafeFileWriter::write (target, "new", 3);
    scratch.folder ().setReadOnly (false);
    if (::geteuid () != 0) // root ignores folder permissions
        EXPECT_TRUE (result.failed ());
    EXPECT_EQ (target.loadFileAsString (), result.wasOk () ? "new" : "old");
}
