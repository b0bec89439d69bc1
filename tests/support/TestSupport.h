#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace cornavox::test
{
/** Messages in English, one a line, as a test reads them. */
juce::String english (const std::vector<Message>& messages);

/** How many times text holds part (overlapping ones counted). */
int occurrences (const juce::String& text, const juce::String& part);

/** The temporary files (".*.tmp") anywhere below folder, by their paths from it. */
juce::StringArray temporariesUnder (const juce::File& folder);

/** Writes text into file, its folder made first; the test fails when it cannot. */
void writeText (const juce::File& file, const juce::String& text);

/** Each entry below folder (links not followed) as its kind, mode, inode,
    time of change to the nanosecond and bytes show it, by its path from
    folder ("." for folder itself): two states differ when anything was made,
    removed or written below it. */
using FolderState = std::map<std::string, std::string>;
FolderState folderStateOf (const juce::File& folder);

/** The paths whose state differs, or that only one of the two holds. */
std::vector<std::string> changedPaths (const FolderState& before, const FolderState& after);

/** Removes path and everything below it by the bytes of their names, which
    need not be UTF-8 (juce::File cannot name those), never following a link:
    a link is removed, not what it leads to. Whether path is gone. */
bool removeTree (const std::string& path);

/** The bytes of a file of /proc, whose size says nothing of its length;
    empty when it cannot be opened or a read fails, as when the process it
    describes ends before or during the read. */
std::string readProcFile (const std::string& path);

/** The state of process pid as /proc gives it ('R', 'S', ...; 'Z' for one
    that has ended and waits for its parent to ask how), or 0 when it cannot
    be read: gone, or another process namespace's. */
char processState (int pid);

/** Points CORNAVOX_HOME at a fresh temporary folder for its lifetime, and
    removes the folder afterwards (removeTree). */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    const juce::File& folder() const { return root; }

private:
    juce::File root;
    juce::String previous;
    bool hadPrevious = false;
};

/** A fresh folder under the temporary home, removed with this object (removeTree). */
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    const juce::File& folder() const { return root; }
    juce::File file (const juce::String& name) const { return root.getChildFile (name); }

private:
    juce::File root;
};

/** Writes what a write killed midway leaves at file ("partial"), as old as one
    left two hours ago when stale (past the hour a write may still be running),
    and returns file; throws when it cannot. */
juce::File leaveBehind (const juce::File& file, bool stale);

/** Sets (or, with nothing, unsets) an environment variable to bytes, which
    need not be UTF-8, and puts it back. */
class EnvironmentValue
{
public:
    EnvironmentValue (const char* variable, std::optional<std::string> value);
    ~EnvironmentValue();

private:
    const char* name;
    std::optional<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (EnvironmentValue)
};

/** While it lives, every file this process writes holds at most maxFileBytes,
    as `ulimit -f` sets it, and SIGXFSZ is ignored, as the programs ignore it:
    a write past the limit fails with EFBIG. Both are put back at its end. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (juce::int64 maxFileBytes);
    ~FileSizeLimit();

private:
    rlimit previousLimit {};
    struct sigaction previousAction = {};

    JUCE_DECLARE_NON_COPYABLE (FileSizeLimit)
};

/** Works in folder (bytes, which need not be UTF-8) while it lives. */
class WorkingDirectory
{
public:
    explicit WorkingDirectory (const std::string& folder);
    ~WorkingDirectory();

    bool changed = false;

private:
    std::string previous;

    JUCE_DECLARE_NON_COPYABLE (WorkingDirectory)
};

/** Runs the message loop for the given time: for a check that nothing
    happens within it, or to pace work beside another thread. To wait for
    something, deliverPostedMessages or pumpMessagesUntil. */
void pumpMessages (int milliseconds = 20);

/** Delivers every message posted to the message thread before the call
    (change messages, async updates, clicks) and what they post as they are
    handled, however long a busy machine takes: the loop runs until a message
    posted last has arrived. What a timer or another thread sends later needs
    pumpMessagesUntil. */
void deliverPostedMessages();

/** Runs the message loop until done() is true or timeoutMilliseconds have
    passed; returns done(). For what arrives by a timer (changes made off the
    message thread, deferred saves), however slow the machine. */
bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMilliseconds = 30000);

/** Runs cornavox-offline with the given arguments under the current
    CORNAVOX_HOME, without input and with SIGXFSZ at its default, as from a
    user's shell; returns its exit code and fills output with its stdout and
    stderr. A run ended by a signal gives 128 + the signal, one still going
    after timeoutSeconds is killed and gives -2 (and the output says which). */
int runOffline (const juce::StringArray& args, juce::String& output, int timeoutSeconds = 120);

/** As runOffline, output filled with its standard output alone and errors
    with its standard error. */
int runOfflineApart (const juce::StringArray& args, juce::String& output, juce::String& errors);

/** As runOffline, with arguments given as bytes (which need not be UTF-8). */
int runOfflineWithBytes (const std::vector<std::string>& args, juce::String& output);

/** As runOffline, with the environment variables of assignments ("NAME=VALUE")
    set for the tool alone and, when maxFileBytes is above 0, every file it
    writes limited to that many bytes, as runOfflineWithFileSizeLimit. */
