#include <gtest/gtest.h>

#include "platform/DocumentViewer.h"
#include "support/TestSupport.h"

#include <cstdlib>

using cornavox::test::ScratchFolder;

namespace
{
/** Points PATH at one folder for its lifetime. */
struct ScopedPath
{
    explicit ScopedPath (const juce::File& folder)
        : previous (std::getenv ("PATH"))
    {
        ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedPath() { ::setenv ("PATH", previous.toRawUTF8(), 1); }
    juce::String previous;
};
} // namespace

TEST (DocumentViewer, HandsTheFileOverAsOneArgumentOrSaysThereIsNoViewer)
{
    ScratchFolder scratch;
    const auto bin = scratch.file ("bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto document = scratch.file ("a tune; rm -rf x $(touch hacked).ps");
    ASSERT_TRUE (document.replaceWithText ("%!PS"));
    ScopedPath path (bin);

    const auto noViewer = DocumentViewer::open (document);
    EXPECT_TRUE (noViewer.failed());
    EXPECT_TRUE (noViewer.getErrorMessage().contains ("no viewer")) << noViewer.getErrorMessage();

    // A stand-in viewer that records how many arguments it got and the first.
    const auto record = scratch.file ("arguments.txt");
    const auto viewer = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (viewer.replaceWithText (
        "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (viewer.setExecutePermission (true));

    ASSERT_TRUE (DocumentViewer::open (document).wasOk());
    ASSERT_TRUE (cornavox::test::pumpMessagesUntil ([&] { return record.loadFileAsString().endsWith (".ps"); }, 5000));
    EXPECT_EQ (record.loadFileAsString(), "1|" + document.getFullPathName());
    EXPECT_FALSE (scratch.file ("hacked").exists());

    EXPECT_TRUE (DocumentViewer::open (scratch.file ("missing.ps")).failed());
}
