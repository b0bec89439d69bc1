// Symbolic links in the library folder, tried through the offline tool: scans
// stay inside the folder (a link leaving it is skipped with one warning, file
// or folder alike), visit no folder twice, and end within seconds whatever the
// links lead to.

#include "platform/AppFolders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace cornavox::test
{

TEST (LibraryLinks, ScansStayInsideTheLibraryAndVisitEachFolderOnce)
{
    TemporaryHome home;
    const auto library = AppFolders::getLibraryFolder();
    const auto lib = library.getFullPathName();
    const auto outside = home.folder().getChildFile ("Outside");
    juce::String output;
    ASSERT_EQ (runOffline ({ "make-test-library", lib }, output), 0) << output;
    ASSERT_EQ (runOffline ({ "make-test-library", outside.getFullPathName() }, output), 0) << output;

    // Files that would show if they were read: an outside chanter definition and fingering map.
    ASSERT_TRUE (outside.getChildFile ("Outside.CTM")
                     .replaceWithText ("<MIDI_CONTROLEUR name=\"Outside Chanter\" id=\"9001\" fondamental=\"60\">"
                                       "<NOTE midi=\"60\"/></MIDI_CONTROLEUR>"));
    ASSERT_TRUE (
        outside.getChildFile ("Outside.KRM").replaceWithText ("<M><E fingering=\"????????\" note=\"5\"/></M>"));

    const struct
    {
        const char* link;
        juce::String target;
        bool leaves; // a warning names it; false: inside, followed or silently met again
    } links[] = {
        { "root", "/", true },
        { "Elsewhere", outside.getChildFile ("TestPipes").getFullPathName(), true },
        { "Linked.VNL", outside.getChildFile ("TestArchive.VNL").getFullPathName(), true },
        { "Linked.CTM", outside.getChildFile ("Outside.CTM").getFullPathName(), true },
        { "Linked.KRM", outside.getChildFile ("Outside.KRM").getFullPathName(), true },
        { "Extra/Up", "..", false }, // a loop back to the library folder
        { "Again", "TestPipes", false }, // one folder under two names
        { "Extra/Again.CHT", "small.cht", false }, // a file under two names: both are files of the library
    };
    for (auto& l : links)
        ASSERT_EQ (::symlink (l.target.toRawUTF8(), library.getChildFile (l.link).getFullPathName().toRawUTF8()), 0);

    auto warning = [&] (const char* link) { return library.getChildFile (link).getFullPathName() + " leads outside"; };

    const struct
    {
        juce::StringArray args;
        juce::StringArray shown, hidden; // texts of the output
        juce::StringArray warned; // the links whose scans this run makes, each told once
    } runs[] = {
        { { "list-library", lib },
          { "TestChanter.CHT", "Again.CHT" },
          { "Library/Elsewhere\n", "Linked.VNL\n" },
          { "root", "Elsewhere", "Linked.VNL" } },
        { { "chanters" }, { "Redpipe - GHB Standard" }, { "Outside Chanter" }, { "root", "Elsewhere", "Linked.CTM" } },
        { { "presets", "--library", lib }, { "Test Pipes" }, {}, { "root", "Elsewhere", "Linked.VNL" } },
        { { "render", "--library", lib, "--seconds", "0.1", "--out",
            home.folder().getChildFile ("o.wav").getFullPathName() },
          { "rendered" },
          {},
          { "root", "Elsewhere", "Linked.VNL", "Linked.CTM", "Linked.KRM" } },
    };

    for (auto& run : runs)
    {
        SCOPED_TRACE (run.args.joinIntoString (" "));
        ASSERT_EQ (runOffline (run.args, output, 60), 0) << output;
        for (auto& text : run.shown)
            EXPECT_TRUE (output.contains (text)) << text << "\n" << output;
        for (auto& text : run.hidden)
            EXPECT_FALSE (output.contains (text)) << text << "\n" << output;
        for (auto& l : links)
            EXPECT_EQ (occurrences (output, warning (l.link)), run.warned.contains (l.link) ? 1 : 0) << l.link << "\n"
                                                                                                     << output;
    }

    // The test folder is listed once, under one of its names.
    ASSERT_EQ (runOffline ({ "list-library", lib }, output, 60), 0) << output;
    EXPECT_EQ (occurrences (output, "chanters: TestChanter.CHT"), 1) << output;
    EXPECT_EQ (occurrences (output, "archive "), 1) << output;
}
} // namespace cornavox::test
