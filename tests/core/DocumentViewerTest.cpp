/*
 * Tests how DocumentViewer hands files, folders and links to an outside opener. Each test builds
 * its files in a ScratchFolder. Then either writeStandInOpener puts a script in a bin folder made
 * visible through ScopedPath, or RecordingOpener captures the launch. The script writes a record
 * of its arguments, and the tests pump messages until that record appears before they read it. The
 * tests check that each accepted target reaches the opener as exactly one unaltered argument, and
 * that refused targets start nothing.
 */
#include <gtest/gtest.h>

#include "platform/DocumentViewer.h"
#include "support/OpenerFixtures.h"
#include "support/TestSupport.h"

#include <functional>

namespace cornavox::test
{

TEST (DocumentViewer, HandsTheFileOverAsOneArgumentOrSaysThereIsNoViewer)
{
    ScratchFolder scratch;
    const auto bin = scratch.file ("bin");
    ASSERT_TRUE (bin.createDirectory());
    // The name holds spaces, a semicolon and a command substitution; if any shell read it, a
    // "hacked" file would appear in the scratch folder, which the test checks at the end.
    const auto document = scratch.file ("a tune; rm -rf x $(touch hacked).ps");
    ASSERT_TRUE (document.replaceWithText ("%!PS"));
    ScopedPath path (bin);

    // The bin folder is still empty here, so no opener can be found and the call must fail with a
    // message about there being no viewer.
    const auto noViewer = DocumentViewer::open (document);
    EXPECT_TRUE (noViewer.failed());
    EXPECT_TRUE (noViewer.getMessage().inEnglish().contains ("no viewer")) << noViewer.getMessage().inEnglish();

    // A stand-in viewer that records how many arguments it got and the first.
    const auto record = scratch.file ("arguments.txt");
    ASSERT_TRUE (writeStandInOpener (bin, record));

    ASSERT_TRUE (DocumentViewer::open (document).wasOk());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return record.loadFileAsString().endsWith (".ps"); }));
    // The record is the argument count, a bar, then the first argument; "1|" plus the full path
    // shows the whole name arrived as a single argument.
    EXPECT_EQ (record.loadFileAsString(), "1|" + document.getFullPathName());
    EXPECT_FALSE (scratch.file ("hacked").exists());

    // With an opener now present, a file that does not exist must still be refused.
    EXPECT_TRUE (DocumentViewer::open (scratch.file ("missing.ps")).failed());
}

TEST (DocumentViewer, FoldersAndLinksReachTheOpenerAsOneArgument)
{
    ScratchFolder scratch;
    const auto bin = scratch.file ("bin");
    const auto folder = scratch.file ("my \"presets\" $(touch hacked)");
    ASSERT_TRUE (folder.createDirectory());
    const auto record = scratch.file ("arguments.txt");
    ASSERT_TRUE (writeStandInOpener (bin, record));
    ScopedPath path (bin);

    // One link carries ${IFS} and a command substitution, the other a semicolon; each must reach
    // the opener whole, without splitting or running anything.
    for (auto* link : { "mailto:help@example.org?subject=$(touch${IFS}hacked)", "https://example.org/a;b" })
    {
        record.deleteFile();
        ASSERT_TRUE (DocumentViewer::openLink (link).wasOk()) << link;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return record.existsAsFile(); })) << link;
        EXPECT_EQ (record.loadFileAsString(), juce::String ("1|") + link);
    }
    record.deleteFile();
    ASSERT_TRUE (DocumentViewer::openFolder (folder).wasOk());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return record.existsAsFile(); }));
    EXPECT_EQ (record.loadFileAsString(), "1|" + folder.getFullPathName());
    EXPECT_FALSE (scratch.file ("hacked").exists());
}

// The opener ends at once, as xdg-open does once it has handed the document
// to a viewer: it is reaped then, with no other program started after it.
TEST (DocumentViewer, AnOpenerThatHasEndedLeavesNoZombie)
{
    ScratchFolder scratch;
    const auto bin = scratch.file ("bin");
    const auto record = scratch.file ("opener.txt");
    // The extra argument makes the script record its own process id instead of its arguments, so
    // the test can watch that process after it ends.
    ASSERT_TRUE (writeStandInOpener (bin, record, "\"$$\"")); // its process id
    const auto manual = scratch.file ("manual_en.pdf");
    ASSERT_TRUE (manual.replaceWithText ("%PDF-1.4"));
    ScopedPath path (bin);

    const std::pair<const char*, std::function<Status()>> cases[] = {
        { "a manual", [&] { return DocumentViewer::openDocumentInside (manual, scratch.folder()); } },
        { "a link", [] { return DocumentViewer::openLink ("https://example.org/"); } },
    };
    for (auto& [what, open] : cases)
    {
        SCOPED_TRACE (what);
        record.deleteFile();
        ASSERT_TRUE (open().wasOk());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return record.existsAsFile(); }));
        const int opener = record.loadFileAsString().getIntValue();
        ASSERT_GT (opener, 0);
        // The check passes only once processState gives '\0' for that id; a process that ended but
        // was never reaped would keep reporting some other state.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return processState (opener) == '\0'; }))
            << "state " << processState (opener);
    }
}

