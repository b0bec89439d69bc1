#include "support/TestSupport.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace cornavox::test
{
TemporaryHome::TemporaryHome()
{
    if (const char* value = std::getenv ("CORNAVOX_HOME"))
    {
        hadPrevious = true;
        previous = value;
    }

    // Test processes run in parallel: the name carries the process id, and
    // mkdtemp makes the folder atomically, so no two processes share one.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("cornavox-test-home-" + juce::String (::getpid()) + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary home");
    root = juce::File (pattern);
    ::setenv ("CORNAVOX_HOME", root.getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    if (hadPrevious)
        ::setenv ("CORNAVOX_HOME", previous.toRawUTF8(), 1);
    else
        ::unsetenv ("CORNAVOX_HOME");

    // Only ever our own freshly made folder.
    if (root.getFileName().startsWith ("cornavox-test-home"))
        root.deleteRecursively();
}

ScratchFolder::ScratchFolder()
{
    const char* home = std::getenv ("CORNAVOX_HOME");
    auto base = home != nullptr ? juce::File (home) : juce::File::getSpecialLocation (juce::File::tempDirectory);
    root = base.getNonexistentChildFile ("scratch", "", false);
    root.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    if (root.getFileName().startsWith ("scratch"))
        root.deleteRecursively();
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    while (!done() && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (2);
    return done();
}

namespace
{
int runCommand (const juce::StringArray& command, juce::String& output)
{
    juce::ChildProcess process;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        output = "could not start " + command[0];
        return -1;
    }

    output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    return static_cast<int> (process.getExitCode());
}
} // namespace

int runOffline (const juce::StringArray& args, juce::String& output)
{
    juce::StringArray command;
    command.add (CORNAVOX_OFFLINE_TOOL);
    command.addArray (args);
    return runCommand (command, output);
}

int runOfflineWithFileSizeLimit (juce::int64 maxFileBytes, const juce::StringArray& args, juce::String& output)
{
    // Writes past the limit fail with EFBIG instead of raising SIGXFSZ, which the shell ignores for the tool.
    juce::StringArray command { "/bin/sh", "-c", "trap '' XFSZ; exec prlimit --fsize=\"$0\" -- \"$@\"",
                                juce::String (maxFileBytes), CORNAVOX_OFFLINE_TOOL };
    command.addArray (args);
    return runCommand (command, output);
}

} // namespace cornavox::test
