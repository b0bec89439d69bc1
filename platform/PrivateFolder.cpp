#include "platform/PrivateFolder.h"

#include "platform/AppFolders.h"
#include "platform/FolderMaker.h"
#include "platform/SafeFileWriter.h"
#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int maximumNameAttempts = 100;

/** Whether info describes a folder of the user's that no one else may enter. */
bool isOwnClosedFolder (const struct stat& info)
{
    return S_ISDIR (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

/** Whether name in parent (never through a link) is the folder open as fd,
    and a folder of the user's closed to everyone else. */
bool namesOwnFolder (int parent, const std::string& name, int fd)
{
    struct stat named
    {
    }, open {};
    return ::fstatat (parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat (fd, &open) == 0
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino && isOwnClosedFolder (named);
}

/** Takes the lock of the folder open as fd without waiting; false when
    another open of it holds the lock. A file system that keeps no such locks
    lets every folder be taken as held, so that none is removed as a left-over. */
bool lock (int fd)
{
    int locked;
    do
        locked = ::flock (fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    return locked == 0;
}

/** The name of the folder made for number (0 to 2^63 - 1): prefix, '-' and
    the number in lower-case hexadecimal without leading zeros. */
std::string madeFolderName (const std::string& prefix, juce::int64 number)
{
    return prefix + "-" + juce::String::toHexString (number).toStdString();
}

/** Whether name is one that madeFolderName gives: a folder of the user's
    whose name only starts so ("PREFIX-notes") was never a window's. */
bool isMadeFolderName (const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() + 1 || name.compare (0, prefix.size() + 1, prefix + "-") != 0)
        return false;
    const auto digits = name.substr (prefix.size() + 1);
    return digits.size() <= 16 && digits.find_first_not_of ("0123456789abcdef") == std::string::npos
        && (digits.size() == 1 || digits[0] != '0') && (digits.size() < 16 || digits[0] <= '7');
}

/** Whether name, in the folder open as fd, is a regular file that a window
    writes there: the file named fileName, or one of its temporary files. */
bool isWrittenFile (int fd, const char* name, const juce::String& fileName)
{
    const auto text = SystemText::decode (std::string (name));
    if (!text.has_value() || (*text != fileName && !SafeFileWriter::isTemporaryName (*text, fileName)))
        return false;
    struct stat info
    {
    };
    return ::fstatat (fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode);
}

/** Removes the files a window writes (fileName and its temporary files,
    isWrittenFile) from the folder open as fd, then the folder itself, named
    name in parent, when that name is still the folder open and nothing else
    is left in it: anything else there is not the window's, and stays where
    the user put it. */
void removeFolder (int parent, const std::string& name, int fd, const juce::String& fileName)
{
    const int listed = ::openat (fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* listing = listed >= 0 ? ::fdopendir (listed) : nullptr)
    {
        while (const auto* entry = ::readdir (listing))
            if (isWrittenFile (fd, entry->d_name, fileName))
                ::unlinkat (fd, entry->d_name, 0);
        ::closedir (listing);
    }
    else if (listed >= 0)
        ::close (listed);

    // Refused while anything is left in it.
    if (namesOwnFolder (parent, name, fd))
        ::unlinkat (parent, name.c_str(), AT_REMOVEDIR);
}

/** Removes the folders in parent named as a window makes them
    (isMadeFolderName) that are the user's and that no process holds: those
    of windows that did not live to remove their own. */
void removeLeftOvers (int parent, const std::string& prefix, const juce::String& fileName)
{
    const int listed = ::openat (parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed >= 0 ? ::fdopendir (listed) : nullptr;
    if (listing == nullptr)
    {
        if (listed >= 0)
            ::close (listed);
        return;
    }
    while (const auto* entry = ::readdir (listing))
    {
        const std::string name (entry->d_name);
        if (!isMadeFolderName (name, prefix))
            continue;
        const int fd = ::openat (parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (namesOwnFolder (parent, name, fd) && lock (fd))
            removeFolder (parent, name, fd, fileName);
        ::close (fd);
    }
    ::closedir (listing);
}
} // namespace

PrivateFolder::PrivateFolder (juce::String namePrefix, juce::String writtenFileName)
    : prefix (std::move (namePrefix))
    , fileName (std::move (writtenFileName))
{
}

PrivateFolder::~PrivateFolder()
{
    letGo (true);
}

Status PrivateFolder::use (juce::File& result)
{
    if (descriptor < 0 || !standsAsMade())
    {
        // One no longer as made is left as it is: it may not be ours any more.
        letGo (false);
        if (auto made = make(); made.failed())
            return made;
    }
    result = folder;
    return Status::ok();
}

bool PrivateFolder::standsAsMade() const
{
    struct stat named
    {
    }, open {};
    return ::lstat (folder.getFullPathName().toRawUTF8(), &named) == 0 && ::fstat (descriptor, &open) == 0
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino && isOwnClosedFolder (named);
}

Status PrivateFolder::make()
{
    const auto parentFolder = AppFolders::getRuntimeFolder();
    if (auto made = FolderMaker::make (parentFolder); made.failed())
        return made;
    const int parent = ::open (parentFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return Status::fail (Messages::noPrivateFolder (parentFolder.getFullPathName(), SystemText::lastErrorText()));

    const auto prefixBytes = prefix.toStdString();
    removeLeftOvers (parent, prefixBytes, fileName);

    auto& random = juce::Random::getSystemRandom();
    int error = 0;
    for (int attempt = 0; attempt < maximumNameAttempts && descriptor < 0; ++attempt)
    {
        const auto name = madeFolderName (prefixBytes, random.nextInt64() & 0x7fffffffffffffff);
        // Made where nothing stood, so no one else made it first.
        if (::mkdirat (parent, name.c_str(), 0700) != 0)
        {
            error = errno;
            if (error == EEXIST)
                continue;
            break;
        }
        // Locked, then looked at again: another window may have taken it for
        // a left-over in the moment between, and removed it.
        const int fd = ::openat (parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if ((lock (fd) || errno != EWOULDBLOCK) && namesOwnFolder (parent, name, fd))
        {
            descriptor = fd;
            folder = parentFolder.getChildFile (juce::String (name));
        }
        else
            ::close (fd);
    }
    ::close (parent);
    if (descriptor >= 0)
        return Status::ok();
    errno = error != 0 ? error : EEXIST;
    return Status::fail (Messages::noPrivateFolder (parentFolder.getFullPathName(), SystemText::lastErrorText()));
}

void PrivateFolder::letGo (bool remove)
{
    if (descriptor < 0)
        return;
    // Only the folder made, where it was made: one moved or changed since is left as it is.
    if (remove && standsAsMade())
    {
        const auto parentPath = folder.getParentDirectory().getFullPathName();
        if (const int parent = ::open (parentPath.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); parent >= 0)
        {
            removeFolder (parent, folder.getFileName().toStdString(), descriptor, fileName);
            ::close (parent);
        }
    }
    ::close (descriptor);
    descriptor = -1;
}
