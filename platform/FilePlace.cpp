#include "platform/FilePlace.h"

#include "platform/FolderMaker.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String errorText (int error)
{
    return SystemText::errorText (error).toLowerCase();
}

/** The most links a chain may hold, as the system follows them. */
constexpr int maximumLinks = 40;

/** Opens the folder name in folder: never through a symbolic link, unless
    the link is what stands there (the user's own way to put it elsewhere). */
int openBelow (int folder, const char* name)
{
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
    const int opened = ::openat (folder, name, flags | O_NOFOLLOW);
    if (opened >= 0 || (errno != ENOTDIR && errno != ELOOP))
        return opened;
    const int error = errno;
    struct stat info
    {
    };
    if (::fstatat (folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (info.st_mode))
        return ::openat (folder, name, flags);
    errno = error;
    return -1;
}

/** Why name in folder (shown as shown) is not a folder one can open, error being what opening it said. */
Message whyNotAFolder (int folder, const char* name, const juce::File& shown, int error)
{
    struct stat info
    {
    };
    if (::fstatat (folder, name, &info, 0) == 0 && !S_ISDIR (info.st_mode))
        return Messages::notAFolder (shown.getFullPathName(), RegularFile::describeKind (info.st_mode));
    if (error == ENOENT && ::fstatat (folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (info.st_mode))
        return Messages::isLinkToNothing (shown.getFullPathName());
    return Messages::fileProblem (shown.getFullPathName(), Messages::systemError (errorText (error)));
}

/** Text for bytes of the system, shown readably when they are not UTF-8. */
juce::String textOf (const std::string& bytes)
{
    if (auto text = SystemText::decode (bytes))
        return *text;
    return SystemText::readable (bytes);
}

void placeStep (const char* name)
{
    if (auto* seam = SafeFileWriter::beforeStep.load())
        seam (name);
}
} // namespace

struct FilePlace::HeldDescriptor
{
    explicit HeldDescriptor (int fd)
        : descriptor (fd)
    {
    }
    ~HeldDescriptor() { ::close (descriptor); }

    const int descriptor;

    JUCE_DECLARE_NON_COPYABLE (HeldDescriptor)
};

FilePlace::FilePlace (const juce::File& fileToWrite, Guard askedBeforeEachWrite)
    : file (fileToWrite)
    , guard (askedBeforeEachWrite)
{
}

FilePlace::FilePlace (const juce::File& fileToWrite, const juce::File& folder, int descriptor, const juce::String& path,
                      Guard askedBeforeEachWrite)
    : file (fileToWrite)
    , held (std::make_shared<const HeldDescriptor> (descriptor))
    , heldFolder (folder)
    , guard (askedBeforeEachWrite)
{
    for (auto& name : juce::StringArray::fromTokens (path, "/", ""))
        if (name.isNotEmpty())
            below.push_back (name.toStdString());
}

FilePlace::Folder::Folder (Folder&& other) noexcept
{
    *this = std::move (other);
}

FilePlace::Folder& FilePlace::Folder::operator= (Folder&& other) noexcept
{
    if (this != &other)
    {
        close();
        descriptor = std::exchange (other.descriptor, -1);
        name = std::move (other.name);
        file = std::move (other.file);
        problem = std::move (other.problem);
        cause = other.cause;
        made = std::move (other.made);
        other.made.clear();
    }
    return *this;
}

FilePlace::Folder::~Folder()
{
    close();
}

void FilePlace::Folder::close()
{
    if (descriptor >= 0)
        ::close (std::exchange (descriptor, -1));
    for (auto& [above, madeName] : made)
        ::close (above);
    made.clear();
}

void FilePlace::Folder::removeFoldersMade()
{
    for (auto it = made.rbegin(); it != made.rend(); ++it)
    {
        ::unlinkat (it->first, it->second.c_str(), AT_REMOVEDIR);
        ::close (it->first);
    }
    made.clear();
}

FilePlace::Folder FilePlace::Folder::throughLink() const
{
    Folder through;
    through.descriptor = ::fcntl (descriptor, F_DUPFD_CLOEXEC, 0);
    through.name = name;
    through.file = file;
    auto fail = [&through] (const Message& why, int error = 0)
    {
        through.close();
        through.problem = why;
        through.cause = error;
        return std::move (through);
    };
    if (through.descriptor < 0)
    {
        const int error = errno;
        return fail (Messages::systemError (errorText (error)), error);
    }

    for (int links = 0;; ++links)
    {
        struct stat info
        {
        };
        if (::fstatat (through.descriptor, through.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            const int error = errno;
            return fail (error == ENOENT ? Messages::linkToNothing() : Messages::linkThatFails (errorText (error)),
                         error);
        }
        if (!S_ISLNK (info.st_mode))
            return through;
        if (links == maximumLinks)
            return fail (Messages::linkLoop(), ELOOP);
        // Another user's link, as one planted in a shared folder, must not
        // steer a write into one of our files.
        if (info.st_uid != ::geteuid() && info.st_uid != 0)
            return fail (Messages::linkOfAnotherUser(), EPERM);

        char text[PATH_MAX];
        const auto length = ::readlinkat (through.descriptor, through.name.c_str(), text, sizeof text);
        if (length <= 0 || static_cast<size_t> (length) >= sizeof text)
            return fail (Messages::linkUnreadable(), length < 0 ? errno : ENAMETOOLONG);
        const std::string target (text, static_cast<size_t> (length));
        const auto shown = textOf (target);
        through.file = target[0] == '/' ? juce::File (shown) : through.file.getSiblingFile (shown);

        // The folder above the file it names, from the folder the link lies
        // in (a path from the root when it starts with '/').
        const auto slash = target.rfind ('/');
        if (slash == std::string::npos)
        {
            through.name = target;
            continue;
        }
        const auto above = slash == 0 ? std::string ("/") : target.substr (0, slash);
        const int next = ::openat (through.descriptor, above.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (next < 0)
        {
            const int error = errno;
            return fail (Messages::linkThatFails (errorText (error)), error);
        }
        ::close (through.descriptor);
        through.descriptor = next;
        through.name = target.substr (slash + 1);
    }
}

FilePlace::Folder FilePlace::openFolder (bool make) const
{
    Folder folder;
    folder.file = file;
    auto fail = [&folder, make] (const juce::File& shown, const Message& why, int error)
    {
        folder.removeFoldersMade();
        folder.close();
        folder.problem = make ? Messages::folderCannotBeMade (shown.getFullPathName(), why)
                              : Messages::folderCannotBeOpened (shown.getFullPathName(), why);
        folder.cause = error;
        return std::move (folder);
    };

    if (held == nullptr)
    {
        const auto parent = file.getParentDirectory();
        if (make)
        {
            // Another process may be making the same folders at this moment.
            placeStep ("folder");
            if (auto made = FolderMaker::make (parent); made.failed())
            {
                folder.problem = made.getMessage();
                return folder;
            }
        }
        folder.descriptor
            = ::open (parent.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (!folder.isOpen())
        {
            const int error = errno;
            return fail (parent, whyNotAFolder (AT_FDCWD, parent.getFullPathName().toRawUTF8(), parent, error), error);
        }
        folder.name = file.getFileName().toStdString();
        return folder;
    }

    folder.descriptor = ::fcntl (held->descriptor, F_DUPFD_CLOEXEC, 0);
    if (!folder.isOpen())
    {
        const int error = errno;
        return fail (heldFolder, Messages::systemError (errorText (error)), error);
    }

    auto shown = heldFolder;
    for (size_t i = 0; i + 1 < below.size(); ++i)
    {
        const auto name = below[i].c_str();
        shown = shown.getChildFile (juce::String::fromUTF8 (name));
        placeStep ("folder");
        int next = openBelow (folder.descriptor, name);
        bool madeHere = false;
        if (next < 0 && errno == ENOENT && make)
        {
            // Made in the folder opened above, so that it never lands in one
            // made again where that one was removed (that fails instead).
            if (::mkdirat (folder.descriptor, name, 0777) == 0)
                madeHere = true;
            else if (const int error = errno; error != EEXIST)
                return fail (shown, Messages::systemError (errorText (error)), error);
            next = openBelow (folder.descriptor, name);
        }
        if (next < 0)
        {
            const int error = errno;
            const auto why = whyNotAFolder (folder.descriptor, name, shown, error);
            // Made but not opened (no descriptor left, say): removed all the same.
            if (madeHere)
                ::unlinkat (folder.descriptor, name, AT_REMOVEDIR);
            return fail (shown, why, error);
        }
        // The folder above one made here stays open, to remove it from
        // should the write not finish; it takes no descriptor more.
        if (madeHere)
            folder.made.emplace_back (folder.descriptor, below[i]);
        else
            ::close (folder.descriptor);
        folder.descriptor = next;
    }
    folder.name = below.empty() ? std::string() : below.back();
    return folder;
}

int FilePlace::openForReading (Message& error) const
{
    const auto folder = openFolder (false);
    if (!folder.isOpen())
    {
        error = folder.cause == ENOENT ? Messages::noSuchFile() : folder.problem;
        return -1;
    }
    // Without O_NONBLOCK, opening a named pipe waits until a writer comes.
    const int fd = ::openat (folder.descriptor, folder.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        error = errno == ENOENT ? Messages::noSuchFile() : SystemText::lastError();
        return -1;
    }
    struct stat info
    {
    };
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
        return fd;
    error = S_ISREG (info.st_mode) || info.st_mode == 0
        ? SystemText::lastError()
        : Messages::itIs (Messages::notARegularFile (RegularFile::describeKind (info.st_mode)));
    ::close (fd);
    return -1;
}
