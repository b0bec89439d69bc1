#include "support/TestSupport.h"
#include "platform/MessageThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <malloc.h>
#include <memory>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "BuildPaths.h"

namespace cornavox::test
{
juce::String english (const std::vector<Message>& messages)
{
    juce::StringArray lines;
    for (auto& message : messages)
        lines.add (message.inEnglish());
    return lines.joinIntoString ("\n");
}

FolderState folderStateOf (const juce::File& folder)
{
    const std::filesystem::path root (folder.getFullPathName().toStdString());
    FolderState state;
    const auto describe = [&] (const std::filesystem::path& path)
    {
        struct stat status = {};
        if (::lstat (path.c_str(), &status) != 0)
            return std::string ("gone");
        auto text = std::to_string (status.st_mode) + " " + std::to_string (status.st_ino) + " "
            + std::to_string (status.st_mtim.tv_sec) + "." + std::to_string (status.st_mtim.tv_nsec);
        if (S_ISREG (status.st_mode))
        {
            juce::MemoryBlock bytes;
            juce::File (juce::String (path.string())).loadFileAsData (bytes);
            text += " " + bytes.toBase64Encoding().toStdString();
        }
        return text;
    };
    state["."] = describe (root);
    for (auto& entry : std::filesystem::recursive_directory_iterator (root))
        state[std::filesystem::relative (entry.path(), root).string()] = describe (entry.path());
    return state;
}

std::vector<std::string> changedPaths (const FolderState& before, const FolderState& after)
{
    std::set<std::string> paths;
    for (auto* state : { &before, &after })
        for (auto& [path, description] : *state)
            paths.insert (path);
    std::vector<std::string> changed;
    for (auto& path : paths)
        if (before.count (path) == 0 || after.count (path) == 0 || before.at (path) != after.at (path))
            changed.push_back (path);
    return changed;
}

int occurrences (const juce::String& text, const juce::String& part)
{
    int count = 0;
    for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + 1, part))
        ++count;
    return count;
}

juce::StringArray temporariesUnder (const juce::File& folder)
{
    juce::StringArray found;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, ".*.tmp", juce::File::findFiles))
        found.add (entry.getFile().getRelativePathFrom (folder));
    return found;
}

void writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}

namespace
{
bool removeEntry (int folder, const char* name);

/** Removes what the folder open at fd holds, and closes fd. */
void emptyFolder (int fd)
{
    DIR* listing = ::fdopendir (fd);
    if (listing == nullptr)
    {
        ::close (fd);
        return;
    }
    // Listed again until a pass finds nothing, or removes nothing: entries
    // removed while a listing is read may hide others from it.
    for (bool found = true, removed = true; found && removed;)
    {
        ::rewinddir (listing);
        found = removed = false;
        while (const auto* entry = ::readdir (listing))
        {
            if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
                continue;
            found = true;
            removed = removeEntry (::dirfd (listing), entry->d_name) || removed;
        }
    }
    ::closedir (listing);
}

/** Removes the entry name of the folder open at folder (AT_FDCWD: of the
    working directory), a folder with all it holds. */
bool removeEntry (int folder, const char* name)
{
    struct stat info
    {
    };
    if (::fstatat (folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR (info.st_mode))
        return ::unlinkat (folder, name, 0) == 0;
    // A folder a test made unreadable is opened all the same.
    (void)::fchmodat (folder, name, S_IRWXU, 0);
    const int fd = ::openat (folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        emptyFolder (fd);
    return ::unlinkat (folder, name, AT_REMOVEDIR) == 0;
}
} // namespace

bool removeTree (const std::string& path)
{
    return removeEntry (AT_FDCWD, path.c_str());
}

std::string readProcFile (const std::string& path)
{
    // Plain reads: a stream throws when a read fails after the file opened.
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string bytes;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read (fd, buffer, sizeof (buffer))) != 0)
    {
        if (count > 0)
            bytes.append (buffer, static_cast<size_t> (count));
        else if (errno != EINTR)
            break;
    }
    ::close (fd);
    return count == 0 ? bytes : std::string();
}

