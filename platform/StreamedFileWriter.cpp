#include "platform/StreamedFileWriter.h"

#include "platform/AccessList.h"
#include "platform/SafeFileWriter.h"
#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

/** Gathers bytes and hands them to the writer's descriptor. */
class StreamedFileWriter::Stream final : public juce::OutputStream
{
public:
    Stream (StreamedFileWriter& owner, size_t bufferBytes)
        : writer (owner)
    {
        buffer.reserve (bufferBytes);
    }

    ~Stream() override { flush(); }

    void flush() override
    {
        if (!buffer.empty())
            writer.writeAll (buffer.data(), buffer.size());
        buffer.clear();
    }

    bool setPosition (juce::int64 newPosition) override
    {
        flush();
        if (!writer.seek (newPosition))
            return false;
        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        if (buffer.size() + numBytes > buffer.capacity())
            flush();
        if (numBytes >= buffer.capacity())
        {
            if (!writer.writeAll (static_cast<const char*> (data), numBytes))
                return false;
        }
        else
            buffer.insert (buffer.end(), static_cast<const char*> (data), static_cast<const char*> (data) + numBytes);
        position += static_cast<juce::int64> (numBytes);
        // A write that only fills the buffer fails too once a write to the
        // file has failed, so that whoever writes learns of it at once.
        return writer.writeError.isEmpty();
    }

private:
    StreamedFileWriter& writer;
    std::vector<char> buffer;
    juce::int64 position = 0;
};

StreamedFileWriter::StreamedFileWriter (const juce::File& file, size_t bufferBytes, const Ending* endingOfItsKind)
    : target (file)
    , bufferSize (juce::jmax<size_t> (1, bufferBytes))
    , ending (endingOfItsKind)
{
}

StreamedFileWriter::~StreamedFileWriter()
{
    if (fd >= 0)
        ::close (fd);
    if (!committed && temporary != juce::File())
        temporary.deleteFile();
}

std::unique_ptr<juce::OutputStream> StreamedFileWriter::open (Message& error)
{
    examined = SafeFileWriter::examine (target);
    const auto& found = examined;
    const auto& destination = found.file;
    auto refuse = [&] (const Message& why) -> std::unique_ptr<juce::OutputStream>
    {
        error = why;
        return nullptr;
    };

    if (found.kind == SafeFileWriter::Target::Kind::refused)
        return refuse (Messages::leftAlone (found.problem));

    if (found.kind == SafeFileWriter::Target::Kind::stream)
    {
        // Opening a pipe for writing waits for a reader; without one it fails at once. Never through a link
        // put at its name since it was looked at (a link of the user's own is followed, as they asked), and
        // written into only when it is the pipe or device looked at.
        direct = true;
        fd = ::open (destination.getFullPathName().toRawUTF8(),
                     O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (found.link ? 0 : O_NOFOLLOW));
        if (fd < 0)
            return refuse (errno == ENXIO       ? Messages::pipeNobodyReads()
                               : errno == ELOOP ? Messages::changedWhileSaved()
                                                : SystemText::lastError());
        struct stat opened
        {
        };
        if (::fstat (fd, &opened) != 0 || opened.st_dev != found.device || opened.st_ino != found.inode)
        {
            ::close (std::exchange (fd, -1));
            return refuse (Messages::changedWhileSaved());
        }
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
    }
    else
    {
        SafeFileWriter::removeStaleTemporaries (destination);
        Message why;
        fd = SafeFileWriter::openTemporary (destination, temporary, why);
        if (fd < 0)
            return refuse (why);
        ::fstat (fd, &made);
    }

    error = {};
    return std::make_unique<Stream> (*this, bufferSize);
}

