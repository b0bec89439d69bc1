#include "platform/ProgramRunner.h"

#include "OwnMessageBuilders.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
bool isExecutable (const juce::File& file)
{
    return file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
}

Message checkArguments (const juce::StringArray& arguments, juce::File& program)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return Messages::noProgramGiven();
    for (auto& argument : arguments)
        if (argument.isEmpty())
            return Messages::emptyArgument (arguments[0]);

    program = ProgramRunner::findProgram (arguments[0]);
    if (!program.existsAsFile())
        return Messages::programNotFound (arguments[0]);
    return {};
}

juce::StringArray withProgram (const juce::StringArray& arguments, const juce::File& program)
{
    auto command = arguments;
    command.set (0, program.getFullPathName());
    return command;
}

using Clock = std::chrono::steady_clock;

/** How long a killed program is waited for before it is left to be reaped later. */
constexpr int groupEndMilliseconds = 2000;

int millisecondsUntil (Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
    return static_cast<int> (juce::jlimit<long long> (0, std::numeric_limits<int>::max(), left));
}

/** Where a started program's standard output and error go, and which
    descriptors of this process it is handed besides. */
struct Streams
{
    static constexpr int discarded = -1, inherited = -2;
    int output = discarded; // a descriptor for both, or discarded (/dev/null) or inherited (this process's own)
    std::vector<int> handed; // given to the program as 3, 4, ... in order
};

/** Where a started program stands: in this process's group, or in a
    process group of its own. */
enum class Standing
{
    sameGroup,
    ownGroup
};

/** Starts command (its program as an absolute path) with its input empty,
    its output and error as streams says, and no other descriptor of this
    process but those streams hands it: the window's display connection, the
    sound server's sockets and the pipes of other programs stay here, so
    that a program left running holds none of them open. The child begins
    with no signal blocked, and the quit signals and those this process
    ignores (SIGPIPE, SIGXFSZ: an ignored signal stays ignored across exec)
    at their defaults, as a shell would start it, where standing says. The
    child's id, or -1 when it could not be started. */