char processState (int pid)
{
    // "pid (name) state ...": the name may hold spaces and brackets.
    const auto stat = readProcFile ("/proc/" + std::to_string (pid) + "/stat");
    const auto nameEnd = stat.rfind (')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() ? stat[nameEnd + 2] : '\0';
}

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
        removeTree (root.getFullPathName().toStdString());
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
        removeTree (root.getFullPathName().toStdString());
}

juce::File leaveBehind (const juce::File& file, bool stale)
{
    const auto twoHoursAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (2);
    if (!file.replaceWithText ("partial") || (stale && !file.setLastModificationTime (twoHoursAgo)))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    return file;
}

EnvironmentValue::EnvironmentValue (const char* variable, std::optional<std::string> value)
    : name (variable)
{
    if (const char* old = std::getenv (variable))
        previous = old;
    if (value)
        ::setenv (variable, value->c_str(), 1);
    else
        ::unsetenv (variable);
}

EnvironmentValue::~EnvironmentValue()
{
    if (previous)
        ::setenv (name, previous->c_str(), 1);
    else
        ::unsetenv (name);
}

WorkingDirectory::WorkingDirectory (const std::string& folder)
{
    char buffer[4096];
    if (::getcwd (buffer, sizeof (buffer)) != nullptr)
        previous = buffer;
    changed = ::chdir (folder.c_str()) == 0;
}

WorkingDirectory::~WorkingDirectory()
{
    (void)::chdir (previous.c_str());
}

FileSizeLimit::FileSizeLimit (juce::int64 maxFileBytes)
{
    struct sigaction ignored = {};
    ignored.sa_handler = SIG_IGN;
    ::sigaction (SIGXFSZ, &ignored, &previousAction);
    ::getrlimit (RLIMIT_FSIZE, &previousLimit);
    auto limit = previousLimit;
    limit.rlim_cur = std::min (static_cast<rlim_t> (maxFileBytes), previousLimit.rlim_max);
    if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
    {
        ::sigaction (SIGXFSZ, &previousAction, nullptr);
        throw std::runtime_error ("the file-size limit cannot be set");
    }
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit (RLIMIT_FSIZE, &previousLimit);
    ::sigaction (SIGXFSZ, &previousAction, nullptr);
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMilliseconds)
{
    // The answer is the check that ended the wait: asked again, a condition
    // another thread keeps changing (a block's level) could answer otherwise.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    for (;;)
    {
        if (done())
            return true;
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        pumpMessages (2);
    }
}

void deliverPostedMessages()
{
    MessageThread::deliverPosted();
}

namespace
{
/** Runs command (a program's path, then its arguments, as bytes) as runOffline
    describes; with errorsFile, its standard error goes there instead. */
int runCommand (std::vector<std::string> words, juce::String& output, int timeoutSeconds,
                const juce::File& errorsFile = {})
{
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    int pipeEnds[2];
    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
    {
        output = "could not make a pipe";
        return -1;
    }

    // Standard output and error both into the pipe; no input, so nothing waits for a terminal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], 1);
    if (errorsFile == juce::File())
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], 2);
    else
        posix_spawn_file_actions_addopen (&actions, 2, errorsFile.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // SIGXFSZ at its default, as a user's shell leaves it for a program it
    // starts, whatever this process inherited: the tool must cope with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t defaults;
    sigemptyset (&defaults);
    sigaddset (&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int spawned = ::posix_spawn (&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);
    if (spawned != 0)
    {
        ::close (pipeEnds[0]);
        output = "could not start " + juce::String (words[0]);
        return -1;
    }

    juce::MemoryOutputStream collected;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 1000.0 * timeoutSeconds;
    bool timedOut = false;
    for (;;)
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0.0)
        {
            timedOut = true;
            ::kill (child, SIGKILL);
            break;
        }
        pollfd wait { pipeEnds[0], POLLIN, 0 };
        if (::poll (&wait, 1, static_cast<int> (juce::jmin (left, 1000.0))) <= 0)
            continue;
        char buffer[4096];
        const auto n = ::read (pipeEnds[0], buffer, sizeof (buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        collected.write (buffer, static_cast<size_t> (n));
    }
    ::close (pipeEnds[0]);

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    output = collected.toString();
    if (timedOut)
    {
        output << "\n(still running after " << timeoutSeconds << " s: killed)";
        return -2;
    }
    if (WIFSIGNALED (status))
    {
        output << "\n(ended by signal " << WTERMSIG (status) << ")";
        return 128 + WTERMSIG (status);
    }
    return WEXITSTATUS (status);
}

int runCommand (const juce::StringArray& command, juce::String& output, int timeoutSeconds)
{
    std::vector<std::string> words;
    for (auto& word : command)
        words.push_back (word.toStdString());
    return runCommand (std::move (words), output, timeoutSeconds);
}
} // namespace

