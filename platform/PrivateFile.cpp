#include "platform/PrivateFile.h"

#include "platform/AppFolders.h"
#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** How deep below the private folder its removal goes: a program that made
    folders deeper still leaves them, rather than have the removal run out
    of descriptors. */
constexpr int maximumDepth = 32;
/** How many times a folder is listed again while its removal finds more in it. */
constexpr int maximumListings = 4;

bool removeEntry (int folder, const char* name, int depth);

/** Removes everything in the folder open as fd, each folder in it with
    what it holds. */
void emptyFolder (int fd, int depth)
{
    // Listed again while removing one entry may have hidden another from the listing.
    bool removed = true;
    for (int listing = 0; removed && listing < maximumListings; ++listing)
    {
        removed = false;
        const int listed = ::openat (fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* entries = listed >= 0 ? ::fdopendir (listed) : nullptr;
        if (entries == nullptr)
        {
            if (listed >= 0)
                ::close (listed);
            return;
        }
        while (const auto* entry = ::readdir (entries))
            if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                removed = removeEntry (fd, entry->d_name, depth) || removed;
        ::closedir (entries);
    }
}

/** Removes name from the folder open as folder: a folder with what it
    holds, anything else (a link too: never what it leads to) by its name.
    A folder is opened without following a link, and emptied only when it
    is the one just looked at, so the removal never leaves the folder it
    began in. Whether name was removed. */
bool removeEntry (int folder, const char* name, int depth)
{
    struct stat info
    {
    };
    if (::fstatat (folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR (info.st_mode))
        return ::unlinkat (folder, name, 0) == 0;
    if (depth >= maximumDepth)
        return false;
    const int below = ::openat (folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (below < 0)
        return false;
    struct stat opened
    {
    };
    if (::fstat (below, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino)
        emptyFolder (below, depth + 1);
    ::close (below);
    // Refused for anything but an empty folder, and never through a link.
    return ::unlinkat (folder, name, AT_REMOVEDIR) == 0;
}

/** Writes all of bytes to a new file at path that only its owner can read; false with errno set otherwise. */
bool writeNew (const juce::String& path, const juce::MemoryBlock& bytes)
{
    const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const auto* data = static_cast<const char*> (bytes.getData());
    for (size_t done = 0; done < bytes.getSize();)
    {
        const auto n = ::write (fd, data + done, bytes.getSize() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            const int error = n < 0 ? errno : ENOSPC;
            ::close (fd);
            errno = error;
            return false;
        }
        done += static_cast<size_t> (n);
    }
    return ::close (fd) == 0;
}
} // namespace

bool PrivateFile::makeFolder()
{
    auto parent = AppFolders::getTemporaryFolder();
    if (!parent.isDirectory())
        parent.createDirectory();

    // mkdtemp makes the folder with a name nobody could have taken first, mode 0700.
    auto pattern = parent.getChildFile ("cornavox-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        status = Status::fail (Messages::noPrivateFolder (parent.getFullPathName(), SystemText::lastErrorText()));
        return false;
    }
    folder = juce::File (juce::String::fromUTF8 (pattern.c_str()));
    struct stat made
    {
    };
    if (::lstat (pattern.c_str(), &made) == 0)
    {
        folderDevice = made.st_dev;
        folderInode = made.st_ino;
    }
    return true;
}

PrivateFile::PrivateFile (const juce::String& name)
{
    if (makeFolder())
        file = folder.getChildFile (juce::File::createLegalFileName (name));
}

PrivateFile::PrivateFile (const juce::String& name, const juce::MemoryBlock& bytes)
{
    if (!makeFolder())
        return;
    const auto target = folder.getChildFile (juce::File::createLegalFileName (name));
    if (!writeNew (target.getFullPathName(), bytes))
    {
        status = Status::fail (Messages::privateFileNotWritten (target.getFullPathName(), SystemText::lastErrorText()));
        ::unlink (target.getFullPathName().toRawUTF8());
        return;
    }
    file = target;
}

PrivateFile::~PrivateFile()
{
    if (folder == juce::File())
        return;
    // The folder goes with whatever the program that used the file left in
    // it (a typesetter's second page, a folder of its own), but only the
    // folder made, and nothing outside it: no link in it is followed.
    const auto parentPath = folder.getParentDirectory().getFullPathName();
    const int parent = ::open (parentPath.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    const auto name = folder.getFileName().toStdString();
    const int fd = ::openat (parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat opened
    {
    };
    if (fd >= 0 && ::fstat (fd, &opened) == 0 && opened.st_dev == folderDevice && opened.st_ino == folderInode)
    {
        emptyFolder (fd, 1);
        struct stat named
        {
        };
        if (::fstatat (parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == folderDevice
            && named.st_ino == folderInode)
            ::unlinkat (parent, name.c_str(), AT_REMOVEDIR);
    }
    if (fd >= 0)
        ::close (fd);
    ::close (parent);
}
