#include <gtest/gtest.h>

#include "support/TestSupport.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Every test run gets its own program-files folder, never the user's.
    cornavox::test::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce; // message manager only; no display is opened
    return RUN_ALL_TESTS();
}
