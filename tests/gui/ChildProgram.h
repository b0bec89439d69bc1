#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

namespace cornavox::test
{
/** A program the test runs beside itself: started with extra environment
    variables, its standard output and error going to files, waited for with a
    time limit, and ended (SIGTERM, then SIGKILL) if it still runs when this
    object goes. */
class ChildProgram
{
public:
    struct Options
    {
        juce::StringArray arguments; ///< the program first
        juce::StringPairArray environment; ///< added to (or replacing in) the test's own
        juce::File output, errors; ///< where its standard output and error go; none: /dev/null
        int descriptorThree = -1; ///< passed to the program as its file descriptor 3 when set
        std::vector<std::string> environmentBytes; ///< "NAME=value" as bytes, which need not be text; added last
        std::vector<std::string> argumentBytes; ///< more arguments as bytes, which need not be text, after arguments
        juce::StringArray unset; ///< variables of the test's own environment left out of the program's
        std::string workingDirectory; ///< the program's, as bytes, which need not be text; empty: the test's own
    };

    explicit ChildProgram (const Options& options);
    ~ChildProgram();

    bool isStarted() const noexcept { return pid > 0; }
    pid_t getPid() const noexcept { return pid; }

    /** The exit code (a signal s gives 128 + s) once it has ended, or nothing
        when it still runs after timeoutMilliseconds. */
    std::optional<int> waitForExit (int timeoutMilliseconds);

    /** Sends a signal while it runs. */
    void signal (int signalNumber) const;

    /** Runs a program to its end (at most timeoutMilliseconds); its exit code
        and standard output, -1 when it could not start or did not end. */
    static int run (const juce::StringArray& arguments, const juce::StringPairArray& environment, juce::String& output,
                    int timeoutMilliseconds = 30000);

private:
    pid_t pid = -1;
    std::optional<int> exitCode;
};
} // namespace cornavox::test
