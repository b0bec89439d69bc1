#include "PrivateSharedMemory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cornavox::test
{
namespace
{
juce::String failure (const char* step)
{
    return juce::String (step) + ": " + juce::String (std::strerror (errno));
}

bool writeProcFile (const char* path, const std::string& text)
{
    const int fd = ::open (path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write (fd, text.data(), text.size()) == static_cast<ssize_t> (text.size());
    ::close (fd);
    return written;
}

/** In a mount namespace of this process's own: an empty tmpfs over /dev/shm,
    the mounts made private first so that it stays out of the machine's view.
    Empty, or the step that failed. */
juce::String mountPrivateShm()
{
    if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failure ("making the mounts private");
    if (::mount ("cornavox-test-shm", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        return failure ("mounting a tmpfs on /dev/shm");
    return {};
}

/** New user and mount namespaces, this process's user and group mapped to
    themselves, the private /dev/shm mounted; then every capability the new
    namespace gave is dropped again, so that the tests see the permissions
    they would see outside (a user of no privilege reads none of its files
    that it made unreadable). Empty, or the step that failed. */
juce::String enterUserNamespace()
{
    const auto uid = ::getuid();
    const auto gid = ::getgid();
    if (::unshare (CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return errno == EINVAL ? juce::String ("unshare: the process already runs threads")
                               : failure ("unshare (user and mount namespaces)");
    if (!writeProcFile ("/proc/self/setgroups", "deny")
        || !writeProcFile ("/proc/self/uid_map", std::to_string (uid) + " " + std::to_string (uid) + " 1")
        || !writeProcFile ("/proc/self/gid_map", std::to_string (gid) + " " + std::to_string (gid) + " 1"))
        return failure ("mapping the user into the new user namespace");
    if (auto problem = mountPrivateShm(); problem.isNotEmpty())
        return problem;
    if (uid != 0)
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct none[2] {};
        if (::syscall (SYS_capset, &header, none) != 0)
            return failure ("dropping the capabilities of the new user namespace");
    }
    return {};
}

/** enterUserNamespace tried in a child first: a process that has entered a
    user namespace but could not map itself into it is left as nobody. */
juce::String tryUserNamespaceInAChild()
{
    int fds[2];
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return failure ("pipe");
    const pid_t child = ::fork();
    if (child < 0)
        return failure ("fork");
    if (child == 0)
    {
        const auto problem = enterUserNamespace().toStdString();
        [[maybe_unused]] auto written = ::write (fds[1], problem.data(), problem.size());
        ::_exit (problem.empty() ? 0 : 1);
    }
    ::close (fds[1]);
    std::string problem;
    char buffer[256];
    for (ssize_t n; (n = ::read (fds[0], buffer, sizeof (buffer))) > 0;)
        problem.append (buffer, static_cast<size_t> (n));
    ::close (fds[0]);
    int status = 0;
    ::waitpid (child, &status, 0);
    if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
        return {};
    return problem.empty() ? juce::String ("the trial in a child process did not end well") : juce::String (problem);
}

SharedMemoryIsolation isolate()
{
    juce::String problems;
    if (::geteuid() == 0)
    {
        if (::unshare (CLONE_NEWNS) == 0)
        {
            const auto problem = mountPrivateShm();
            if (problem.isEmpty())
                return { true, "a mount namespace of its own" };
            // The new namespace holds the same mounts as the old one: harmless.
            return { false, problem };
        }
        problems = failure ("unshare (mount namespace)") + "; ";
    }
    auto problem = tryUserNamespaceInAChild();
    if (problem.isEmpty())
        problem = enterUserNamespace();
    if (problem.isEmpty())
        return { true, "user and mount namespaces of its own" };
    return { false, problems + problem };
}

/** Every interface test process has its /dev/shm of its own before its first
    test, while it still runs one thread. */
class PrivateSharedMemoryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { usePrivateSharedMemory(); }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new PrivateSharedMemoryEnvironment);

// The table as jackd2 1.9 lays it out at the start of "/jack-shm-registry":
// a 24-byte head (the magic number "JACK" first, the head's length at byte
// 16) and eight places of 264 bytes, each a process id and a name. A SysV
// semaphore of a fixed key is the lock every JACK program takes to change it.
constexpr const char* tablePath = "/dev/shm/jack-shm-registry";
constexpr juce::uint32 tableMagic = 0x4a41434b, headLength = 24, placeLength = 264, places = 8;
constexpr key_t tableLockKey = 0x282929;

/** Whether process pid exists and has not ended: a server killed while its
    parent does not look is a zombie, which still answers kill (pid, 0). */
bool isRunning (int pid)
{
    if (::kill (pid, 0) != 0 && errno == ESRCH)
        return false;
    // One whose state cannot be read (another process namespace's, or gone
    // since) is left alone.
    return processState (pid) != 'Z';
}

/** The table mapped for reading and writing, when it is laid out as expected. */
class MappedTable
{
public:
    MappedTable()
    {
        fd = ::open (tablePath, O_RDWR | O_CLOEXEC);
        struct stat info
        {
        };
        if (fd < 0 || ::fstat (fd, &info) != 0 || info.st_size < headLength + places * placeLength)
            return;
        auto* mapped = ::mmap (nullptr, headLength + places * placeLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED)
            return;
        bytes = static_cast<char*> (mapped);
        if (field (0) != tableMagic || field (16) != headLength + places * placeLength)
        {
            ::munmap (bytes, headLength + places * placeLength);
            bytes = nullptr;
        }
    }

    ~MappedTable()
    {
        if (bytes != nullptr)
            ::munmap (bytes, headLength + places * placeLength);
        if (fd >= 0)
            ::close (fd);
    }

    bool isValid() const { return bytes != nullptr; }
    char* place (juce::uint32 index) const { return bytes + headLength + index * placeLength; }

    JackTablePlace read (juce::uint32 index) const
    {
        JackTablePlace result;
        std::memcpy (&result.pid, place (index), sizeof (int));
        result.name = juce::String::fromUTF8 (
            place (index) + sizeof (int),
            static_cast<int> (strnlen (place (index) + sizeof (int), placeLength - sizeof (int))));
        result.running = result.pid > 0 && isRunning (result.pid);
        return result;
    }

private:
    juce::uint32 field (size_t offset) const
    {
        juce::uint32 value;
        std::memcpy (&value, bytes + offset, sizeof (value));
        return value;
    }

    int fd = -1;
    char* bytes = nullptr;
};

/** JACK's lock on the table, held for this object's life when isLocked(). */
class TableLock
{
public:
    TableLock()
    {
        semaphore = ::semget (tableLockKey, 0, 0);
        if (semaphore < 0)
            return;
        sembuf take { 0, -1, SEM_UNDO };
        const timespec patience { 10, 0 };
        locked = ::semtimedop (semaphore, &take, 1, &patience) == 0;
    }

    ~TableLock()
    {
        if (!locked)
            return;
        sembuf give { 0, 1, SEM_UNDO };
        ::semop (semaphore, &give, 1);
    }

    bool isLocked() const { return locked; }

private:
    int semaphore = -1;
    bool locked = false;
};
} // namespace

const SharedMemoryIsolation& usePrivateSharedMemory()
{
    static const SharedMemoryIsolation isolation = isolate();
    return isolation;
}

std::vector<JackTablePlace> readJackTable()
{
    std::vector<JackTablePlace> result;
    MappedTable table;
    if (table.isValid())
        for (juce::uint32 i = 0; i < places; ++i)
            result.push_back (table.read (i));
    return result;
}

int freePlacesOfEndedJackServers()
{
    MappedTable table;
    if (!table.isValid())
        return 0;
    // Without JACK's lock (there is none, or another program keeps it for
    // seconds) the table is left as it is.
    TableLock lock;
    if (!lock.isLocked())
        return 0;
    int freed = 0;
    for (juce::uint32 i = 0; i < places; ++i)
    {
        const auto place = table.read (i);
        if (place.pid > 0 && !place.running)
        {
            std::memset (table.place (i), 0, placeLength);
            ++freed;
        }
    }
    return freed;
}
} // namespace cornavox::test
