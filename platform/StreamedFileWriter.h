#pragma once

#include "base/Message.h"
#include "platform/SafeFileWriter.h"
#include "platform/UnfinishedFile.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <sys/stat.h>

/** An output written as a stream (a WAV take, a rendered file, a log), with
    the target rules of SafeFileWriter. For a regular file, a link to one or a
    new file, the bytes go to a temporary file beside it that replaces it on
    commit (flushed, renamed, the folder flushed; written over it in place
    when it is another user's, as SafeFileWriter says), so a failure keeps
    what was there. An existing named pipe or device (or a link to one) is written into
    directly, since rendering into /dev/null or a pipe is ordinary use, once
    what is opened is known to be the one looked at (never a file or link
    put at its name since); a pipe
    nobody reads is refused at once instead of waiting for a reader. Any other
    target is refused at open with a clear message and left alone, and so is
    one in a folder that does not exist (it is not made).

    Every write is checked, and what was written is never thrown away when it
    cannot be put in place: it is kept beside the target under a name of its
    own. A write that failed part way (a full disk, a file-size limit, an I/O
    error) leaves the file's header saying what it meant to hold; given an
    ending for its kind of file (UnfinishedFile), the file kept is first made
    to read as what was written, and one that holds nothing a reader could
    take (not a frame, not an event) is not kept. A kind whose writer may
    leave a wrong header on a whole file has that file ended too before it is
    put in place.

    What the output replaces or is written into is what open() looked at:
    the temporary file is put in place only of that very file (the same
    device and inode), or only where nothing stands when nothing stood
    there; another file put at the name while the stream was written, even
    one the writer may write, is left as it is and commit() fails.
*/
class StreamedFileWriter
{
public:
    /** How a file of a kind is ended (UnfinishedFile::wav, UnfinishedFile::midi). */
    using Ending = UnfinishedFile::Kind;

    static constexpr size_t defaultBufferBytes = 64 * 1024;

    /** bufferBytes: how much the stream gathers before each write to the
        file; ending: how a file of its kind is made to read as what it holds
        (none for a text, whose lines need no header); it outlives this. */
    explicit StreamedFileWriter (const juce::File& target, size_t bufferBytes = defaultBufferBytes,
                                 const Ending* ending = nullptr);

    /** Closes what is open; a temporary file never committed is removed. */
    ~StreamedFileWriter();

    /** CT: opens the output and returns a stream into it, or nullptr with the
        reason in error (a few words, without the path). The stream writes
        through this object: delete it before commit(), and never let it
        outlive this object. A failed write makes the stream's write return
        false (and every later one, even one the stream only gathers), and
        commit() fail. */
    std::unique_ptr<juce::OutputStream> open (Message& error);

    /** CT: after the stream is deleted, puts the output in place (the
        temporary file renamed over the target, the folder flushed) or closes
        the device or pipe. Fails with the reason (a few words, without the
        path) when a write failed, the file could not be ended or it cannot be
        put in place; the target is then left as it was, and whatever was
        written is kept (see getKeptFile()), ended first when a write failed.
        Call once. */
    Status commit();

    const juce::File& getTarget() const noexcept { return target; }

    /** After a failed commit(): the file that holds what was written, beside
        the target ("NAME-unfinished.EXT", numbered when taken); File() when
        nothing was written, or nothing a reader could take (not a frame, not
        an event). Kept where no file stood, it is open to its writer alone
        (0600, no list). */
    const juce::File& getKeptFile() const noexcept { return kept; }

    /** After a failed commit() that kept a file: whether it reads as what it
        holds (ended, or needing no ending); false when its ending failed, so
        that its header may still say what the file meant to hold. */
    bool isKeptFileEnded() const noexcept { return keptEnded; }

private:
    class Stream;

    bool writeAll (const char* data, size_t numBytes);
    bool seek (juce::int64 position);
    UnfinishedFile::Outcome endWhatWasWritten (int descriptor) const;
    void keepWhatWasWritten();

    const juce::File target;
    const size_t bufferSize;
    const Ending* const ending;
    /** What open() found at target: its file is the one a link leads to,
        or target, and only the file found is replaced or written into. */
    SafeFileWriter::Target examined;
    juce::File temporary, kept;
    struct stat made
    {
    }; ///< the temporary file as made: only that is kept
    int fd = -1;
    bool direct = false;
    bool committed = false;
    bool keptEnded = true;
    Message writeError; ///< the first write's failure

    JUCE_DECLARE_NON_COPYABLE (StreamedFileWriter)
};
