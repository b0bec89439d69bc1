#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <memory>

/** How every reader of outside input opens its file. Only a regular file is
    read: a named pipe, a device, a socket or a folder standing where a file
    belongs is refused instead of stalling the program or feeding it without
    end. The file is opened without waiting (a pipe with no writer would hold
    up the open itself) and judged on the opened descriptor, so what is read is
    what was checked. Symbolic links are followed; whether a link may lead
    where it does is the caller's question (see LibraryScan).
*/
struct RegularFile
{
    /** CT: a stream on file, or nullptr with the reason in error (a few words,
        without the path). */
    static std::unique_ptr<juce::InputStream> openForReading (const juce::File& file, Message& error);

    /** CT: the whole of file into bytes. A file that is not regular or cannot
        be read fails, and so does one holding more than maximumBytes: at most
        maximumBytes + 1 bytes are ever read, whatever size the file claims.
        The message is a few words, without the path. */
    static Status read (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes);

    /** CT: a source of fresh streams on file, each opened as openForReading
        does, for readers that open a file more than once (ZIP archives). */
    static std::unique_ptr<juce::InputSource> createSource (const juce::File& file);

    /** What a file of this st_mode is, as a message says it ("a named pipe",
        "a folder", "a character device", ...). */
    static Message describeKind (unsigned int mode);
};
