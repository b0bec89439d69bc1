/*
 * Opens outside input only when it is a regular file. openRegular opens the path without waiting,
 * judges the kind and size on the opened descriptor, and hands that descriptor to a stream
 * (openForReading), a bounded whole read (read), or each stream of a source (createSource). Since
 * the check is made on the descriptor already open, the bytes read are those of the file checked.
 * describeKind words a refusal.
 */
#include "platform/RegularFile.h"

#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** A regular file opened on its descriptor; reads go straight to the file. */
class RegularFileInputStream final : public juce::InputStream
{
public:
    // length is the st_size fstat gave at open. getTotalLength and isExhausted use it even if the
    // file grows, while read goes on until the system returns no bytes.
    RegularFileInputStream (int descriptor, juce::int64 size)
        : fd (descriptor)
        , length (size)
    {
    }

    ~RegularFileInputStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    // A read cut short by a signal (EINTR) is tried again. An error and the end of the file both
    // return 0.
    int read (void* destination, int maxBytes) override
    {
        if (maxBytes <= 0)
            return 0;
        for (;;)
        {
            const auto n = ::read (fd, destination, static_cast<size_t> (maxBytes));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return 0;
            // position counts the bytes actually read: asked for 4096 with 100 left, it moves by
            // 100.
            position += n;
            return static_cast<int> (n);
        }
    }

    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0 || ::lseek (fd, static_cast<off_t> (newPosition), SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }

private:
    const int fd;
    const juce::int64 length;
    juce::int64 position = 0;
};

/** Opens file for reading as a regular file; -1 with the reason in error otherwise. */
int openRegular (const juce::File& file, juce::int64& size, Message& error)
{
    // Cleared first, so an empty message on return means the file was opened.
    error = {};
    const auto path = file.getFullPathName();
    if (path.isEmpty())
    {
        error = Messages::noFileNamed();
        return -1;
    }

    // Without O_NONBLOCK, opening a named pipe waits until a writer comes.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        error = errno == ENOENT ? Messages::noSuchFile() : SystemText::lastError();
        return -1;
    }

    struct stat info
    {
    };
    // A failed fstat and a kind other than regular both set error, and the one check below closes
    // the descriptor for either.
    if (::fstat (fd, &info) != 0)
        error = SystemText::lastError();
    else if (!S_ISREG (info.st_mode))
        error = Messages::notARegularFile (RegularFile::describeKind (info.st_mode));
    if (!error.isEmpty())
    {
        ::close (fd);
        return -1;
    }

    // Reads of a regular file never wait; clearing the flag keeps them plain.
    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
    size = static_cast<juce::int64> (info.st_size);
    return fd;
}

struct RegularFileSource final : juce::InputSource
{
    explicit RegularFileSource (const juce::File& f)
        : file (f)
    {
    }

    // The reason is dropped. A file that cannot be opened as openForReading does gives nullptr.
    juce::InputStream* createInputStream() override
    {
        Message ignored;
        return RegularFile::openForReading (file, ignored).release();
    }

    juce::InputStream* createInputStreamFor (const juce::String& relatedPath) override
    {
        Message ignored;
        // The related path names a sibling of file, opened under the same rules.
        return RegularFile::openForReading (file.getSiblingFile (relatedPath), ignored).release();
    }

    juce::int64 hashCode() const override { return file.hashCode64(); }

    const juce::File file;
};
} // namespace

std::unique_ptr<juce::InputStream> RegularFile::openForReading (const juce::File& file, Message& error)
{
    juce::int64 size = 0;
    const int fd = openRegular (file, size, error);
    if (fd < 0)
        return nullptr;
    error = {};
    return std::make_unique<RegularFileInputStream> (fd, size);
}

Status RegularFile::read (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes)
{
    Message error;
    juce::int64 size = 0;
    const int fd = openRegular (file, size, error);
    if (fd < 0)
        return Status::fail (error);

    auto tooLarge = [maximumBytes] { return Messages::largerThan (maximumBytes); };
    // A file whose size at open already exceeds the bound fails before any byte is read.
    if (size > maximumBytes)
    {
        ::close (fd);
        return Status::fail (tooLarge());
    }

    // The size is only a hint: the file may grow while it is read.
    const auto limit = static_cast<size_t> (juce::jmax<juce::int64> (0, maximumBytes)) + 1;
    // One byte more than the claimed size lets an unchanged file end on a read of 0 without
    // growing the buffer: size 4 reads 4, then 0 into the spare byte.
    bytes.setSize (static_cast<size_t> (size) + 1);
    size_t total = 0;
    for (;;)
    {
        // A full buffer doubles, to at least 4096 bytes but never beyond limit. With maximumBytes
        // 10 and a file claiming 4, it goes from 5 to 11.
        if (total == bytes.getSize())
            bytes.setSize (juce::jmin (limit, juce::jmax<size_t> (total * 2, 4096)));
        const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            error = SystemText::lastError();
            break;
        }
        total += static_cast<size_t> (n);
        if (n == 0 || total >= limit)
            break;
    }
    ::close (fd);

    // Trimmed to what was read, so on failure bytes holds the part read so far.
    bytes.setSize (total);
    if (!error.isEmpty())
        return Status::fail (error);
    // Having reached limit means the file holds more than maximumBytes.
    if (total >= limit)
        return Status::fail (tooLarge());
    return Status::ok();
}

std::unique_ptr<juce::InputSource> RegularFile::createSource (const juce::File& file)
{
    return std::make_unique<RegularFileSource> (file);
}

Message RegularFile::describeKind (unsigned int mode)
{
    if (S_ISDIR (mode))
        return Messages::kindFolder();
    if (S_ISFIFO (mode))
        return Messages::kindNamedPipe();
    if (S_ISCHR (mode))
        return Messages::kindCharacterDevice();
    if (S_ISBLK (mode))
        return Messages::kindBlockDevice();
    if (S_ISSOCK (mode))
        return Messages::kindSocket();
    if (S_ISLNK (mode))
        return Messages::kindSymbolicLink();
    if (S_ISREG (mode))
        return Messages::kindRegularFile();
    // Any mode that none of the tests above match is called a special file.
    return Messages::kindSpecialFile();
}
