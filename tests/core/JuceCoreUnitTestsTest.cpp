// The own unit tests of juce_core and juce_audio_devices, run against the
// copies of them this build compiles (with our changes to them). Each of the
// framework's tests is a test here, so that a failure names it and prints the
// framework's messages.

#include "support/TestSupport.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// The framework's network tests open sockets and pipes that a build machine
// may not allow; nothing of ours changes what they check.
bool isRunHere (const juce::UnitTest& test)
{
    return test.getCategory() != "Networking";
}

std::vector<juce::UnitTest*> testsRunHere()
{
    std::vector<juce::UnitTest*> tests;

    for (auto* test : juce::UnitTest::getAllTests())
        if (isRunHere (*test))
            tests.push_back (test);

    return tests;
}

/** Keeps what the tests say instead of printing it, to show it with a failure. */
class QuietRunner final : public juce::UnitTestRunner
{
public:
    juce::StringArray log;

private:
    void logMessage (const juce::String& message) override { log.add (message); }
};

/** A failure the framework's tests cannot avoid here: root may write to a file
    it made read-only, and the file test checks that nobody can. */
int excusedFailures (const juce::UnitTestRunner::TestResult& result)
{
    const bool runAsRoot = ::geteuid() == 0;
    return runAsRoot && result.unitTestName == "Files" && result.subcategoryName == "Writing" ? 1 : 0;
}

class JuceCoreUnitTests : public ::testing::TestWithParam<juce::UnitTest*>
{
};

TEST_P (JuceCoreUnitTests, Pass)
{
    // Some of the framework's tests leave files in the temporary folder: they
    // get one of their own, which goes with the test.
    const cornavox::test::ScratchFolder temporary;
    const cornavox::test::EnvironmentValue temporaryFolder ("TMPDIR",
                                                            temporary.folder().getFullPathName().toStdString());

    QuietRunner runner;
    runner.setAssertOnFailure (false);
    runner.setPassesAreLogged (false);
    // A fixed seed, so that a failure of a test that draws random values comes back.
    runner.runTests ({ GetParam() }, 0x436f726e);

    ASSERT_GT (runner.getNumResults(), 0);

    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        const auto& result = *runner.getResult (i);
        EXPECT_LE (result.failures, excusedFailures (result))
            << result.unitTestName << " / " << result.subcategoryName << ": " << result.failures << " of "
            << (result.passes + result.failures) << " checks failed\n"
            << runner.log.joinIntoString ("\n");
    }
}

std::string lettersAndDigitsOf (const juce::String& name)
{
    return name.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").toStdString();
}

/** The framework's name of the test, with its place in the list where two share a name. */
std::string nameOf (const ::testing::TestParamInfo<juce::UnitTest*>& info)
{
    const auto name = lettersAndDigitsOf (info.param->getName());
    int sharing = 0;

    for (auto* test : testsRunHere())
        sharing += lettersAndDigitsOf (test->getName()) == name ? 1 : 0;

    return sharing > 1 ? name + std::to_string (info.index) : name;
}

INSTANTIATE_TEST_SUITE_P (Framework, JuceCoreUnitTests, ::testing::ValuesIn (testsRunHere()), nameOf);

TEST (JuceCoreUnitTestsHere, IncludeTheTestsOfWhatWeChange)
{
    // The tests are compiled into the build's juce_core and juce_audio_devices:
    // without them the suite above would pass on nothing. Those of the text
    // classes and of the device manager.
    juce::StringArray names;

    for (auto* test : testsRunHere())
        names.add (test->getName());

    for (const char* name :
         { "String class", "JSON", "XmlElement", "CharacterFunctions", "Files", "AudioDeviceManager" })
        EXPECT_TRUE (names.contains (name)) << name;
}
} // namespace