int runOffline (const juce::StringArray& args, juce::String& output, int timeoutSeconds)
{
    juce::StringArray command;
    command.add (CORNAVOX_OFFLINE_TOOL);
    command.addArray (args);
    return runCommand (command, output, timeoutSeconds);
}

int runOfflineApart (const juce::StringArray& args, juce::String& output, juce::String& errors)
{
    std::vector<std::string> words { CORNAVOX_OFFLINE_TOOL };
    for (auto& arg : args)
        words.push_back (arg.toStdString());
    const juce::TemporaryFile errorsFile;
    const int status = runCommand (std::move (words), output, 120, errorsFile.getFile());
    errors = errorsFile.getFile().loadFileAsString();
    return status;
}

int runOfflineWithBytes (const std::vector<std::string>& args, juce::String& output)
{
    std::vector<std::string> words { CORNAVOX_OFFLINE_TOOL };
    words.insert (words.end(), args.begin(), args.end());
    return runCommand (std::move (words), output, 120);
}

juce::String preloadingAsanOptions()
{
    const char* own = std::getenv ("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + (own != nullptr && *own != 0 ? juce::String (own) + ":" : juce::String())
        + "verify_asan_link_order=0";
}

namespace
{
/** command, with every file it writes limited to maxFileBytes when that is
    above 0: prlimit sets the limit on itself, then becomes the command,
    which starts with it and with SIGXFSZ at its default (runCommand), as a
    user's shell leaves it. */
juce::StringArray withFileSizeLimit (juce::int64 maxFileBytes, const juce::StringArray& command)
{
    if (maxFileBytes <= 0)
        return command;
    juce::StringArray limited { "/usr/bin/prlimit", "--fsize=" + juce::String (maxFileBytes), "--" };
    limited.addArray (command);
    return limited;
}
} // namespace

int runOfflineWithEnvironment (const juce::StringArray& assignments, const juce::StringArray& args,
                               juce::String& output, juce::int64 maxFileBytes)
{
    juce::StringArray command { "/usr/bin/env" };
    command.addArray (assignments);
    command.add (CORNAVOX_OFFLINE_TOOL);
    command.addArray (args);
    return runCommand (withFileSizeLimit (maxFileBytes, command), output, 120);
}

int runOfflineWithFileSizeLimit (juce::int64 maxFileBytes, const juce::StringArray& args, juce::String& output)
{
    juce::StringArray command { CORNAVOX_OFFLINE_TOOL };
    command.addArray (args);
    return runCommand (withFileSizeLimit (maxFileBytes, command), output, 120);
}

int runOfflineAsUser (uid_t uid, const juce::StringArray& args, juce::String& output, juce::int64 maxFileBytes,
                      const juce::StringArray& assignments)
{
    const auto id = juce::String (static_cast<juce::int64> (uid));
    juce::StringArray command { "/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--" };
    if (!assignments.isEmpty())
    {
        command.add ("/usr/bin/env");
        command.addArray (assignments);
    }
    command.add (CORNAVOX_OFFLINE_TOOL);
    command.addArray (args);
    return runCommand (withFileSizeLimit (maxFileBytes, command), output, 120);
}

FilesAsUser::FilesAsUser (uid_t uid)
{
    if (::geteuid() != 0)
        return;
    ::setfsgid (static_cast<gid_t> (uid));
    ::setfsuid (uid);
    // Each call answers with the id it had before, whether it changes it or not.
    acting
        = ::setfsuid (uid) == static_cast<int> (uid) && ::setfsgid (static_cast<gid_t> (uid)) == static_cast<int> (uid);
}

FilesAsUser::~FilesAsUser()
{
    if (::geteuid() != 0)
        return;
    // Back to root, the thread has its rights over files again.
    ::setfsuid (0);
    ::setfsgid (0);
}

struct stat statusOf (const juce::File& file)
{
    struct stat info
    {
    };
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        info = {};
    return info;
}

std::string octal (mode_t mode)
{
    char text[16];
    std::snprintf (text, sizeof text, "%04o", static_cast<unsigned> (mode));
    return text;
}

bool openToOtherUsers (const ScratchFolder& scratch, mode_t mode)
{
    return ::chmod (scratch.folder().getParentDirectory().getFullPathName().toRawUTF8(), 0711) == 0
        && ::chmod (scratch.folder().getFullPathName().toRawUTF8(), mode) == 0;
}

Umask::Umask (mode_t mask)
    : previous (::umask (mask))
{
}

Umask::~Umask()
{
    ::umask (previous);
}

bool giveToUser (const juce::File& file, uid_t uid, mode_t mode)
{
    const auto path = file.getFullPathName().toRawUTF8();
    return ::chown (path, uid, uid) == 0 && ::chmod (path, mode) == 0;
}

juce::String readAsUser (uid_t uid, const juce::File& file)
{
    const FilesAsUser as (uid);
    juce::FileInputStream in (file);
    return as.acting && in.openedOk() ? in.readEntireStreamAsString() : juce::String();
}

double Growth::ratio() const
{
    return fullSeconds / std::max (eighthSeconds, 0.01);
}

namespace
{
/** While it lives, the memory a run frees stays with the process for the
    next run. glibc would give the top of its heap and every block of 128 KiB
    or more back to the system at once, and each run would fault its pages in
    anew: system time spent on the run's thread that a busy machine makes
    several times larger for the full count (100,000 folders took 0.1 s to
    0.43 s at a load of 50, the eighth 10 ms either way). The defaults come
    back, and the memory goes back, when it ends. */
struct KeptHeap
{
    KeptHeap()
    {
        ::mallopt (M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
        ::mallopt (M_MMAP_THRESHOLD, largestHeapBlock);
    }

    ~KeptHeap()
    {
        ::mallopt (M_TRIM_THRESHOLD, defaultThreshold);
        ::mallopt (M_MMAP_THRESHOLD, defaultThreshold);
        ::malloc_trim (0);
    }

    /** glibc's largest M_MMAP_THRESHOLD on 64 bits, and both defaults. */
    static constexpr int largestHeapBlock = 32 * 1024 * 1024, defaultThreshold = 128 * 1024;
};
} // namespace

Growth measureGrowth (int count, const std::function<void (int)>& prepare, const std::function<void (int)>& work)
{
    auto cpuSeconds = [&] (int n)
    {
        prepare (n);
        timespec start {}, end {};
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &start);
        work (n);
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &end);
        return static_cast<double> (end.tv_sec - start.tv_sec)
            + static_cast<double> (end.tv_nsec - start.tv_nsec) * 1e-9;
    };
    // On a busy machine a timing may take much longer than the work needs
    // (caches shared with other processes, a virtual processor the host
    // holds back while its clock runs), but the best of a few alternate ones
    // hardly does. Work may begin by undoing the work before: the eighth is
    // timed after an untimed run of it, so that undoing the full count is not
    // counted in it. The full count runs last.
    constexpr int rounds = 5;
    const KeptHeap keptHeap;
    Growth growth;
    growth.eighthSeconds = growth.fullSeconds = std::numeric_limits<double>::infinity();
    for (int round = 0; round < rounds; ++round)
    {
        if (round > 0)
        {
            prepare (count / 8);
            work (count / 8);
        }
        growth.eighthSeconds = std::min (growth.eighthSeconds, cpuSeconds (count / 8));
        growth.fullSeconds = std::min (growth.fullSeconds, cpuSeconds (count));
    }
    return growth;
}

