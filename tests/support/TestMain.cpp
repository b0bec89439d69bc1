#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <cstdlib>

#include "BuildPaths.h"

// In the sanitizer build, the reports of code that is not ours that the
// sanitizer may pass over (tests/ubsan-suppressions.txt says which and why).
extern "C" const char* __ubsan_default_options()
{
    return "suppressions=" CORNAVOX_SOURCE_DIR "/tests/ubsan-suppressions.txt";
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Every test run gets its own program-files folder, never the user's.
    cornavox::test::TemporaryHome home;

    // JUCE connects to ":0.0" when DISPLAY is unset, which may be a virtual
    // display another test started and ends at any moment: losing it ends the
    // process from inside Xlib. Tests that want windows start their own display
    // and point DISPLAY at it; everything else runs with no display at all.
    ::setenv ("DISPLAY", ":no-display", 1);
    juce::ScopedJuceInitialiser_GUI juce; // message manager only; no display is opened
    return RUN_ALL_TESTS();
}
