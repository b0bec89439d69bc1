#include "platform/SafeFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
juce::Result failure (const juce::File& target, const juce::String& what)
{
    return juce::Result::fail ("Could not write " + target.getFullPathName() + ": " + what);
}

juce::String lastError() { return juce::String::fromUTF8 (std::strerror (errno)); }
} // namespace

juce::Result SafeFileWriter::write (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.isDirectory())
        return failure (target, "a folder is in the way");

    auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        auto created = folder.createDirectory();
        if (created.failed())
            return failure (target, created.getErrorMessage());
    }

    auto temporary = folder.getNonexistentChildFile ("." + target.getFileName(), ".tmp", false);
    auto tempPath = temporary.getFullPathName().toStdString();

    int fd = ::open (tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return failure (target, lastError());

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
    if (! synced || ! closed)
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