Status StreamedFileWriter::commit()
{
    if (fd < 0)
        return Status::fail (committed ? Messages::alreadyFinished() : Messages::neverOpened());

    const int descriptor = std::exchange (fd, -1);
    committed = true;
    if (direct)
    {
        if (::close (descriptor) != 0 && writeError.isEmpty())
            writeError = SystemText::lastError();
        return writeError.isEmpty() ? Status::ok() : Status::fail (writeError);
    }

    // A file cut short is ended to read as what it holds; a whole one too
    // where its writer may leave a header that does not say so.
    const bool cutShort = !writeError.isEmpty();
    auto ended = UnfinishedFile::Outcome::ended;
    if (ending != nullptr && (cutShort || ending->wholeFiles))
        ended = endWhatWasWritten (descriptor);
    if (!cutShort && ended == UnfinishedFile::Outcome::notEnded)
        writeError = SystemText::lastError();

    if (!writeError.isEmpty())
    {
        // Kept, it stays its writer's alone, as made (0600), and without the
        // named entries its folder's default list gave it, which its mask
        // held back only while it had no name of its own.
        AccessList::removeFrom (descriptor);
        ::close (descriptor);
        // Without a whole frame or event, it holds nothing a reader could take.
        if (cutShort && ended == UnfinishedFile::Outcome::holdsNothing)
            temporary.deleteFile();
        else
        {
            keptEnded = ended != UnfinishedFile::Outcome::notEnded;
            keepWhatWasWritten();
        }
        return Status::fail (writeError);
    }

    auto result = SafeFileWriter::replaceWithTemporary (descriptor, temporary, examined, true);
    if (result.failed())
        keepWhatWasWritten();
    return result;
}

UnfinishedFile::Outcome StreamedFileWriter::endWhatWasWritten (int descriptor) const
{
    // The temporary file was opened for writing alone: opened again to be
    // read too, it is ended only when it is still the file written.
    const int fd
        = ::open (temporary.getFullPathName().toRawUTF8(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return UnfinishedFile::Outcome::notEnded;
    struct stat written
    {
    };
    struct stat opened
    {
    };
    auto ended = UnfinishedFile::Outcome::notEnded;
    if (::fstat (descriptor, &written) == 0 && ::fstat (fd, &opened) == 0)
    {
        if (written.st_dev == opened.st_dev && written.st_ino == opened.st_ino)
            ended = ending->end (fd);
        else
            errno = ESTALE; // another file stands at its name
    }
    const int error = errno; // why it was not ended, whatever closing does
    ::close (fd);
    errno = error;
    return ended;
}

void StreamedFileWriter::keepWhatWasWritten()
{
    // Only the file written is kept: a save that failed as another program
    // exchanged names may have left that program's file at its name.
    struct stat found
    {
    };
    if (::lstat (temporary.getFullPathName().toRawUTF8(), &found) != 0 || found.st_dev != made.st_dev
        || found.st_ino != made.st_ino)
        return;
    if (found.st_size == 0)
    {
        temporary.deleteFile();
        return;
    }

    // A name of its own, so no later write takes it for a temporary file left
    // behind; nothing already there is replaced.
    const auto& destination = examined.file;
    kept = destination
               .getSiblingFile (destination.getFileNameWithoutExtension() + "-unfinished"
                                + destination.getFileExtension())
               .getNonexistentSibling (false);
    bool moved = false;
    if (SafeFileWriter::moveWhereMissing (temporary, kept, moved).failed() || !moved)
        kept = temporary;
}

bool StreamedFileWriter::writeAll (const char* data, size_t numBytes)
{
    if (!writeError.isEmpty())
        return false;

    // A pipe whose reader has gone would raise SIGPIPE, which ends the
    // program; held back on this thread, the write fails with EPIPE instead.
    sigset_t pipeSignal, previous;
    sigemptyset (&pipeSignal);
    sigaddset (&pipeSignal, SIGPIPE);
    if (direct)
        pthread_sigmask (SIG_BLOCK, &pipeSignal, &previous);

    while (numBytes > 0)
    {
        const auto n = ::write (fd, data, numBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            writeError = n < 0 ? SystemText::lastError() : Messages::nothingWritten();
            break;
        }
        data += n;
        numBytes -= static_cast<size_t> (n);
    }

    if (direct)
    {
        if (!writeError.isEmpty())
        {
            const timespec noWait {};
            sigtimedwait (&pipeSignal, nullptr, &noWait);
        }
        pthread_sigmask (SIG_SETMASK, &previous, nullptr);
    }
    return writeError.isEmpty();
}

bool StreamedFileWriter::seek (juce::int64 position)
{
    // A pipe cannot seek: a WAV header then keeps the lengths it started with.
    return position >= 0 && ::lseek (fd, static_cast<off_t> (position), SEEK_SET) >= 0;
}
