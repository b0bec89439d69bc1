#include "platform/SafeFileWriter.h"

#include "platform/AccessList.h"
#include "platform/FolderEntries.h"
#include "platform/FolderMaker.h"
#include "platform/RegularFile.h"
#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <optional>
#include <stdio.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

std::atomic<void (*) (const char* step)> SafeFileWriter::beforeStep { nullptr };

namespace
{
constexpr const char* temporarySuffix = ".tmp";
constexpr int maximumTemporaryNameAttempts = 100;

void step (const char* name)
{
    if (auto* seam = SafeFileWriter::beforeStep.load())
        seam (name);
}

Status failure (const juce::File& target, const Message& what)
{
    return Status::fail (Messages::couldNotWrite (target.getFullPathName(), what));
}

juce::String temporaryPrefix (const juce::String& targetName)
{
    return "." + targetName + ".";
}

/** The user whose files this thread makes and may call its own: its
    file-system user id (the effective one, unless the thread reaches files
    as another user). An id that names no user changes nothing, and the
    answer is the one the thread has. */
uid_t ownUser()
{
    return static_cast<uid_t> (::setfsuid (static_cast<uid_t> (-1)));
}

/** Removes the stale temporary files of targetName from folder (a
    descriptor): only the writer's own, since another user's, even in a
    folder of the writer's whose sticky bit lets its owner remove anything,
    may be a write of theirs still under way or what they keep. */
int removeStaleIn (int folder, const juce::String& targetName)
{
    const auto oldest
        = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (SafeFileWriter::staleTemporarySeconds);
    int removed = 0;
    for (const auto& entry : FolderEntries::read (folder).entries)
    {
        if (entry.isDirectory || !SafeFileWriter::isTemporaryName (entry.name, targetName) || entry.modified >= oldest)
            continue;
        // A temporary file is never anything but a regular file (a named
        // pipe, a link), even where its name says so, nor another user's.
        const auto name = entry.name.toStdString();
        struct stat info
        {
        };
        if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode)
            && info.st_uid == ownUser() && ::unlinkat (folder, name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

/** What a new file takes of the regular file it replaces: its owner, its
    permission bits, its group and its access list, so that a file the user
    keeps private, or shares with a few, stays so, and stays its owner's. */
struct Kept
{
    bool found = false; ///< a regular file stands there: nothing is taken of anything else
    uid_t owner = 0;
    /** Its permission bits; where nothing stands, those of a file made
        there (newFileMode), which the new file is given once in place. */
    mode_t mode = 0600;
    gid_t group = 0;
    AccessList list;
    dev_t device = 0; ///< which file it is: one put at its name later is another
    ino_t inode = 0;
    bool changed = false; ///< another file was put at its name while it was looked at: nothing is written
};

/** Whether info is that of the file found as device and inode. */
bool isFile (const struct stat& info, dev_t device, ino_t inode)
{
    return info.st_dev == device && info.st_ino == inode;
}

/** What a file takes of the regular file info describes, whose list is list. */
Kept keptOf (const struct stat& info, const AccessList& list)
{
    return {
        true, info.st_uid, static_cast<mode_t> (info.st_mode & 0777), info.st_gid, list, info.st_dev, info.st_ino
    };
}

/** What a file takes of the one open as fd. */
Kept keptOf (int fd)
{
    struct stat info
    {
    };
    if (::fstat (fd, &info) != 0 || !S_ISREG (info.st_mode))
        return {};
    return keptOf (info, AccessList::of (fd));
}

/** What a write finds at a name once something other than the regular file
    it examined, or nothing, stands there: it then writes nothing. */
Kept changedKept()
{
    Kept changed;
    changed.found = changed.changed = true;
    return changed;
}

/** The file-mode creation mask of the calling thread, as the kernel shows
    it ("Umask:" in its status): umask() would set it, for every thread of
    the process at once, to read it. Where it cannot be read, 077, so that a
    new file is never open to more than its owner asked. */
mode_t currentUmask()
{
    constexpr mode_t unknown = 077;
    int fd = ::open ("/proc/thread-self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fd = ::open ("/proc/self/status", O_RDONLY | O_CLOEXEC); // before Linux 3.17: the one its threads share
    if (fd < 0)
        return unknown;
    std::string status;
    char buffer[4096];
    for (ssize_t n = 0; (n = ::read (fd, buffer, sizeof buffer)) != 0;)
    {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        status.append (buffer, static_cast<size_t> (n));
    }
    ::close (fd);
    const std::string field = "\nUmask:";
    const auto at = status.find (field);
    if (at == std::string::npos)
        return unknown;
    char* end = nullptr;
    const auto mask = std::strtoul (status.c_str() + at + field.size(), &end, 8);
    return end == status.c_str() + at + field.size() || mask > 0777 ? unknown : static_cast<mode_t> (mask);
}

/** The permission bits a file made now in folder with mode 0644 would have,
    as any program makes a new file: 0644 under the umask, or, where the
    folder has a default access list, what that list gives a file made 0644
    (the umask then aside). A temporary file made there 0600 has the list's
    named entries already, held back by its mask: given these bits, it has
    what the file made 0644 would. A folder whose list cannot be read gives
    its owner alone access. */
mode_t newFileMode (int folder)
{
    constexpr mode_t asked = 0644;
    const auto inherited = AccessList::defaultOf (folder);
    switch (inherited.getState())
    {
    case AccessList::State::held:
        return inherited.modeOfFileMadeWith (asked);
    case AccessList::State::none:
        return asked & ~currentUmask();
    case AccessList::State::unknown:
        break;
    }
    return asked & 0600;
}

/** What a file put at name in folder (never through a link) takes of the one
    standing there, which must be what the write's first look found there
    (examined): the regular file of that device and inode, or nothing.
    Anything else (another file, even one the writer may write, a link, a
    named pipe, a folder, or nothing where the file stood) was put at the
    name since and is kept as it is: nothing is written. */
Kept keptOf (int folder, const std::string& name, const SafeFileWriter::Target& examined)
{
    const bool fileExamined = examined.kind == SafeFileWriter::Target::Kind::regular;
    struct stat info
    {
    };
    if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        if (fileExamined)
            return changedKept();
        Kept missing;
        missing.mode = newFileMode (folder);
        return missing;
    }
    if (!fileExamined || !S_ISREG (info.st_mode) || !isFile (info, examined.device, examined.inode))
        return changedKept();
    // Its list is read through a descriptor, opened only once the name is
    // known to hold a regular file: opening a named pipe or a device may
    // wait, or do something. One the user may not read keeps its mode and
    // group, and whatever list it has is taken as unknown.
    const int fd = ::openat (folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return keptOf (info, AccessList::unknown());
    auto kept = keptOf (fd);
    ::close (fd);
    // Another file put at its name between the look and the open is not taken for it: the write then fails.
    return kept.found && isFile (info, kept.device, kept.inode) ? kept : changedKept();
}

/** Gives fd, a temporary file, the owner, the group and then the
    permission bits, or the access list, of what it replaces (owner and
    group first: a change of either may clear bits of the mode; a list,
    where it has one, in place of the permission bits, which giving the list
    sets, its mask as the group bits). Where the group cannot be given (one
    the user is not in), the file keeps its own and is given no access by
    group (nor by the list's entry of the owning group), so that it is never
    open to more users than the old one was. Where the list cannot be given,
    the file has none, not even one it got from its folder, and its group
    bits say what the owning group could do, not the list's mask. A file
    system that takes none of these leaves the file as it was made, open to
    its owner alone.

    Returns whether fd has the owner of what it replaces. Only root may give
    a file away: written by another user (one its access list lets write),
    the new file would be that user's, and the list's owner entry would
    name them, so the owner could no longer read their own file; such a
    file is written in place instead (writeInPlace). A copy of such a
    file's bytes (reachedByOwner) names its owner in its list instead, with
    the owner's permissions and at least that of reading, and then returns
    whether the owner may reach it. grouped, when given, says whether fd has
    the group of what it replaces. */
bool giveKept (int fd, const Kept& kept, bool reachedByOwner = false, bool* grouped = nullptr)
{
    if (!kept.found)
        return true;
    auto mode = kept.mode;
    auto list = kept.list;
    struct stat info
    {
    };
    const bool known = ::fstat (fd, &info) == 0;
    const bool owned = known && (info.st_uid == kept.owner || ::fchown (fd, kept.owner, static_cast<gid_t> (-1)) == 0);
    const bool hasGroup
        = known && (info.st_gid == kept.group || ::fchown (fd, static_cast<uid_t> (-1), kept.group) == 0);
    if (grouped != nullptr)
        *grouped = hasGroup;
    if (!hasGroup)
    {
        mode &= static_cast<mode_t> (~S_IRWXG);
        list = list.withoutOwningGroup();
    }
    const bool naming = reachedByOwner && !owned;
    const auto given
        = naming ? list.naming (kept.owner, ((kept.mode >> 6) & 07) | 04, list.narrowestMode (mode)) : list;
    // Giving the list sets the permission bits from it: the mode's group
    // bits are its mask. Made 0600, the file is never more open on the way.
    if (!given.giveTo (fd))
    {
        AccessList::removeFrom (fd);
        ::fchmod (fd, list.narrowestMode (mode));
        return owned;
    }
    return owned || naming;
}

/** Whether the calling thread may give a file to any owner and group, as
    root may (CAP_CHOWN; a thread that reaches files as another user has
    given it up). */
bool mayGiveFilesAway()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3] {};
    return ::syscall (SYS_capget, &header, capabilities) == 0
        && (capabilities[CAP_TO_INDEX (CAP_CHOWN)].effective & CAP_TO_MASK (CAP_CHOWN)) != 0;
}

/** Whether group is the calling thread's own group for files, or one of its other groups. */
bool isOwnGroup (gid_t group)
{
    // An id that names no group changes nothing, and the answer is the one the thread has.
    if (static_cast<gid_t> (::setfsgid (static_cast<gid_t> (-1))) == group)
        return true;
    std::vector<gid_t> groups (static_cast<size_t> (std::max (0, ::getgroups (0, nullptr))));
    const int count = ::getgroups (static_cast<int> (groups.size()), groups.data());
    return std::find (groups.begin(), groups.begin() + std::max (0, count), group)
        != groups.begin() + std::max (0, count);
}

/** Whether a file made by this thread (made: its status) may be given the
    owner and the group of the regular file kept describes, known before
    anything is given: only a file that will be the same user's, with the
    same group, may replace it. */
bool mayTakeOwnerAndGroup (const struct stat& made, const Kept& kept)
{
    if (made.st_uid == kept.owner && made.st_gid == kept.group)
        return true;
    if (mayGiveFilesAway())
        return true;
    return made.st_uid == kept.owner && isOwnGroup (kept.group);
}

/** Creates and opens a new temporary file of name in folder, for writing
    (access O_WRONLY) or for reading too (O_RDWR); -1 with the reason in
    error otherwise. It is made 0600, open to its writer alone until it is
    in place, whatever it is to become: a folder's default list gives it its
    named entries with a mask that lets them do nothing. */
int openTemporaryIn (int folder, const std::string& name, std::string& temporary, Message& error, int access = O_WRONLY)
{
    auto& random = juce::Random::getSystemRandom();
    for (int attempt = 0; attempt < maximumTemporaryNameAttempts; ++attempt)
    {
        step ("temporary");
        // Bytes: a name a link leads to need not be text.
        temporary = "." + name + "." + juce::String::toHexString (random.nextInt64() & 0x7fffffffffffffff).toStdString()
            + temporarySuffix;
        const int fd = ::openat (folder, temporary.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    error = SystemText::lastError();
    return -1;
}

void removeTemporaryIn (int folder, const std::string& temporary)
{
    step ("remove");
    ::unlinkat (folder, temporary.c_str(), 0);
}
} // namespace

Message SafeFileWriter::writeWhole (int fd, const void* data, size_t numBytes)
{
    auto bytes = static_cast<const char*> (data);
    size_t written = 0;
    while (written < numBytes)
    {
        auto n = ::write (fd, bytes + written, numBytes - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? SystemText::lastError() : Messages::nothingWritten();
        written += static_cast<size_t> (n);
    }
    return {};
}

namespace
{
/** However many files are kept aside under one name, the names tried end. */
constexpr int maximumKeptNames = 100000;

/** The name of the number-th choice (from 1) for a file kept aside, as
    bytes: that of a file whose own name is not text need not be either. */
using NameBytesOf = std::function<std::string (int number)>;

/** Moves from, in folder, to the first of nameOf's names in folder where
    nothing stands by then; movedTo, when given, gets that name. */
Status moveToFreeName (int folder, const std::string& from, const NameBytesOf& nameOf, std::string* movedTo = nullptr)
{
    for (int number = 1; number <= maximumKeptNames; ++number)
    {
        bool moved = false;
        step ("rename");
        const auto name = nameOf (number);
        auto result = SafeFileWriter::moveWhereMissing (folder, from, folder, name, moved);
        if (moved && movedTo != nullptr)
            *movedTo = name;
        if (result.failed() || moved)
            return result;
    }
    return Status::fail (Messages::eachNameTaken());
}

NameBytesOf bytesOfNames (const SafeFileWriter::NameOf& nameOf)
{
    return [&nameOf] (int number) { return nameOf (number).toStdString(); };
}

/** Everything left to read from in, written into out; no message, or why not. */
Message copyAll (int in, int out)
{
    char buffer[64 * 1024];
    for (;;)
    {
        const auto n = ::read (in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? Messages::notReadWhole() : Message();
        if (auto why = SafeFileWriter::writeWhole (out, buffer, static_cast<size_t> (n)); !why.isEmpty())
            return why;
    }
}

/** Writes every byte of source (from its start) over the file open as
    target, cuts it to their length and flushes it; no message, or why not. */
Message overwrite (int target, int source)
{
    if (::lseek (target, 0, SEEK_SET) != 0 || ::lseek (source, 0, SEEK_SET) != 0)
        return SystemText::lastError();
    if (auto why = copyAll (source, target); !why.isEmpty())
        return why;
    const auto end = ::lseek (target, 0, SEEK_CUR);
    if (end >= 0)
        step ("truncate");
    if (end < 0 || ::ftruncate (target, end) != 0 || ::fsync (target) != 0)
        return SystemText::lastError();
    return {};
}

/** The names the previous bytes of a file written in place are kept under
    while it is written: "NAME-previous.EXT", then numbered. */
NameBytesOf previousNamesOf (const std::string& name)
{
    const auto dot = name.find_last_of ('.');
    const bool extended = dot != std::string::npos && dot > 0;
    const auto stem = extended ? name.substr (0, dot) : name;
    const auto extension = extended ? name.substr (dot) : std::string();
    return [stem, extension] (int number)
    { return stem + "-previous" + (number > 1 ? std::to_string (number) : std::string()) + extension; };
}

/** A copy of a file's old bytes beside it: its name, and its descriptor,
    open for reading, so that the bytes put back are its own whatever is put
    at its name meanwhile. */
struct PreviousBytes
{
    std::string name;
    int fd = -1;
};

/** Copies the bytes of the regular file open as target, named name in
    folder, to a file of their own beside it, under the first free name of
    previousNamesOf, which the sweep of stale temporary files never takes
    for one of its own. The copy has what the file has (giveKept), and is
    open to the file's owner even where it cannot be theirs; it is flushed,
    and so is its name, before the file is touched. Returns it, or nothing
    with the reason in error, which is empty when the copy could not be
    opened to the file's owner (a file system that keeps no lists). */
std::optional<PreviousBytes> keepPreviousBytes (int folder, const std::string& name, int target, Message& error)
{
    std::string hidden;
    const int copy = openTemporaryIn (folder, name, hidden, error, O_RDWR);
    if (copy < 0)
        return std::nullopt;
    error = copyAll (target, copy);
    const bool reachable = error.isEmpty() && giveKept (copy, keptOf (target), true);
    if (error.isEmpty() && ::fsync (copy) != 0)
        error = SystemText::lastError();
    std::string keptAs;
    if (error.isEmpty() && reachable)
    {
        if (auto moved = moveToFreeName (folder, hidden, previousNamesOf (name), &keptAs); moved.failed())
            error = moved.getMessage();
    }
    if (!error.isEmpty() || !reachable)
    {
        ::close (copy);
        removeTemporaryIn (folder, hidden);
        return std::nullopt;
    }
    ::fsync (folder);
    return PreviousBytes { keptAs, copy };
}

/** Opens name in folder with flags (O_RDONLY, O_RDWR), never through a
    link nor waiting on a named pipe, only when it is the file looked at as
    device and inode; info then describes it. -1 otherwise, with why: the
    system's reason, or that another file was put at the name meanwhile. */
int openLookedAt (int folder, const std::string& name, int flags, dev_t device, ino_t inode, struct stat& info,
                  Message& why)
{
    const int fd = ::openat (folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        why = errno == ELOOP ? Messages::changedWhileSaved() : SystemText::lastError();
        return -1;
    }
    if (::fstat (fd, &info) == 0 && isFile (info, device, inode))
        return fd;
    ::close (fd);
    why = Messages::changedWhileSaved();
    return -1;
}

/** What a temporary file is put in place with: the file it replaces, the
    one the write's first look found (replaced; not found where nothing
    stood), the temporary file itself, still open for writing (fd), and its
    status as written. */
struct Placing
{
    const Kept& replaced;
    int fd;
    struct stat written;
};

/** Writes the bytes of the temporary file named temporary in folder over the
    regular file named name there, in place: for a file whose owner or group
    the new one cannot have, so that it keeps its owner, its group, its mode
    and its list as they are. Its bytes are first kept beside it
    (keepPreviousBytes); a write that fails midway puts them back, and when
    even that fails they stay there, under the name the message gives. The
    temporary file is removed once the new bytes are in, and so are the old
    ones. Only the files looked at are written and read (placing): another
    put at one of their names meanwhile fails the write, and the copy is read
    through its own descriptor.

    Where that is not safe the write fails and the file is left as it was:
    another user's file in a folder whose sticky bit keeps each user's files
    their own (as /tmp), though the folder's owner could rename it; one the
    writer may not write, which replaced would no longer be its owner's; one
    they may write but not read, whose bytes could not be kept first; one
    with other names (hard links), whose other names, in folders the writer
    may not even see, would change with it; and one whose owner could not
    reach the copy of its bytes (a file system that keeps no lists). */
Status writeInPlace (int folder, const std::string& temporary, const std::string& name, const Placing& placing)
{
    struct stat info
    {
    };
    if (::fstat (folder, &info) != 0)
        return Status::fail (SystemText::lastError());
    if ((info.st_mode & S_ISVTX) != 0 && placing.replaced.owner != placing.written.st_uid)
        return Status::fail (Messages::stickyFolderKeepsIt());
    constexpr int asFound = AT_EACCESS | AT_SYMLINK_NOFOLLOW;
    if (::faccessat (folder, name.c_str(), R_OK | W_OK, asFound) != 0 && (errno == EACCES || errno == EPERM))
        return Status::fail (::faccessat (folder, name.c_str(), W_OK, asFound) == 0 ? Messages::writtenNotRead()
                                                                                    : Messages::notWrittenNorTaken());

    Message error;
    const int target
        = openLookedAt (folder, name, O_RDWR, placing.replaced.device, placing.replaced.inode, info, error);
    if (target < 0)
        return Status::fail (error);
    if (info.st_nlink > 1)
    {
        ::close (target);
        return Status::fail (Messages::otherNames());
    }

    const auto previous = keepPreviousBytes (folder, name, target, error);
    const int source = previous.has_value()
        ? openLookedAt (folder, temporary, O_RDONLY, placing.written.st_dev, placing.written.st_ino, info, error)
        : -1;
    if (previous.has_value() && source < 0)
    {
        ::close (previous->fd);
        removeTemporaryIn (folder, previous->name);
    }
    if (source < 0)
    {
        ::close (target);
        return Status::fail (error.isEmpty() ? Messages::previousNotReachable() : error);
    }

    step ("in place");
    error = overwrite (target, source);
    ::close (source);
    const auto notPutBack = error.isEmpty() ? Message() : overwrite (target, previous->fd);
    ::close (previous->fd);
    ::close (target);
    if (error.isEmpty())
    {
        removeTemporaryIn (folder, previous->name);
        removeTemporaryIn (folder, temporary);
        return Status::ok();
    }
    if (notPutBack.isEmpty())
    {
        removeTemporaryIn (folder, previous->name);
        return Status::fail (error);
    }
    return Status::fail (Messages::previousKeptAs (error, SystemText::readable (previous->name)));
}

/** Puts the temporary file named temporary in folder in place, as placing
    says. The reason in a few words on failure. */
using Put = std::function<Status (int folder, const std::string& temporary, const Placing& placing)>;

/** Whether name in folder (never through a link) is the file found as device and inode. */
bool nameHolds (int folder, const std::string& name, dev_t device, ino_t inode)
{
    struct stat info
    {
    };
    return ::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && isFile (info, device, inode);
}

/** Makes the file open as fd its writer's alone again, as it was made
    (made): open to them alone, with no list, and theirs and their group's. */
void makeOwnAgain (int fd, const struct stat& made)
{
    ::fchmod (fd, 0600);
    AccessList::removeFrom (fd);
    struct stat info
    {
    };
    if (::fstat (fd, &info) == 0 && (info.st_uid != made.st_uid || info.st_gid != made.st_gid))
        ::fchown (fd, made.st_uid, made.st_gid);
}

/** Puts the temporary file in place of the regular file at name whose owner
    and group it may take, in one step that exchanges their names, so that
    what leaves the name is the very file the write's first look found
    (another put there meanwhile, or at the temporary file's name, gets its
    name back and the write fails). Open to its writer alone until then, the
    new file is given what the old one has once it holds the name, and the
    old one is removed from the temporary file's name. On a file system that
    cannot exchange names, the name is looked at just before a plain rename
    (for that same file), and the new file given what the old one has
    before it. */
Status exchangeWith (int folder, const std::string& temporary, const std::string& name, const Placing& placing)
{
    const auto& replaced = placing.replaced;
    step ("rename");
    if (::renameat2 (folder, temporary.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0)
    {
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
            return Status::fail (SystemText::lastError());
        if (!nameHolds (folder, name, replaced.device, replaced.inode))
            return Status::fail (Messages::changedWhileSaved());
        giveKept (placing.fd, replaced);
        ::fsync (placing.fd);
        if (::renameat (folder, temporary.c_str(), folder, name.c_str()) != 0)
            return Status::fail (SystemText::lastError());
        return Status::ok();
    }

    // Exchanged back, the name gets again what the exchange took from it,
    // whatever another program has put there since.
    auto exchangeBack = [&] { ::renameat2 (folder, temporary.c_str(), folder, name.c_str(), RENAME_EXCHANGE); };
    if (!nameHolds (folder, temporary, replaced.device, replaced.inode))
    {
        exchangeBack();
        return Status::fail (Messages::changedWhileSaved());
    }
    bool grouped = false;
    if (!giveKept (placing.fd, replaced, false, &grouped) || !grouped)
    {
        // Its owner or group could not be given after all: the old file
        // gets its name back, and is written in place where that is safe.
        exchangeBack();
        makeOwnAgain (placing.fd, placing.written);
        return writeInPlace (folder, temporary, name, placing);
    }
    ::fsync (placing.fd);
    removeTemporaryIn (folder, temporary);
    return Status::ok();
}

/** Renames the temporary file open as fd, named temporary in folder, to
    name where nothing stands there (whatever stands there is kept, and
    moved says whether it was moved), and gives it mode, the permission bits
    of a new file there (newFileMode), only once it holds the name: a file
    that will be open to others is never so under a temporary name, nor when
    it is kept after a failure. */
Status moveNewInPlace (int folder, const std::string& temporary, const std::string& name, int fd, mode_t mode,
                       bool& moved)
{
    step ("rename");
    auto result = SafeFileWriter::moveWhereMissing (folder, temporary, folder, name, moved);
    if (moved)
    {
        ::fchmod (fd, mode);
        ::fsync (fd);
    }
    return result;
}

/** Put at name: renamed there where nothing stood when it was looked at
    last (and fails, leaving it, when something stands there by then);
    exchanged with the regular file found there where it may take its owner
    and group; otherwise written over it in place, where that is safe. */
Put renamedOver (const std::string& name)
{
    return [name] (int folder, const std::string& temporary, const Placing& placing)
    {
        if (!placing.replaced.found)
        {
            bool moved = false;
            auto result = moveNewInPlace (folder, temporary, name, placing.fd, placing.replaced.mode, moved);
            if (result.failed() || moved)
                return result;
            return Status::fail (Messages::changedWhileSaved());
        }
        if (!mayTakeOwnerAndGroup (placing.written, placing.replaced))
            return writeInPlace (folder, temporary, name, placing);
        return exchangeWith (folder, temporary, name, placing);
    };
}

/** What replaceIn does, but for what becomes of a temporary file kept after a failure. */
Status replaceKeeping (int fd, int folder, const std::string& temporary, const Kept& kept, const Put& put,
                       bool keepOnFailure, SafeFileWriter::Guard guard, const juce::File& asked, bool& withdrawn)
{
    Placing placing { kept, fd, {} };
    ::fstat (fd, &placing.written);
    // Removed only while its name still holds it: a failed exchange of names
    // may have left another program's file there.
    auto fail = [&] (const Message& error)
    {
        ::close (fd);
        if (!keepOnFailure && nameHolds (folder, temporary, placing.written.st_dev, placing.written.st_ino))
            removeTemporaryIn (folder, temporary);
        return Status::fail (error);
    };

    if (kept.changed)
        return fail (Messages::changedWhileSaved());
    if (::fsync (fd) != 0)
        return fail (SystemText::lastError());

    // Asked as late as can be: nothing but putting the file in place is left to do after the answer.
    if (guard != nullptr && !guard (asked))
    {
        ::close (fd);
        removeTemporaryIn (folder, temporary);
        withdrawn = true;
        return Status::ok();
    }

    if (auto placed = put (folder, temporary, placing); placed.failed())
        return fail (placed.getMessage());
    ::close (fd);

    // So that the rename survives a power cut; the rename is done whatever
    // this says, since some file systems cannot flush a folder.
    ::fsync (folder);
    return Status::ok();
}

/** Flushes fd (the temporary file named temporary in folder), puts it in
    place with put, which gives it what kept says, closes it and flushes the
    folder; see replaceWithTemporary. withdrawn says whether the guard said no. */
Status replaceIn (int fd, int folder, const std::string& temporary, const Kept& kept, const Put& put,
                  bool keepOnFailure, SafeFileWriter::Guard guard, const juce::File& asked, bool& withdrawn)
{
    // A temporary file kept after a failure is its writer's alone again, as
    // it was made (0600, no list), where it took what another user's file
    // has (on a file system that cannot exchange names, it takes that just
    // before the rename) or, made where nothing stood, the named entries of
    // its folder's default list: what they wrote is theirs, and goes to no
    // one that file or folder is open to, nor to that file's owner.
    struct stat made
    {
    };
    const int keeper = keepOnFailure && ::fstat (fd, &made) == 0 && (!kept.found || made.st_uid != kept.owner)
        ? ::fcntl (fd, F_DUPFD_CLOEXEC, 0)
        : -1;
    auto result = replaceKeeping (fd, folder, temporary, kept, put, keepOnFailure, guard, asked, withdrawn);
    if (keeper >= 0)
    {
        if (result.failed())
            makeOwnAgain (keeper, made);
        ::close (keeper);
    }
    return result;
}

/** Writes what fill writes into a new temporary file of name in folder and
    puts it in place with put (the reason, without the path, on failure),
    giving it what kept says, asked once the bytes are written. */
Status writeIn (int folder, const std::string& name, const SafeFileWriter::Fill& fill,
                const std::function<Kept()>& kept, const Put& put, SafeFileWriter::Guard guard, const juce::File& asked,
                bool& withdrawn)
{
    std::string temporary;
    Message error;
    const int fd = openTemporaryIn (folder, name, temporary, error);
    if (fd < 0)
        return Status::fail (error);
    if (error = fill (fd); !error.isEmpty())
    {
        ::close (fd);
        removeTemporaryIn (folder, temporary);
        return Status::fail (error);
    }
    return replaceIn (fd, folder, temporary, kept(), put, false, guard, asked, withdrawn);
}

/** Writes what fill writes into a new temporary file of folder.name and
    renames it over that name, with the permission bits and group of the
    file it replaces, which must be the one examined there first. */
Status writeOver (const FilePlace::Folder& folder, const SafeFileWriter::Fill& fill, SafeFileWriter::Guard guard,
                  const juce::File& asked, bool& withdrawn, const SafeFileWriter::Target& examined)
{
    const auto kept = [&folder, &examined] { return keptOf (folder.descriptor, folder.name, examined); };
    return writeIn (folder.descriptor, folder.name, fill, kept, renamedOver (folder.name), guard, asked, withdrawn);
}

/** A folder gone meanwhile fails a write through it: the write then
    succeeds without a word of its own, since whoever guards it says why. */
Status unlessTheGuardSaysWhy (const Status& result, SafeFileWriter::Guard guard, const juce::File& asked)
{
    if (result.failed() && guard != nullptr && !guard (asked))
        return Status::ok();
    return result;
}

SafeFileWriter::Fill bytesOf (const void* data, size_t numBytes)
{
    return [data, numBytes] (int fd) { return SafeFileWriter::writeWhole (fd, data, numBytes); };
}

/** What a file found at a target (info) means for a write. */
SafeFileWriter::Target classified (SafeFileWriter::Target found, const struct stat& info)
{
    using Kind = SafeFileWriter::Target::Kind;
    const auto mode = info.st_mode;
    found.device = info.st_dev;
    found.inode = info.st_ino;
    found.folder = S_ISDIR (mode);
    if (S_ISREG (mode))
    {
        found.kind = Kind::regular;
        return found;
    }
    found.problem = Messages::notARegularFile (RegularFile::describeKind (mode));
    found.kind = S_ISFIFO (mode) || S_ISCHR (mode) || S_ISBLK (mode) ? Kind::stream : Kind::refused;
    return found;
}

/** Looks at folder.name through folder as examine looks at a path; a link to
    a regular file is followed, and through is then the folder where it leads. */
SafeFileWriter::Target lookIn (const FilePlace::Folder& folder, FilePlace::Folder& through)
{
    SafeFileWriter::Target found;
    found.file = folder.file;
    auto refuse = [&found] (const Message& what)
    {
        found.kind = SafeFileWriter::Target::Kind::refused;
        found.problem = what;
        return found;
    };

    struct stat info
    {
    };
    const auto name = folder.name.c_str();
    if (::fstatat (folder.descriptor, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? found : refuse (Messages::outOfReach (SystemText::lastErrorText().toLowerCase()));
    if (S_ISLNK (info.st_mode))
    {
        // Followed link by link from this folder, never by its path: a
        // regular file at the end is replaced there, never the link.
        found.link = true;
        auto lead = folder.throughLink();
        if (!lead.isOpen())
            return refuse (lead.problem);
        if (::fstatat (lead.descriptor, lead.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return refuse (Messages::linkThatFails (SystemText::lastErrorText().toLowerCase()));
        if (S_ISREG (info.st_mode))
        {
            found.file = lead.file;
            through = std::move (lead);
        }
    }
    return classified (found, info);
}

/** Opens target's folder by its path; its descriptor, or -1 with the reason in error. */
int openFolderOf (const juce::File& target, Message& error)
{
    const int fd = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(),
                           O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        error = SystemText::lastError();
    return fd;
}

/** A target's folder opened by path, for the writes that name files by path. */
FilePlace::Folder folderByPath (const juce::File& target, bool make)
{
    return FilePlace (target).openFolder (make);
}

/** Whether found is what the first look found (first): the same regular
    file, by device and inode, or nothing in both. */
bool isWhatWasExamined (const SafeFileWriter::Target& found, const SafeFileWriter::Target& first)
{
    using Kind = SafeFileWriter::Target::Kind;
    if (found.kind != first.kind)
        return false;
    return found.kind != Kind::regular || (found.device == first.device && found.inode == first.inode);
}

/** Writes at requested, by its path, into what first says stood there when
    the caller first looked (nullptr: what this write finds now). */
Status writeByPath (const juce::File& requested, const SafeFileWriter::Fill& fill, SafeFileWriter::Guard guard,
                    const SafeFileWriter::Target* first = nullptr)
{
    const auto found = SafeFileWriter::examine (requested);
    if (found.kind == SafeFileWriter::Target::Kind::refused || found.kind == SafeFileWriter::Target::Kind::stream)
        return failure (requested, Messages::leftAlone (found.problem));
    if (first != nullptr && !isWhatWasExamined (found, *first))
        return failure (requested, Messages::changedWhileSaved());
    const auto& target = found.file;
    SafeFileWriter::removeStaleTemporaries (target);

    const auto folder = folderByPath (target, true);
    if (!folder.isOpen())
        return failure (target, folder.problem);
    bool withdrawn = false;
    if (auto written = writeOver (folder, fill, guard, requested, withdrawn, found); written.failed())
        return failure (target, written.getMessage());
    return Status::ok();
}
} // namespace

bool SafeFileWriter::isTemporaryOf (const juce::File& file, const juce::File& target)
{
    return file.getParentDirectory() == target.getParentDirectory()
        && isTemporaryName (file.getFileName(), target.getFileName());
}

bool SafeFileWriter::isTemporaryName (const juce::String& name, const juce::String& targetName)
{
    const auto prefix = temporaryPrefix (targetName);
    if (!name.startsWith (prefix) || !name.endsWith (temporarySuffix))
        return false;

    const auto middle = name.substring (prefix.length(), name.length() - juce::String (temporarySuffix).length());
    return middle.isNotEmpty() && middle.containsOnly ("0123456789abcdef");
}

int SafeFileWriter::removeStaleTemporaries (const juce::File& target)
{
    const auto folder = folderByPath (target, false);
    return folder.isOpen() ? removeStaleIn (folder.descriptor, target.getFileName()) : 0;
}

SafeFileWriter::Target SafeFileWriter::examine (const juce::File& target)
{
    Target found;
    found.file = target;
    auto refuse = [&found] (const Message& what)
    {
        found.kind = Target::Kind::refused;
        found.problem = what;
        return found;
    };

    const auto path = target.getFullPathName().toStdString();
    struct stat info
    {
    };
    // Other than missing, it cannot be looked at: its folder is a file, or may not be entered.
    if (::lstat (path.c_str(), &info) != 0)
        return errno == ENOENT ? found : refuse (Messages::outOfReach (SystemText::lastErrorText().toLowerCase()));

    if (S_ISLNK (info.st_mode))
    {
        // Followed link by link, each from the folder it lies in: another
        // user's link anywhere in the chain, as one planted in a shared
        // temporary folder, must not steer a write into one of our files.
        found.link = true;
        const auto folder = FilePlace (target).openFolder (false);
        if (!folder.isOpen())
            return refuse (folder.problem);
        const auto lead = folder.throughLink();
        if (!lead.isOpen())
            return refuse (lead.problem);
        if (::fstatat (lead.descriptor, lead.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return refuse (Messages::linkThatFails (SystemText::lastErrorText().toLowerCase()));
        if (S_ISREG (info.st_mode))
        {
            // The rename must replace the file the chain leads to, never a
            // link: named where the folder it lies in is.
            char resolved[PATH_MAX];
            const auto folderAt = "/proc/self/fd/" + std::to_string (lead.descriptor);
            const auto length = ::readlink (folderAt.c_str(), resolved, sizeof resolved);
            if (length <= 0 || static_cast<size_t> (length) >= sizeof resolved)
                return refuse (SystemText::lastError());
            const std::string above (resolved, static_cast<size_t> (length));
            const auto resolvedPath = above + (above == "/" ? "" : "/") + lead.name;
            const auto text = SystemText::decode (resolvedPath);
            if (!text.has_value())
                return refuse (Messages::linkPathNotText (SystemText::readable (resolvedPath)));
            found.file = juce::File (*text);
        }
    }
    return classified (found, info);
}

SafeFileWriter::Target SafeFileWriter::examine (const FilePlace& place)
{
    if (!place.isHeld())
        return examine (place.getFile());

    const auto folder = place.openFolder (false);
    if (!folder.isOpen())
    {
        Target found;
        found.file = place.getFile();
        if (folder.cause != ENOENT)
        {
            found.kind = Target::Kind::refused;
            found.problem = Messages::outOfReachBecause (folder.problem);
        }
        return found;
    }
    FilePlace::Folder through;
    return lookIn (folder, through);
}

int SafeFileWriter::openTemporary (const juce::File& target, juce::File& temporary, Message& error)
{
    const int folder = openFolderOf (target, error);
    if (folder < 0)
        return -1;
    std::string name;
    const auto targetName = target.getFileName().toStdString();
    const int fd = openTemporaryIn (folder, targetName, name, error);
    ::close (folder);
    if (fd >= 0)
        temporary = target.getSiblingFile (*SystemText::decode (name)); // text, as the target's name is
    return fd;
}

Status SafeFileWriter::replaceWithTemporary (int fd, const juce::File& temporary, const Target& examined,
                                             bool keepOnFailure, Guard guard, const juce::File& asked)
{
    const auto& target = examined.file;
    Message error;
    const int folder = openFolderOf (target, error);
    if (folder < 0)
    {
        ::close (fd);
        if (!keepOnFailure)
            temporary.deleteFile();
        return Status::fail (error);
    }
    bool withdrawn = false;
    const auto name = target.getFileName().toStdString();
    auto result = replaceIn (fd, folder, temporary.getFileName().toStdString(), keptOf (folder, name, examined),
                             renamedOver (name), keepOnFailure, guard, asked, withdrawn);
    ::close (folder);
    return result;
}

namespace
{
/** Whether a failure of renameat2 with RENAME_NOREPLACE means that the file
    system (or the kernel) cannot take the flag, rather than a failed rename. */
bool refusesNoReplace (int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}
} // namespace

Status SafeFileWriter::moveWhereMissing (const juce::File& source, const juce::File& destination, bool& moved)
{
    return moveWhereMissing (AT_FDCWD, source.getFullPathName().toStdString(), AT_FDCWD,
                             destination.getFullPathName().toStdString(), moved);
}

Status SafeFileWriter::moveWhereMissing (int fromFolder, const std::string& source, int toFolder,
                                         const std::string& destination, bool& moved)
{
    moved = false;
    const auto from = source.c_str(), to = destination.c_str();
    auto done = [&moved]
    {
        moved = true;
        return Status::ok();
    };

    if (::renameat2 (fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return done();
    if (!refusesNoReplace (errno))
        return errno == EEXIST ? Status::ok() : Status::fail (SystemText::lastError());

    // A link too is made only where nothing stands (of a symbolic link, the link itself).
    if (::linkat (fromFolder, from, toFolder, to, 0) == 0)
    {
        ::unlinkat (fromFolder, from, 0);
        return done();
    }
    if (errno == EEXIST)
        return Status::ok();

    // Some network and FUSE file systems (FAT through fusefat) take neither:
    // the name is looked at just before a plain rename. Only a file put there
    // by another program in the instant between would be replaced, where the
    // file system offers no way to refuse.
    const auto refused = Messages::cannotRename();
    struct stat info
    {
    };
    if (::fstatat (toFolder, to, &info, AT_SYMLINK_NOFOLLOW) == 0)
        return Status::ok();
    if (errno != ENOENT)
        return Status::fail (Messages::cannotRenameNorLook (refused, SystemText::lastErrorText()));
    if (::renameat (fromFolder, from, toFolder, to) != 0)
        return Status::fail (Messages::cannotRenameAtAll (refused, SystemText::lastErrorText()));
    return done();
}

Status SafeFileWriter::copyBeside (const FilePlace& place, int source, const NameOf& nameOf)
{
    struct stat info
    {
    };
    if (::fstat (source, &info) != 0)
        return Status::fail (SystemText::lastError());
    const auto kept = keptOf (source);
    const auto first = nameOf (1);
    const auto asked = place.getFile().getSiblingFile (first);
    const auto guard = place.getGuard();

    auto result = Status::ok();
    bool withdrawn = false;
    if (const auto folder = place.openFolder (false); !folder.isOpen())
        result = Status::fail (folder.problem);
    else
    {
        removeStaleIn (folder.descriptor, first);
        result = writeIn (
            folder.descriptor, first.toStdString(), bytesFrom (source), [kept] { return kept; },
            [&nameOf] (int descriptor, const std::string& temporary, const Placing& placing)
            {
                // Open to its writer alone until it has a name of its own.
                auto moved = moveToFreeName (descriptor, temporary, bytesOfNames (nameOf));
                if (moved.wasOk())
                {
                    giveKept (placing.fd, placing.replaced);
                    ::fsync (placing.fd);
                }
                return moved;
            },
            guard, asked, withdrawn);
    }
    return unlessTheGuardSaysWhy (result, guard, asked);
}

Status SafeFileWriter::moveBeside (const FilePlace& place, const NameOf& nameOf)
{
    const auto folder = place.openFolder (false);
    if (!folder.isOpen())
        return Status::fail (folder.problem);
    return moveToFreeName (folder.descriptor, folder.name, bytesOfNames (nameOf));
}

SafeFileWriter::Fill SafeFileWriter::bytesFrom (int source)
{
    return [source] (int fd) { return copyAll (source, fd); };
}

Status SafeFileWriter::write (const juce::File& requested, const void* data, size_t numBytes, Guard guard)
{
    return writeByPath (requested, bytesOf (data, numBytes), guard);
}

Status SafeFileWriter::write (const juce::File& target, const juce::MemoryBlock& bytes, Guard guard)
{
    return write (target, bytes.getData(), bytes.getSize(), guard);
}

Status SafeFileWriter::write (const FilePlace& place, const void* data, size_t numBytes)
{
    return write (place, bytesOf (data, numBytes));
}

Status SafeFileWriter::write (const FilePlace& place, const juce::MemoryBlock& bytes)
{
    return write (place, bytes.getData(), bytes.getSize());
}

namespace
{
/** A write at a place named through a folder held: every step from that
    folder's descriptor, into what first says stood there when the caller
    first looked (nullptr: what this write finds now). */
Status writeThroughHeld (const FilePlace& place, const SafeFileWriter::Fill& fill, const SafeFileWriter::Target* first)
{
    auto folder = place.openFolder (true);
    FilePlace::Folder through;
    bool withdrawn = false;
    auto result = Status::ok();
    if (!folder.isOpen())
        result = failure (place.getFile(), folder.problem);
    else if (const auto found = lookIn (folder, through);
             found.kind == SafeFileWriter::Target::Kind::refused || found.kind == SafeFileWriter::Target::Kind::stream)
        result = failure (place.getFile(), Messages::leftAlone (found.problem));
    else if (first != nullptr && !isWhatWasExamined (found, *first))
        result = failure (place.getFile(), Messages::changedWhileSaved());
    else
    {
        const auto& target = through.isOpen() ? through : folder;
        if (const auto name = SystemText::decode (target.name))
            removeStaleIn (target.descriptor, *name); // those of a name that is not text are not listed
        if (auto written = writeOver (target, fill, place.getGuard(), place.getFile(), withdrawn, found);
            written.failed())
            result = failure (target.file, written.getMessage());
    }

    if (result.failed() || withdrawn)
        folder.removeFoldersMade();
    return result;
}
} // namespace

namespace
{
Status writeAt (const FilePlace& place, const SafeFileWriter::Fill& fill, const SafeFileWriter::Target* first)
{
    const auto guard = place.getGuard();
    auto result
        = place.isHeld() ? writeThroughHeld (place, fill, first) : writeByPath (place.getFile(), fill, guard, first);
    return unlessTheGuardSaysWhy (result, guard, place.getFile());
}
} // namespace

Status SafeFileWriter::write (const FilePlace& place, const Fill& fill)
{
    return writeAt (place, fill, nullptr);
}

Status SafeFileWriter::write (const FilePlace& place, const Fill& fill, const Target& examined)
{
    return writeAt (place, fill, &examined);
}

Status SafeFileWriter::writeNew (const juce::File& target, const void* data, size_t numBytes, bool& written)
{
    written = false;
    // Those of a write killed long ago go even where the file now stands:
    // nothing else looks at their names again.
    removeStaleTemporaries (target);
    struct stat info
    {
    };
    const auto path = target.getFullPathName().toStdString();
    if (::lstat (path.c_str(), &info) == 0)
        return Status::ok();

    const auto folder = folderByPath (target, true);
    if (!folder.isOpen())
        return failure (target, folder.problem);
    std::string name;
    Message error;
    const int fd = openTemporaryIn (folder.descriptor, folder.name, name, error);
    if (fd < 0)
        return failure (target, error);

    // The bytes on disk before the name appears, as with write.
    error = SafeFileWriter::writeWhole (fd, data, numBytes);
    if (::fsync (fd) != 0 && error.isEmpty())
        error = SystemText::lastError();
    bool moved = false;
    if (error.isEmpty())
    {
        if (auto result
            = moveNewInPlace (folder.descriptor, name, folder.name, fd, newFileMode (folder.descriptor), moved);
            result.failed())
            error = result.getMessage();
    }
    ::close (fd);
    if (!moved)
    {
        removeTemporaryIn (folder.descriptor, name);
        // What was put there meanwhile is kept.
        return error.isEmpty() ? Status::ok() : failure (target, error);
    }

    ::fsync (folder.descriptor);
    written = true;
    return Status::ok();
}

Status SafeFileWriter::writeNew (const juce::File& target, const juce::MemoryBlock& bytes, bool& written)
{
    return writeNew (target, bytes.getData(), bytes.getSize(), written);
}

void SafeFileWriter::removeEmptyFolder (const juce::File& target)
{
    removeEmptyFolder (FilePlace (target));
}

void SafeFileWriter::removeEmptyFolder (const FilePlace& place)
{
    // Removing a folder removes only an empty one, and never follows a link.
    const auto folder = place.openFolder (false);
    struct stat info
    {
    };
    if (folder.isOpen() && ::fstatat (folder.descriptor, folder.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISDIR (info.st_mode))
        ::unlinkat (folder.descriptor, folder.name.c_str(), AT_REMOVEDIR);
}
