// The application and the developer program refuse an argument they do not
// understand, naming it, with status 2, before they look for a display or
// make anything; asked for their usage, they print it and end with 0.

#include "ChildProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include "BuildPaths.h"

namespace cornavox::test
{
TEST (ProgramArguments, TheApplicationAndTheDeveloperProgramRefuseWhatTheyDoNotUnderstand)
{
    // Each run has a temporary home folder. Its state is taken before each run and compared
    // afterwards, so a refused argument must create or change nothing there.
    TemporaryHome home;
    const struct
    {
        const char* program;
        juce::StringArray args;
        // status is the expected exit code. said is a fragment expected on standard output when
        // status is 0, and on standard error otherwise.
        int status;
        const char* said;
    } cases[] = {
        { CORNAVOX_APP, { "--help" }, 0, "usage: Cornavox\n" },
        { CORNAVOX_APP, { "-h" }, 0, "usage: Cornavox\n" },
        { CORNAVOX_APP, { "--bogus" }, 2, "Cornavox: unknown argument --bogus\nusage: Cornavox\n" },
        { CORNAVOX_APP, { "tune.bww" }, 2, "Cornavox: unknown argument tune.bww\n" },
#ifdef CORNAVOX_DEVTOOLS
        { CORNAVOX_DEVTOOLS, { "--help" }, 0, "usage: cornavox-devtools sound-editor|" },
        { CORNAVOX_DEVTOOLS, { "help" }, 0, "usage: cornavox-devtools sound-editor|" },
        { CORNAVOX_DEVTOOLS, { "sound-editor", "--no-audio", "--help" }, 0, "usage: cornavox-devtools sound-editor|" },
        { CORNAVOX_DEVTOOLS, { "sound-edtor" }, 2, "cornavox-devtools: unknown tool: sound-edtor\nusage: " },
        { CORNAVOX_DEVTOOLS, { "sound-editor", "--bogus", "x" }, 2, "cornavox-devtools: unknown option: --bogus\n" },
        { CORNAVOX_DEVTOOLS, { "sound-editor", "--preset" }, 2, "cornavox-devtools: --preset needs a value\n" },
        { CORNAVOX_DEVTOOLS,
          { "sound-editor", "--preset", "1001", "--preset", "1002" },
          2,
          "cornavox-devtools: --preset is given twice\n" },
        { CORNAVOX_DEVTOOLS,
          { "sound-editor", "--library", "" },
          2,
          "cornavox-devtools: --library needs a path, not an empty one\n" },
        { CORNAVOX_DEVTOOLS,
          { "sound-editor", "--snapshot", "" },
          2,
          "cornavox-devtools: --snapshot needs a path, not an empty one\n" },
#endif
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.program) + " " + c.args.joinIntoString (" "));
        const auto before = folderStateOf (home.folder());
        const juce::TemporaryFile output, errors;
        // The program is the first argument and the case's arguments follow it. Standard output
        // and standard error go to the two temporary files.
        ChildProgram::Options options { { c.program }, {}, output.getFile(), errors.getFile() };
        options.arguments.addArray (c.args);
        // Without a display, what is not refused ends at once, with 1.
        options.unset.add ("DISPLAY");
        ChildProgram program (options);
        // The expected status is wrapped in an optional so it can be compared directly with what
        // waitForExit gives after up to 60 seconds.
        EXPECT_EQ (program.waitForExit (60000), std::optional<int> (c.status));
        const auto printed = output.getFile().loadFileAsString(), said = errors.getFile().loadFileAsString();
        // For example, --bogus ends with 2, so standard error must contain the refusal and the
        // usage line, and standard output must be empty. --help ends with 0, so the roles of the
        // two streams swap.
        EXPECT_TRUE ((c.status == 0 ? printed : said).contains (c.said)) << printed << said;
        EXPECT_EQ (c.status == 0 ? said : printed, "");
        // Nothing under the home folder may differ after the run.
        EXPECT_EQ (changedPaths (before, folderStateOf (home.folder())), std::vector<std::string>());
    }
}
} // namespace cornavox::test
