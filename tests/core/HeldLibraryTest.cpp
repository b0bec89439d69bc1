// The commands of cornavox-offline beside a Cornavox that holds the library
// folder: those that write its shared files (the user's preset list, the
// configuration, the preferences) would write their own copies over what the
// holder saves meanwhile, and the test library's pipes and archive would
// change under the holder as it plays them, so they refuse before anything
// changes; those that only read run as ever.

#include "platform/LibraryLock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace cornavox::test;

namespace
{
/** Every file under folder (hidden ones too), by path, with its bytes. */
std::map<juce::String, juce::MemoryBlock> contentsOf (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> contents;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        entry.getFile().loadFileAsData (contents[entry.getFile().getRelativePathFrom (folder)]);
    return contents;
}
} // namespace

TEST (HeldLibrary, CommandsThatWriteItRefuseWhileItIsHeldAndChangeNothing)
{
    // "parameters" works on the library folder of CORNAVOX_HOME.
    TemporaryHome home;
    const auto library = home.folder().getChildFile ("Cornavox/Library");
    const auto path = library.getFullPathName();
    juce::String output;
    ASSERT_EQ (runOffline ({ "make-test-library", path }, output), 0) << output;
    const auto rendered = home.folder().getChildFile ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray args;
        bool writes;
        const char* remade = nullptr; // a file the command writes, removed first so that its work shows
    };
    const Case cases[] = {
        { { "preset-save-loop", "--library", path, "--seconds", "0.2" }, true },
        { { "parameters" }, true },
        { { "make-test-library", path }, true, "TestArchive.VNL" },
        { { "presets", "--library", path }, false },
        { { "render", "--library", path, "--seconds", "0.1", "--out", rendered }, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        if (c.remade != nullptr)
            ASSERT_TRUE (library.getChildFile (c.remade).deleteFile());
        const auto before = contentsOf (library);
        {
            // This process holds it, as a window would: the command is another process.
            LibraryLock holder (library);
            ASSERT_EQ (holder.getOutcome(), LibraryLock::Outcome::held);
            const int status = runOffline (c.args, output);
            if (c.writes)
            {
                EXPECT_EQ (status, 1) << output;
                const auto refusal = "is using the library folder " + path + ", and only that one saves into it";
                EXPECT_TRUE (output.contains (refusal + "; nothing was changed")) << output;
            }
            else
            {
                EXPECT_EQ (status, 0) << output;
            }
            EXPECT_TRUE (contentsOf (library) == before);
        }

        if (c.writes)
        {
            // Once nobody holds it, the command does its work.
            EXPECT_EQ (runOffline (c.args, output), 0) << output;
            EXPECT_FALSE (contentsOf (library) == before);
        }
    }
}