bool processEndsSoon (int pid)
{
    const auto running = [pid] { return pid > 0 && ::kill (pid, 0) == 0 && processState (pid) != 'Z'; };
    for (int i = 0; i < 100 && running(); ++i)
        juce::Thread::sleep (10);
    return !running();
}

std::optional<gid_t> anotherGroupOfTheUser()
{
    gid_t groups[256];
    const int count = ::getgroups (256, groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    if (::geteuid() == 0)
        return ::getegid() + 1;
    return std::nullopt;
}

namespace
{
/** The tags of an access list's entries, by their letter in the short form. */
constexpr struct
{
    char letter;
    bool named;
    juce::uint16 tag;
} accessTags[] = { { 'u', false, 0x01 }, { 'u', true, 0x02 },  { 'g', false, 0x04 },
                   { 'g', true, 0x08 },  { 'm', false, 0x10 }, { 'o', false, 0x20 } };

constexpr const char* accessAttribute = "system.posix_acl_access";
constexpr const char* defaultAccessAttribute = "system.posix_acl_default";

void appendLittleEndian (std::string& bytes, juce::uint32 value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back (static_cast<char> ((value >> (8 * i)) & 0xff));
}

juce::uint32 readLittleEndian (const char* at, int count)
{
    juce::uint32 value = 0;
    for (int i = count; --i >= 0;)
        value = value << 8 | static_cast<unsigned char> (at[i]);
    return value;
}

/** Gives file the list written as entries as its attribute; whether it could. */
bool setListAttribute (const juce::File& file, const juce::String& entries, const char* attribute)
{
    std::string bytes;
    appendLittleEndian (bytes, 2, 4); // the version
    for (auto& entry : juce::StringArray::fromTokens (entries, ",", ""))
    {
        const auto fields = juce::StringArray::fromTokens (entry, ":", "");
        if (fields.size() != 3 || fields[2].length() != 3)
            return false;
        const bool named = fields[1].isNotEmpty();
        const auto* tag = std::find_if (std::begin (accessTags), std::end (accessTags),
                                        [&] (auto& t) { return t.letter == fields[0][0] && t.named == named; });
        if (tag == std::end (accessTags))
            return false;
        juce::uint32 permissions = 0;
        for (int i = 0; i < 3; ++i)
            permissions |= fields[2][i] == "rwx"[i] ? 4u >> i : 0u;
        appendLittleEndian (bytes, tag->tag, 2);
        appendLittleEndian (bytes, permissions, 2);
        appendLittleEndian (bytes, named ? static_cast<juce::uint32> (fields[1].getLargeIntValue()) : 0xffffffffu, 4);
    }
    return ::lsetxattr (file.getFullPathName().toRawUTF8(), attribute, bytes.data(), bytes.size(), 0) == 0;
}
} // namespace

bool setAccessList (const juce::File& file, const juce::String& entries)
{
    return setListAttribute (file, entries, accessAttribute);
}

bool setDefaultAccessList (const juce::File& folder, const juce::String& entries)
{
    return setListAttribute (folder, entries, defaultAccessAttribute);
}

juce::String accessListOf (const juce::File& file)
{
    char bytes[4096];
    const auto size = ::lgetxattr (file.getFullPathName().toRawUTF8(), accessAttribute, bytes, sizeof bytes);
    juce::StringArray entries;
    for (ssize_t at = 4; at + 8 <= size; at += 8)
    {
        const auto tag = readLittleEndian (bytes + at, 2), permissions = readLittleEndian (bytes + at + 2, 2);
        const auto* found
            = std::find_if (std::begin (accessTags), std::end (accessTags), [&] (auto& t) { return t.tag == tag; });
        if (found == std::end (accessTags))
        {
            entries.add ("tag " + juce::String (tag));
            continue;
        }
        auto entry = juce::String::charToString (found->letter) + ":";
        if (found->named)
            entry << juce::String (readLittleEndian (bytes + at + 4, 4));
        entry << ":";
        for (int i = 0; i < 3; ++i)
            entry << ((permissions & (4u >> i)) != 0 ? juce::String::charToString ("rwx"[i]) : juce::String ("-"));
        entries.add (entry);
    }
    return entries.joinIntoString (",");
}
} // namespace cornavox::test
