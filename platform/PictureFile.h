#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The reader of the pictures a library shows (the preset pictures of the home
    screen): PNG and JPEG files, read as outside input.

    The size is read from the header and checked against the limits before
    anything is decoded, so a picture declaring a huge size costs nothing.
    Every fault of the data (a cut file, a damaged chunk, a header that lies
    about the data behind it) fails with a reason; nothing of a damaged picture
    is kept. Works on bytes in memory and gives plain pixels, so it runs
    headless; turning them into something to draw is the interface's part.
*/
struct PictureFile
{
    /** No side of a picture may be longer (a preset picture is drawn at most
        a few times 440 x 270). */
    static constexpr int maximumSide = 4096;
    /** Nor may it hold more pixels (4096 x 2048: 32 MiB decoded). */
    static constexpr juce::int64 maximumPixels = 4096 * 2048;
    /** Nor may its file be larger. */
    static constexpr juce::int64 maximumBytes = 16 * 1024 * 1024;

    enum class Format
    {
        png,
        jpeg
    };

    /** What a picture's header says. */
    struct Header
    {
        Format format = Format::png;
        int width = 0, height = 0;
    };

    /** A decoded picture: width x height pixels, rows from the top, four bytes
        a pixel (red, green, blue, alpha; colours not premultiplied). */
    struct Pixels
    {
        int width = 0, height = 0;
        std::vector<juce::uint8> rgba;
    };

    /** CT: the format and size of the picture held in data, from its header
        alone. Fails with a reason when the bytes are neither PNG nor JPEG, the
        header is damaged, or the size passes the limits. */
    static Status readHeader (const void* data, size_t size, Header& header);

    /** CT: the picture held in data. The header is checked first (readHeader);
        damaged data fails with a reason and leaves pixels empty. */
    static Status decode (const void* data, size_t size, Pixels& pixels);

    /** CT: the picture file, which must lie inside folder (every symbolic link
        resolved: a link leading outside it is not read), be a regular file
        (opened without waiting, see RegularFile) and hold at most maximumBytes;
        then decoded. A symbolic link that the system gives up following (a
        loop, or a chain of more than 40 links) fails as "too many symbolic
        links (...)", one to nothing as "a symbolic link to nothing (...)". The
        reason of a failure is a few words without the path. */
    static Status read (const juce::File& file, const juce::File& folder, Pixels& pixels);

    /** CT: true when nothing at all stands at file's path (no entry of its
        own): a picture simply not there. A symbolic link to nothing, in a
        loop or at the head of too long a chain is there, and read refuses it
        with its reason. */
    static bool isMissing (const juce::File& file);
};
