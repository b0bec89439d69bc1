#include "platform/SafeFileWriter.h"

#include "platform/FolderEntries.h"
#include "platform/FolderMaker.h"
#include "platform/RegularFile.h"
#include "platform/SystemText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* temporarySuffix = ".tmp";
constexpr int maximumNameAttempts = 100;

juce::Result failure (const juce::File& target, const juce::String& what)
{
    return juce::Result::fail ("Could not write " + target.getFullPathName() + ": " + what);
}

juce::String lastError()
{
    return juce::String::fromUTF8 (std::strerror (errno));
}

juce::String temporaryPrefix (const juce::File& target)
{
    return "." + target.getFileName() + ".";
}

/** Whether file is a regular file itself: a temporary file never is anything
    else (a named pipe, a link to a file) even where its name says so. */
bool isRegularFile (const juce::File& file)
{
    struct stat info
    {
    };
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

/** Flushes the folder's entries to disk, so a rename in it survives a power cut. */
void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The rename is done whatever this says; some file systems cannot sync a folder.
    ::fsync (fd);
    ::close (fd);
}
} // namespace

bool SafeFileWriter::isTemporaryOf (const juce::File& file, const juce::File& target)
{
    if (file.getParentDirectory() != target.getParentDirectory())
        return false;

    const auto name = file.getFileName();
    const auto prefix = temporaryPrefix (target);
    if (!name.startsWith (prefix) || !name.endsWith (temporarySuffix))
        return false;

    const auto middle = name.substring (prefix.length(), name.length() - juce::String (temporarySuffix).length());
    return middle.isNotEmpty() && middle.containsOnly ("0123456789abcdef");
}

int SafeFileWriter::removeStaleTemporaries (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
        return 0;

    const auto oldest = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (staleTemporarySeconds);
    int removed = 0;
    for (const auto& entry : FolderEntries::read (folder).entries)
    {
        const auto file = folder.getChildFile (entry.name);
        if (!entry.isDirectory && isTemporaryOf (file, target) && entry.modified < oldest && isRegularFile (file)
            && file.deleteFile())
            ++removed;
    }
    return removed;
}

SafeFileWriter::Target SafeFileWriter::examine (const juce::File& target)
{
    Target found;
    found.file = target;
    auto refuse = [&found] (const juce::String& what)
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
        return errno == ENOENT ? found : refuse ("out of reach (" + lastError().toLowerCase() + ")");

    if (S_ISLNK (info.st_mode))
    {
        // Another user's link, as one planted in a shared temporary folder,
        // must not steer a write into one of our files.
        if (info.st_uid != ::geteuid() && info.st_uid != 0)
            return refuse ("a symbolic link of another user");
        if (::stat (path.c_str(), &info) != 0)
            return refuse (errno == ENOENT ? juce::String ("a symbolic link to nothing")
                                           : "a symbolic link that " + lastError().toLowerCase());
        if (S_ISREG (info.st_mode))
        {
            // The rename must replace the file the link leads to, never the link.
            char resolved[PATH_MAX];
            if (::realpath (path.c_str(), resolved) == nullptr)
                return refuse (lastError());
            const auto resolvedPath = SystemText::decode (resolved, std::strlen (resolved));
            if (!resolvedPath.has_value())
                return refuse ("a symbolic link to " + SystemText::readable (resolved, std::strlen (resolved))
                               + ", whose path is not UTF-8 text");
            found.file = juce::File (*resolvedPath);
        }
    }

    if (S_ISREG (info.st_mode))
    {
        found.kind = Target::Kind::regular;
        return found;
    }
    const auto what = RegularFile::describeKind (info.st_mode) + ", not a regular file";
    if (!S_ISFIFO (info.st_mode) && !S_ISCHR (info.st_mode) && !S_ISBLK (info.st_mode))
        return refuse (what);
    found.kind = Target::Kind::stream;
    found.problem = what;
    return found;
}

