/*
 * Starts a program with posix_spawnp, building its argument and environment arrays from juce
 * strings and raw bytes. The program's output and errors go to files, and SIGPIPE and SIGXFSZ are
 * put back to their default handling. waitForExit polls waitpid and caches the exit code. signal
 * and the destructor check that code, so a reaped process id is not signalled again. The
 * destructor sends SIGTERM to a program that is still running, then SIGKILL if it has not ended;
 * run wraps all of this for one call that captures standard output.
 */
#include "ChildProgram.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace cornavox::test
{
namespace
{
// Every name in unset, extra or bytes is dropped from this process's environ. Then extra's pairs
// are added, and bytes go last. For example, with A=1 and B=2 in environ, unset {A} and extra {B:
// 3}, the result is just B=3.
std::vector<std::string> environmentWith (const juce::StringPairArray& extra, const std::vector<std::string>& bytes,
                                          const juce::StringArray& unset)
{
    std::vector<std::string> replaced;
    for (auto& name : unset)
        replaced.push_back (name.toStdString());
    for (auto& key : extra.getAllKeys())
        replaced.push_back (key.toStdString());
    for (auto& entry : bytes)
        replaced.push_back (entry.substr (0, entry.find ('=')));

    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        if (std::find (replaced.begin(), replaced.end(), text.substr (0, text.find ('='))) == replaced.end())
            result.push_back (text);
    }
    for (auto& key : extra.getAllKeys())
        if (std::find (replaced.begin() + unset.size() + extra.size(), replaced.end(), key.toStdString())
            == replaced.end())
            result.push_back ((key + "=" + extra[key]).toStdString());
    result.insert (result.end(), bytes.begin(), bytes.end());
    return result;
}

int openForOutput (const juce::File& file)
{
    // A default-constructed File means no destination. O_CLOEXEC keeps the descriptor out of the
    // child except where the dup2 actions place it.
    auto path = file == juce::File() ? std::string ("/dev/null") : file.getFullPathName().toStdString();
    return ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}
} // namespace

ChildProgram::ChildProgram (const Options& options)
{
    std::vector<std::string> arguments;
    for (auto& argument : options.arguments)
        arguments.push_back (argument.toStdString());
    // argv[0] is the first string argument, which posix_spawnp looks up on PATH.
    arguments.insert (arguments.end(), options.argumentBytes.begin(), options.argumentBytes.end());
    auto environment = environmentWith (options.environment, options.environmentBytes, options.unset);

    // argv and envp point into arguments and environment, which live until the constructor ends
    // and so outlive the spawn.
    std::vector<char*> argv, envp;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    for (auto& e : environment)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    // One file for both shares one descriptor, so neither overwrites the other.
    const int out = openForOutput (options.output);
    const int err = options.errors == options.output && options.output != juce::File()
                        ? ::fcntl (out, F_DUPFD_CLOEXEC, 0)
                        : openForOutput (options.errors);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, err, STDERR_FILENO);
    if (options.descriptorThree >= 0)
        posix_spawn_file_actions_adddup2 (&actions, options.descriptorThree, 3);
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np (&actions, options.workingDirectory.c_str());

    // The signals a program ignores at its start are its own doing, as when
    // a user's shell starts it, whatever this process inherited.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t defaults;
    sigemptyset (&defaults);
    for (int number : { SIGPIPE, SIGXFSZ })
        sigaddset (&defaults, number);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);
    // On failure pid becomes -1, which isStarted, signal, waitForExit and the destructor all treat
    // as having no process.
    if (posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
        pid = -1;

    // The child holds its own copies of out and err, so the parent closes its copies after the
    // spawn.
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    ::close (out);
    ::close (err);
}

ChildProgram::~ChildProgram()
{
    // There is nothing to end when the spawn failed or the exit has already been recorded.
    if (pid <= 0 || exitCode.has_value())
        return;
    signal (SIGTERM);
    // Each wait lasts up to 5000 ms, so the destructor can block for ten seconds. The second wait
    // reaps the killed process.
    if (!waitForExit (5000).has_value())
    {
        signal (SIGKILL);
        waitForExit (5000);
    }
}

std::optional<int> ChildProgram::waitForExit (int timeoutMilliseconds)
{
    if (exitCode.has_value() || pid <= 0)
        return exitCode;

    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    for (;;)
    {
        int status = 0;
        // WNOHANG keeps waitpid from blocking, so the loop can check the deadline every 10 ms.
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            // A child killed by a signal gives 128 plus that signal, so SIGKILL gives 137.
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            return exitCode;
        }
        if (juce::Time::getMillisecondCounter() >= deadline)
            return std::nullopt;
        juce::Thread::sleep (10);
    }
}

void ChildProgram::signal (int signalNumber) const
{
    // Once exitCode is set the pid may already belong to another process, so no signal is sent.
    if (pid > 0 && !exitCode.has_value())
        ::kill (pid, signalNumber);
}

int ChildProgram::run (const juce::StringArray& arguments, const juce::StringPairArray& environment,
                       juce::String& output, int timeoutMilliseconds)
{
    juce::TemporaryFile captured;
    std::optional<int> code;
    {
        // errors is left empty, so it goes to /dev/null. The block ends the program before the
        // file is read, so the output is complete.
        ChildProgram program ({ arguments, environment, captured.getFile(), {} });
        code = program.waitForExit (timeoutMilliseconds);
    }
    output = captured.getFile().loadFileAsString();
    // The result is -1 when the program never started or had not ended by the timeout.
    return code.value_or (-1);
}
} // namespace cornavox::test