pid_t spawn (const juce::StringArray& command, const Streams& streams, Standing standing)
{
    // A handed descriptor is first moved above the numbers it is handed as,
    // so that putting one in place never closes another still to be moved.
    std::vector<int> moved;
    const int firstFree = 3 + static_cast<int> (streams.handed.size());
    for (int fd : streams.handed)
    {
        moved.push_back (::fcntl (fd, F_DUPFD_CLOEXEC, firstFree));
        if (moved.back() < 0)
        {
            for (int m : moved)
                if (m >= 0)
                    ::close (m);
            return -1;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    if (streams.output >= 0)
    {
        posix_spawn_file_actions_adddup2 (&actions, streams.output, 1);
        posix_spawn_file_actions_adddup2 (&actions, streams.output, 2);
    }
    else if (streams.output == Streams::discarded)
    {
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    }
    for (size_t n = 0; n < moved.size(); ++n)
        posix_spawn_file_actions_adddup2 (&actions, moved[n], 3 + static_cast<int> (n));
    posix_spawn_file_actions_addclosefrom_np (&actions, firstFree);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none, defaults;
    sigemptyset (&none);
    sigemptyset (&defaults);
    for (int signal : { SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD })
        sigaddset (&defaults, signal);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (standing == Standing::ownGroup)
    {
        posix_spawnattr_setpgroup (&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags (&attributes, flags);

    std::vector<std::string> texts;
    for (auto& argument : command)
        texts.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back (text.data());
    argv.push_back (nullptr);

    pid_t child = -1;
    const int failed = ::posix_spawn (&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    for (int m : moved)
        ::close (m);
    return failed == 0 ? child : -1;
}

/** A program started in a process group of its own with its output (standard
    output and error together) on a pipe, so that reading, waiting and killing
    can all be bounded by one deadline. Whatever happens, the destructor
    leaves no process unreaped: a child still running is killed first. */
class Child
{
public:
    Child() = default;

    ~Child()
    {
        if (readEnd >= 0)
            ::close (readEnd);
        if (pid > 0)
            killGroup();
    }

    bool start (const juce::StringArray& command)
    {
        int fds[2];
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return false;
        pid = spawn (command, Streams { fds[1], {} }, Standing::ownGroup);
        ::close (fds[1]);
        if (pid <= 0)
        {
            pid = 0;
            ::close (fds[0]);
            return false;
        }
        readEnd = fds[0];
        return true;
    }

    /** Reads the output until every writer has closed it (true) or the
        deadline passes (false). Bytes past maxOutputBytes are dropped. */
    bool collectOutput (juce::MemoryOutputStream& output, Clock::time_point deadline)
    {
        char buffer[4096];
        for (;;)
        {
            pollfd entry { readEnd, POLLIN, 0 };
            const int ready = ::poll (&entry, 1, millisecondsUntil (deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;

            const auto got = ::read (readEnd, buffer, sizeof (buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return true;
            const auto room = static_cast<juce::int64> (ProgramRunner::maxOutputBytes) - output.getDataSize();
            if (room > 0)
                output.write (buffer, static_cast<size_t> (juce::jmin<juce::int64> (room, got)));
        }
    }

    /** Waits until the child has ended (true) or the deadline passes (false). */
    bool waitForEnd (Clock::time_point deadline)
    {
        for (;;)
        {
            const auto done = ::waitpid (pid, &status, WNOHANG);
            if (done == pid)
            {
                reaped = true;
                return true;
            }
            if (done < 0 && errno != EINTR)
            {
                reaped = true; // not ours to wait for any more
                status = -1;
                return true;
            }
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    /** Kills the child's whole process group and reaps the child. */
    void killGroup()
    {
        if (!std::exchange (reaped, true))
            ProgramRunner::endGroup (pid, groupEndMilliseconds, &status);
    }

    /** The exit status, or -1 for a child ended by a signal. */
    int getExitCode() const { return WIFEXITED (status) ? WEXITSTATUS (status) : -1; }

private:
    pid_t pid = 0;
    int readEnd = -1;
    int status = -1;
    bool reaped = false;

    JUCE_DECLARE_NON_COPYABLE (Child)
};

// Killed programs that had not gone by their deadline, and launched ones whose
// end the message loop is not told of, are kept until they have ended so that
// they are reaped at the next start of a program and leave no zombie behind.
// Each is reaped by one owner only, here or by its watch below: a process
// reaped, its number may be given to another.
std::mutex& launchedLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<pid_t>& launched()
{
    static std::vector<pid_t> processes;
    return processes;
}

void keepUntilEnded (pid_t process)
{
    const std::scoped_lock lock (launchedLock());
    launched().push_back (process);
}

void reapTheEnded()
{
    const std::scoped_lock lock (launchedLock());
    auto& processes = launched();
    processes.erase (std::remove_if (processes.begin(), processes.end(),
                                     [] (pid_t process)
                                     {
                                         int status = 0;
                                         const auto done = ::waitpid (process, &status, WNOHANG);
                                         return done == process || (done < 0 && errno == ECHILD);
                                     }),
                     processes.end());
}

/** A launched program and the descriptor (a pidfd) that becomes readable
    once it ends, owned by whatever holds the watch last: the message loop
    while it watches the descriptor, the message that asks it to until then.
    When the last lets it go (the program reaped, or the loop gone before its
    end), the descriptor is closed, and a program not reaped is kept for the
    next start. */
struct EndWatch
{
    EndWatch (pid_t processIn, int descriptorIn) : process (processIn), descriptor (descriptorIn) {}

    ~EndWatch()
    {
        if (!reaped)
            keepUntilEnded (process);
        ::close (descriptor);
    }

    const pid_t process;
    const int descriptor;
    bool reaped = false;

    JUCE_DECLARE_NON_COPYABLE (EndWatch)
};

/** Reaps process, a child of ours that nothing else waits for, as soon as it
    ends, on the message thread, so that no other thread ever waits for it. */
void reapWhenEnded (pid_t process)
{
    // By its system call: the C library's header of it declares it without C linkage.
    const int descriptor = static_cast<int> (::syscall (SYS_pidfd_open, process, 0));
    if (descriptor < 0)
    {
        keepUntilEnded (process);
        return;
    }
    const auto watch = std::make_shared<EndWatch> (process, descriptor);
    // The run loop is only touched on the message thread, where it is deleted
    // and where no poll of its holds its lock. Not delivered, the message
    // lets the watch go.
    juce::MessageManager::callAsync (
        [watch]
        {
            juce::LinuxEventLoop::registerFdCallback (
                watch->descriptor,
                [watch] (int descriptor)
                {
                    int status = 0;
                    pid_t done;
                    do
                        done = ::waitpid (watch->process, &status, WNOHANG);
                    while (done < 0 && errno == EINTR);
                    // Readable, it has ended; an error says it is not ours to reap.
                    watch->reaped = done != 0;
                    juce::LinuxEventLoop::unregisterFdCallback (descriptor);
                },
                POLLIN);
        });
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

ProgramRunner::Outcome ProgramRunner::run (const juce::StringArray& arguments, int timeoutMilliseconds)
{
    Outcome outcome;
    juce::File program;
    outcome.problem = checkArguments (arguments, program);
    if (!outcome.problem.isEmpty())
        return outcome;

    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMilliseconds));
    Child child;
    if (!child.start (withProgram (arguments, program)))
    {
        outcome.problem = Messages::couldNotStart (program.getFullPathName());
        return outcome;
    }
    outcome.started = true;

    juce::MemoryOutputStream output;
    const bool ended = child.collectOutput (output, deadline) && child.waitForEnd (deadline);
    outcome.output = juce::String::createStringFromData (output.getData(), static_cast<int> (output.getDataSize()));
    if (!ended)
    {
        child.killGroup();
        outcome.timedOut = true;
        outcome.problem = Messages::programStopped (program.getFileName(), { timeoutMilliseconds / 1000.0, 1 });
        return outcome;
    }
    outcome.exitCode = child.getExitCode();
    return outcome;
}

Status ProgramRunner::launch (const juce::StringArray& arguments)
{
    reapTheEnded();

    juce::File program;
    const auto problem = checkArguments (arguments, program);
    if (!problem.isEmpty())
        return Status::fail (problem);

    const auto process = spawn (withProgram (arguments, program), Streams {}, Standing::sameGroup);
    if (process <= 0)
        return Status::fail (Messages::couldNotStart (program.getFullPathName()));
    reapWhenEnded (process);
    return Status::ok();
}

pid_t ProgramRunner::startGroup (const juce::StringArray& arguments, std::initializer_list<int> handed)
{
    reapTheEnded();
    juce::File program;
    if (!checkArguments (arguments, program).isEmpty())
        return -1;
    // Not a group's leader, so that it can make a session of its own.
    return spawn (withProgram (arguments, program), Streams { Streams::inherited, handed }, Standing::sameGroup);
}

bool ProgramRunner::endGroup (pid_t child, int timeoutMilliseconds, int* status)
{
    if (child <= 0)
        return true;
    // The group is still ours: the child, even ended, is not reaped yet.
    // Before the child has made it, there is no such group.
    ::kill (-child, SIGKILL);
    ::kill (child, SIGKILL);
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMilliseconds));
    int ended = 0;
    for (;;)
    {
        const auto done = ::waitpid (child, &ended, WNOHANG);
        if (done == child || (done < 0 && errno == ECHILD))
        {
            if (status != nullptr)
                *status = done == child ? ended : -1;
            return true;
        }
        if (Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // Killed, it goes as soon as the system lets it (out of a wait on a
    // device or a network file system): it is reaped then.
    keepUntilEnded (child);
    return false;
}