int SafeFileWriter::openTemporary (const juce::File& target, juce::File& temporary, juce::String& error)
{
    auto& random = juce::Random::getSystemRandom();
    for (int attempt = 0; attempt < maximumNameAttempts; ++attempt)
    {
        temporary = target.getSiblingFile (temporaryPrefix (target)
                                           + juce::String::toHexString (random.nextInt64() & 0x7fffffffffffffff)
                                           + temporarySuffix);
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    error = lastError();
    return -1;
}

juce::Result SafeFileWriter::replaceWithTemporary (int fd, const juce::File& temporary, const juce::File& target,
                                                   bool keepOnFailure, Guard guard, const juce::File& asked)
{
    const auto tempPath = temporary.getFullPathName().toStdString();
    auto fail = [&] (const juce::String& error)
    {
        if (!keepOnFailure)
            ::unlink (tempPath.c_str());
        return juce::Result::fail (error);
    };

    const bool synced = ::fsync (fd) == 0;
    const auto syncError = lastError();
    const bool closed = ::close (fd) == 0;
    if (!synced || !closed)
        return fail (synced ? lastError() : syncError);

    // Asked as late as can be: nothing but the rename is left to do after the answer.
    if (guard != nullptr && !guard (asked))
    {
        ::unlink (tempPath.c_str());
        return juce::Result::ok();
    }

    if (std::rename (tempPath.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        return fail (lastError());

    syncFolder (target.getParentDirectory());
    return juce::Result::ok();
}

namespace
{
/** Writes data into a new temporary file of target, making target's folder
    first when it is missing. Returns its descriptor, still open, or -1 with
    the reason in error (and no temporary file left). */
int writeTemporary (const juce::File& target, const void* data, size_t numBytes, juce::File& temporary,
                    juce::String& error)
{
    // Another process may be making the same folders at this moment.
    if (auto made = FolderMaker::make (target.getParentDirectory()); made.failed())
    {
        error = made.getErrorMessage();
        return -1;
    }

    const int fd = SafeFileWriter::openTemporary (target, temporary, error);
    if (fd < 0)
        return -1;

    auto bytes = static_cast<const char*> (data);
    size_t written = 0;
    while (written < numBytes)
    {
        auto n = ::write (fd, bytes + written, numBytes - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            error = lastError();
            ::close (fd);
            temporary.deleteFile();
            return -1;
        }
        written += static_cast<size_t> (n);
    }
    return fd;
}

/** Whether a failure of renameat2 with RENAME_NOREPLACE means that the file
    system (or the kernel) cannot take the flag, rather than a failed rename. */
bool refusesNoReplace (int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}
} // namespace

juce::Result SafeFileWriter::moveWhereMissing (const juce::File& source, const juce::File& destination, bool& moved)
{
    moved = false;
    const auto fromPath = source.getFullPathName().toStdString();
    const auto toPath = destination.getFullPathName().toStdString();
    const auto from = fromPath.c_str(), to = toPath.c_str();
    auto done = [&moved]
    {
        moved = true;
        return juce::Result::ok();
    };

    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return done();
    if (!refusesNoReplace (errno))
        return errno == EEXIST ? juce::Result::ok() : juce::Result::fail (lastError());

    // A link too is made only where nothing stands.
    if (::link (from, to) == 0)
    {
        ::unlink (from);
        return done();
    }
    if (errno == EEXIST)
        return juce::Result::ok();

    // Some network and FUSE file systems (FAT through fusefat) take neither:
    // the name is looked at just before a plain rename. Only a file put there
    // by another program in the instant between would be replaced, where the
    // file system offers no way to refuse.
    const juce::String refused ("this file system cannot rename a file without replacing, nor link one");
    struct stat info
    {
    };
    if (::lstat (to, &info) == 0)
        return juce::Result::ok();
    if (errno != ENOENT)
        return juce::Result::fail (refused + ", and the name cannot be looked at: " + lastError());
    if (std::rename (from, to) != 0)
        return juce::Result::fail (refused + ", and renaming it where nothing stood failed: " + lastError());
    return done();
}

juce::Result SafeFileWriter::write (const juce::File& requested, const void* data, size_t numBytes, Guard guard)
{
    const auto found = examine (requested);
    if (found.kind == Target::Kind::refused || found.kind == Target::Kind::stream)
        return failure (requested, "it is " + found.problem + "; it was left alone");
    const auto& target = found.file;
    removeStaleTemporaries (target);

    juce::File temporary;
    juce::String error;
    const int fd = writeTemporary (target, data, numBytes, temporary, error);
    if (fd < 0)
        return failure (target, error);

    if (auto replaced = replaceWithTemporary (fd, temporary, target, false, guard, requested); replaced.failed())
        return failure (target, replaced.getErrorMessage());
    return juce::Result::ok();
}

juce::Result SafeFileWriter::writeNew (const juce::File& target, const void* data, size_t numBytes, bool& written)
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
        return juce::Result::ok();

    juce::File temporary;
    juce::String error;
    const int fd = writeTemporary (target, data, numBytes, temporary, error);
    if (fd < 0)
        return failure (target, error);

    // The bytes on disk before the name appears, as with write.
    if (::fsync (fd) != 0)
        error = lastError();
    if (::close (fd) != 0 && error.isEmpty())
        error = lastError();
    bool moved = false;
    if (error.isEmpty())
    {
        if (auto result = moveWhereMissing (temporary, target, moved); result.failed())
            error = result.getErrorMessage();
    }
    if (!moved)
    {
        temporary.deleteFile();
        // What was put there meanwhile is kept.
        return error.isEmpty() ? juce::Result::ok() : failure (target, error);
    }

    syncFolder (target.getParentDirectory());
    written = true;
    return juce::Result::ok();
}

juce::Result SafeFileWriter::writeNew (const juce::File& target, const juce::MemoryBlock& bytes, bool& written)
{
    return writeNew (target, bytes.getData(), bytes.getSize(), written);
}

void SafeFileWriter::removeEmptyFolder (const juce::File& target)
{
    // rmdir removes only an empty folder, and never follows a link.
    struct stat info
    {
    };
    const auto path = target.getFullPathName().toStdString();
    if (::lstat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode))
        ::rmdir (path.c_str());
}

juce::Result SafeFileWriter::write (const juce::File& target, const juce::MemoryBlock& bytes, Guard guard)
{
    return write (target, bytes.getData(), bytes.getSize(), guard);
}