TEST (DocumentViewer, RefusesWhatIsNotAFolderALinkOrASafeDocument)
{
    ScratchFolder scratch;
    const auto library = scratch.file ("Library");
    const auto manuals = library.getChildFile ("manuals");
    ASSERT_TRUE (manuals.createDirectory());
    const auto manual = manuals.getChildFile ("manual_en.pdf");
    ASSERT_TRUE (manual.replaceWithText ("%PDF-1.4"));
    const auto program = manuals.getChildFile ("program.pdf");
    // The script has a .pdf name and the execute bit; if it were launched, it would create the
    // "ran" file checked after all cases.
    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\ntouch '" + scratch.file ("ran").getFullPathName() + "'\n"));
    ASSERT_TRUE (program.setExecutePermission (true));
    const auto outside = scratch.file ("outside.pdf");
    ASSERT_TRUE (outside.replaceWithText ("%PDF-1.4"));
    // linked.pdf sits inside manuals but points outside the library, and away makes the whole
    // scratch folder reachable through the library. alias.pdf points at the manual and stays
    // inside, and it is launched under its own path.
    ASSERT_TRUE (outside.createSymbolicLink (manuals.getChildFile ("linked.pdf"), true));
    ASSERT_TRUE (scratch.folder().createSymbolicLink (library.getChildFile ("away"), true));
    ASSERT_TRUE (manual.createSymbolicLink (manuals.getChildFile ("alias.pdf"), true));

    RecordingOpener opener;
    const auto lib = library.getFullPathName();
    struct Case
    {
        const char* what;
        std::function<Status()> open;
        // Holds "opener|argument" as RecordingOpener records it, for comparison with the launched
        // list joined by line feeds.
        juce::String launched; // empty: refused
    };
    // Only an existing regular file that stays inside the library, an existing folder, or a mailto
    // or https link with content and no blank or line feed is accepted; the scheme is matched
    // without regard to case.
    const Case cases[] = {
        { "the manual", [&] { return DocumentViewer::openDocumentInside (manual, library); },
          "xdg-open|" + manual.getFullPathName() },
        { "a link to it inside",
          [&] { return DocumentViewer::openDocumentInside (manuals.getChildFile ("alias.pdf"), library); },
          "xdg-open|" + manuals.getChildFile ("alias.pdf").getFullPathName() },
        { "an executable", [&] { return DocumentViewer::openDocumentInside (program, library); }, {} },
        { "a link leading out",
          [&] { return DocumentViewer::openDocumentInside (manuals.getChildFile ("linked.pdf"), library); },
          {} },
        { "through a linked folder",
          [&] { return DocumentViewer::openDocumentInside (library.getChildFile ("away/outside.pdf"), library); },
          {} },
        { "outside", [&] { return DocumentViewer::openDocumentInside (outside, library); }, {} },
        { "a folder", [&] { return DocumentViewer::openDocumentInside (manuals, library); }, {} },
        { "missing",
          [&] { return DocumentViewer::openDocumentInside (manuals.getChildFile ("manual_fr.pdf"), library); },
          {} },
        { "the library folder", [&] { return DocumentViewer::openFolder (library); }, "xdg-open|" + lib },
        { "a file as folder", [&] { return DocumentViewer::openFolder (manual); }, {} },
        { "a missing folder", [&] { return DocumentViewer::openFolder (scratch.file ("none")); }, {} },
        { "mail", [&] { return DocumentViewer::openLink ("mailto:help@example.org"); },
          "xdg-open|mailto:help@example.org" },
        { "web", [&] { return DocumentViewer::openLink ("HTTPS://example.org/"); }, "xdg-open|HTTPS://example.org/" },
        { "empty mail", [&] { return DocumentViewer::openLink ("mailto:"); }, {} },
        { "empty", [&] { return DocumentViewer::openLink (""); }, {} },
        { "plain http", [&] { return DocumentViewer::openLink ("http://example.org/"); }, {} },
        { "a local file", [&] { return DocumentViewer::openLink ("file://" + manual.getFullPathName()); }, {} },
        { "a path", [&] { return DocumentViewer::openLink (manual.getFullPathName()); }, {} },
        { "an option", [&] { return DocumentViewer::openLink ("--manual"); }, {} },
        { "with a blank", [&] { return DocumentViewer::openLink ("https://example.org/ --x"); }, {} },
        { "with a line feed", [&] { return DocumentViewer::openLink ("mailto:a@b.org\nx"); }, {} },
        { "https without host", [&] { return DocumentViewer::openLink ("https:evil"); }, {} },
    };
    for (auto& c : cases)
    {
        // The record is cleared before each case so that a launch from an earlier case cannot
        // match a later one.
        opener.launched.clear();
        const auto result = c.open();
        // A call must report success exactly when a launch is expected.
        EXPECT_EQ (result.wasOk(), c.launched.isNotEmpty()) << c.what << ": " << result.getMessage().inEnglish();
        EXPECT_EQ (opener.launched.joinIntoString ("\n"), c.launched) << c.what;
    }
    EXPECT_FALSE (scratch.file ("ran").exists());
}
} // namespace cornavox::test
