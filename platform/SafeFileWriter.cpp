#include "platform/SafeFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

/** Creates a temporary file of target that no other writer uses; -1 (errno set) on failure. */
int createTemporary (const juce::File& target, juce::File& temporary)
{
    auto& random = juce::Random::getSystemRandom();
    for (int attempt = 0; attempt < maximumNameAttempts; ++attempt)
    {
        temporary = target.getSiblingFile (temporaryPrefix (target)
                                           + juce::String::toHexString (random.nextInt64() & 0x7fffffffffffffff)
                                           + temporarySuffix);
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        if (isTemporaryOf (file, target) && !file.isSymbolicLink() && entry.getModificationTime() < oldest
            && file.deleteFile())
            ++removed;
    }
    return removed;
}

juce::Result SafeFileWriter::write (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.isDirectory())
        return failure (target, "a folder is in the way");

    auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
    {
        auto created = folder.createDirectory();
        if (created.failed())
            return failure (target, created.getErrorMessage());
    }

    removeStaleTemporaries (target);

    juce::File temporary;
    const int fd = createTemporary (target, temporary);
    if (fd < 0)
        return failure (target, lastError());
    const auto tempPath = temporary.getFullPathName().toStdString();

    auto bytes = static_cast<const char*> (data);
    size_t written = 0;
    while (written < numBytes)
    {
        auto n = ::write (fd, bytes + written, numBytes - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            auto error = lastError();
            ::close (fd);
            ::unlink (tempPath.c_str());
            return failure (target, error);
        }
        written += static_cast<size_t> (n);
    }

    bool synced = ::fsync (fd) == 0;
    auto syncError = lastError();
    bool closed = ::close (fd) == 0;
    if (!synced || !closed)
    {
        auto error = synced ? lastError() : syncError;
        ::unlink (tempPath.c_str());
        return failure (target, error);
    }

    if (std::rename (tempPath.c_str(), target.getFullPathName().toRawUTF8()) != 0)
    {
        auto error = lastError();
        ::unlink (tempPath.c_str());
        return failure (target, error);
    }

    return juce::Result::ok();
}

juce::Result SafeFileWriter::write (const juce::File& target, const juce::MemoryBlock& bytes)
{
    return write (target, bytes.getData(), bytes.getSize());
}