int runOfflineWithEnvironment (const juce::StringArray& assignments, const juce::StringArray& args,
                               juce::String& output, juce::int64 maxFileBytes = 0);

/** "ASAN_OPTIONS=..." for a program given a library with LD_PRELOAD: the
    test's own options, and the sanitizer's runtime let come after the
    preloaded library, which it otherwise asks to be ahead of. */
juce::String preloadingAsanOptions();

/** As runOffline, with every file the tool writes limited to maxFileBytes,
    as `ulimit -f` sets it in a shell: a write past the limit raises SIGXFSZ,
    at its default, so the tool must ignore it to see the write fail. */
int runOfflineWithFileSizeLimit (juce::int64 maxFileBytes, const juce::StringArray& args, juce::String& output);

/** As runOffline, run as user uid with that id as its group and no other
    groups (root only), and, when maxFileBytes is above 0, with every file
    it writes limited to that many bytes, as runOfflineWithFileSizeLimit:
    SIGXFSZ at its default; the environment variables of assignments
    ("NAME=VALUE") are set for the tool alone. */
int runOfflineAsUser (uid_t uid, const juce::StringArray& args, juce::String& output, juce::int64 maxFileBytes = 0,
                      const juce::StringArray& assignments = {});

/** While it lives, the calling thread reaches files as user uid, with that
    id as its group, as a process of that user would (its file-system ids:
    neither the process's other ids, nor its other groups, nor other threads
    change), without root's rights to pass over permissions or give files
    away. Root only: acting says whether it does. */
class FilesAsUser
{
public:
    explicit FilesAsUser (uid_t uid);
    ~FilesAsUser();

    bool acting = false;

    JUCE_DECLARE_NON_COPYABLE (FilesAsUser)
};

/** What lies at file itself (a link not followed); all zero where nothing does. */
struct stat statusOf (const juce::File& file);

/** A file's permission bits as four octal digits ("0644"), as a test compares them. */
std::string octal (mode_t mode);

/** Lets other users pass through the test's home to scratch's folder, which
    is given mode (0777: any user may write there); whether it could. */
bool openToOtherUsers (const ScratchFolder& scratch, mode_t mode);

/** The file-mode creation mask of the process, set for its lifetime. */
class Umask
{
public:
    explicit Umask (mode_t mask);
    ~Umask();

private:
    const mode_t previous;

    JUCE_DECLARE_NON_COPYABLE (Umask)
};

/** Makes what stands at file (a link followed) user uid's and that group's,
    with mode (root only); whether it could. */
bool giveToUser (const juce::File& file, uid_t uid, mode_t mode);

/** The bytes of file as user uid reads them (FilesAsUser); empty when they may not. */
juce::String readAsUser (uid_t uid, const juce::File& file);

/** How the work on count items grows against the work on an eighth of them,
    each timed on the calling thread's CPU clock (which other processes on a
    busy machine stretch far less than the wall clock): close to 8 when the
    work is linear, 64 when it is quadratic. Each size is timed five times,
    alternately, and its fastest time kept (the eighth after an untimed run
    of it, so that work that begins by undoing the work before does not undo
    the full count in it); the last work is on count items. prepare (n)
    readies the input for work (n) untimed, before each of them. The memory
    a run frees is kept for the next while it measures, so that no run pays
    for the system's faulting its pages in anew. */
struct Growth
{
    /** The largest ratio() linear work gives. A busy machine stretches the
        larger work more than the smaller (its data no longer fits the caches
        it shares): linear work gave up to 13.4 at a load of 50 to 80 on 8
        cores, and once more than 24 at a load of 20 while each run still
        faulted in the memory the run before had freed (reading 100,000 MIDI
        notes: 15 to 17 then, 7 to 9 with it kept, at a load of 20 to 30).
        Quadratic work gives about 64 (a quadratic note pairing gave 47.6). */
    static constexpr double linearLimit = 32.0;

    double eighthSeconds = 0.0, fullSeconds = 0.0;

    /** fullSeconds / eighthSeconds, the eighth counted as at least 10 ms so
        that timer noise on tiny work cannot look like growth. */
    double ratio() const;
};
Growth measureGrowth (int count, const std::function<void (int)>& prepare, const std::function<void (int)>& work);

/** A group other than the user's own that the user may give a file: one of
    the user's other groups, or any for root; none where there is no such. */
std::optional<gid_t> anotherGroupOfTheUser();

/** Gives file the POSIX access list written as getfacl's short form
    ("u::rw-,u:1001:rw-,g::---,m::rw-,o::---": user, group, mask or other,
    the id of a named user or group, the permissions), in the form the kernel
    takes (the "system.posix_acl_access" attribute); false when the file
    system refuses it. A named entry needs no account of that id. */
bool setAccessList (const juce::File& file, const juce::String& entries);

/** The access list of file (never through a link) in the short form above,
    entries in the kernel's order; empty when it has none. */
juce::String accessListOf (const juce::File& file);

/** Gives folder the default access list written as above (the
    "system.posix_acl_default" attribute), which each file made in it
    takes; false when the file system refuses it. */
bool setDefaultAccessList (const juce::File& folder, const juce::String& entries);

/** Whether process pid has ended within about a second (a killed process dies
    when it is next scheduled; a zombie waiting for its parent has ended). */
bool processEndsSoon (int pid);
} // namespace cornavox::test
