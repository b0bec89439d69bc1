#include "platform/ProgramRunner.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

namespace
{
bool isExecutable (const juce::File& file)
{
    return file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
}

juce::String checkArguments (const juce::StringArray& arguments, juce::File& program)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return "no program given";
    for (auto& argument : arguments)
        if (argument.isEmpty())
            return "an empty argument cannot be passed to " + arguments[0];

    program = ProgramRunner::findProgram (arguments[0]);
    if (!program.existsAsFile())
        return "program not found: " + arguments[0];
    return {};
}

juce::StringArray withProgram (const juce::StringArray& arguments, const juce::File& program)
{
    auto command = arguments;
    command.set (0, program.getFullPathName());
    return command;
}

// Launched programs are kept until they have ended so that they are reaped
// and leave no zombie behind.
std::vector<std::unique_ptr<juce::ChildProcess>>& launched()
{
    static std::vector<std::unique_ptr<juce::ChildProcess>> processes;
    return processes;
}
} // namespace

juce::File ProgramRunner::findProgram (const juce::String& program)
{
    if (juce::File::isAbsolutePath (program))
    {
        juce::File file (program);
        return isExecutable (file) ? file : juce::File();
    }
    if (program.isEmpty() || program.containsChar ('/') || program.containsChar ('\\'))
        return {};

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (auto& folder : juce::StringArray::fromTokens (path, ":", ""))
    {
        if (!juce::File::isAbsolutePath (folder))
            continue;
        auto candidate = juce::File (folder).getChildFile (program);
        if (isExecutable (candidate))
            return candidate;
    }
    return {};
}

ProgramRunner::Outcome ProgramRunner::run (const juce::StringArray& arguments)
{
    Outcome outcome;
    juce::File program;
    outcome.problem = checkArguments (arguments, program);
    if (outcome.problem.isNotEmpty())
        return outcome;

    juce::ChildProcess process;
    if (!process.start (withProgram (arguments, program),
                        juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        outcome.problem = "could not start " + program.getFullPathName();
        return outcome;
    }
    outcome.started = true;
    outcome.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);
    outcome.exitCode = static_cast<int> (process.getExitCode());
    return outcome;
}

juce::Result ProgramRunner::launch (const juce::StringArray& arguments)
{
    auto& processes = launched();
    processes.erase (std::remove_if (processes.begin(), processes.end(),
                                     [] (const std::unique_ptr<juce::ChildProcess>& p) { return !p->isRunning(); }),
                     processes.end());

    juce::File program;
    const auto problem = checkArguments (arguments, program);
    if (problem.isNotEmpty())
        return juce::Result::fail (problem);

    auto process = std::make_unique<juce::ChildProcess>();
    if (!process->start (withProgram (arguments, program), 0))
        return juce::Result::fail ("could not start " + program.getFullPathName());
    processes.push_back (std::move (process));
    return juce::Result::ok();
}
