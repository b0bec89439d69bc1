#include "platform/UnfinishedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace unfinished
{
using Bytes = std::vector<std::uint8_t>;

/** A WAV header ends well within this; the samples that follow are never read. */
constexpr std::uint64_t wavHeadBytes = 64 * 1024;
/** Far beyond any MIDI file written here; a larger one is left as it is. */
constexpr std::uint64_t midiFileBytes = 256 * 1024 * 1024;
/** What RIFF lengths can say. */
constexpr std::uint64_t riffLimit = 0xffffffffu;
/** An end-of-track event: no time after the event before it, FF 2F 00. */
constexpr std::uint8_t endOfTrack[] = { 0x00, 0xff, 0x2f, 0x00 };

/** What a file not of the kind it is ended as comes to, errno saying so. */
UnfinishedFile::Outcome notOfItsKind()
{
    errno = EINVAL;
    return UnfinishedFile::Outcome::notEnded;
}

bool lengthOf (int fd, std::uint64_t& length)
{
    struct stat info
    {
    };
    if (::fstat (fd, &info) != 0)
        return false;
    if (!S_ISREG (info.st_mode) || info.st_size < 0)
    {
        errno = EINVAL;
        return false;
    }
    length = static_cast<std::uint64_t> (info.st_size);
    return true;
}

/** Reads or writes (call: pread or pwrite) all size bytes at offset, again
    after an interrupted call. */
template <typename Call, typename Byte>
bool transferAt (Call call, int fd, std::uint64_t offset, Byte* bytes, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const auto n = call (fd, bytes + done, size - done, static_cast<off_t> (offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO; // the file ended before the bytes its length holds
        if (n <= 0)
            return false;
        done += static_cast<size_t> (n);
    }
    return true;
}

bool readAt (int fd, std::uint64_t offset, Bytes& bytes)
{
    return transferAt (::pread, fd, offset, bytes.data(), bytes.size());
}

bool writeAt (int fd, std::uint64_t offset, const void* data, size_t size)
{
    return transferAt (::pwrite, fd, offset, static_cast<const std::uint8_t*> (data), size);
}

bool cutAt (int fd, std::uint64_t length, std::uint64_t end)
{
    return end >= length || ::ftruncate (fd, static_cast<off_t> (end)) == 0;
}

bool isId (const Bytes& b, std::uint64_t at, const char* id)
{
    return at + 4 <= b.size() && std::memcmp (b.data() + at, id, 4) == 0;
}

std::uint64_t little (const Bytes& b, std::uint64_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = size; --i >= 0;)
        value = (value << 8) | b[at + static_cast<std::uint64_t> (i)];
    return value;
}

std::uint64_t big (const Bytes& b, std::uint64_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | b[at + static_cast<std::uint64_t> (i)];
    return value;
}

bool writeLittle (int fd, std::uint64_t at, std::uint64_t value, int size)
{
    std::uint8_t bytes[8];
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t> (value >> (8 * i));
    return writeAt (fd, at, bytes, static_cast<size_t> (size));
}

bool writeBig (int fd, std::uint64_t at, std::uint64_t value, int size)
{
    std::uint8_t bytes[8];
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t> (value >> (8 * (size - 1 - i)));
    return writeAt (fd, at, bytes, static_cast<size_t> (size));
}

/** A variable-length number of a MIDI file at at, which moves past it; false
    when it runs past end or is longer than four bytes. */
bool readNumber (const Bytes& b, std::uint64_t& at, std::uint64_t end, std::uint64_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (at >= end)
            return false;
        const auto byte = b[at++];
        value = (value << 7) | (byte & 0x7fu);
        if ((byte & 0x80u) == 0)
            return true;
    }
    return false;
}

/** Where the track whose events start at from and run up to end can end:
    after its end-of-track event when it holds one whole (ended), else where
    an end-of-track event fits after its last whole event; false when not
    even one fits. events: how many events, its end left out, come before
    that point. */
bool trackEnd (const Bytes& b, std::uint64_t from, std::uint64_t end, std::uint64_t& at, bool& ended,
               std::uint64_t& events)
{
    // Where the last three events ended, and how many came before each: an
    // event takes two bytes at least, so the end-of-track event fits after
    // one of them, if after any. A channel event may go without its status
    // byte after any other event (its running status), as readers take it.
    std::uint64_t lastEnds[3] = { from, from, from }, lastCounts[3] = { 0, 0, 0 };
    unsigned running = 0;
    std::uint64_t next = from, count = 0;
    ended = false;
    for (;;)
    {
        std::uint64_t delta = 0;
        if (!readNumber (b, next, end, delta) || next >= end)
            break;
        unsigned status = b[next];
        if ((status & 0x80u) != 0)
            ++next;
        else if (running == 0)
            break;
        else
            status = running;

        std::uint64_t size = 0;
        bool endsTrack = false;
        if (status == 0xffu)
        {
            if (next >= end)
                break;
            endsTrack = b[next++] == 0x2fu;
            if (!readNumber (b, next, end, size))
                break;
        }
        else if (status == 0xf0u || status == 0xf7u)
        {
            if (!readNumber (b, next, end, size))
                break;
        }
        else if (status >= 0xf0u)
            break;
        else
        {
            size = (status & 0xe0u) == 0xc0u ? 1 : 2; // a program change or channel pressure: one byte
            running = status;
        }
        if (size > end - next)
            break;
        next += size;
        if (endsTrack)
        {
            at = next;
            ended = true;
            events = count;
            return true;
        }
        ++count;
        lastEnds[2] = lastEnds[1];
        lastEnds[1] = lastEnds[0];
        lastEnds[0] = next;
        lastCounts[2] = lastCounts[1];
        lastCounts[1] = lastCounts[0];
        lastCounts[0] = count;
    }

    for (int i = 0; i < 3; ++i)
        if (lastEnds[i] + sizeof (endOfTrack) <= end)
        {
            at = lastEnds[i];
            events = lastCounts[i];
            return true;
        }
    return false;
}
} // namespace unfinished
} // namespace

UnfinishedFile::Outcome UnfinishedFile::endWav (int fd)
{
    using namespace unfinished;
    std::uint64_t length = 0;
    if (!lengthOf (fd, length))
        return Outcome::notEnded;
    if (length < 12)
        return Outcome::holdsNothing;
    Bytes head (static_cast<size_t> (std::min (length, wavHeadBytes)));
    if (!readAt (fd, 0, head))
        return Outcome::notEnded;
    if (!(isId (head, 0, "RIFF") || isId (head, 0, "RF64")) || !isId (head, 8, "WAVE"))
        return notOfItsKind();

    // The chunks before the samples: the format's frame size, and the room
    // kept for an RF64 header.
    std::uint64_t at = 12, frameBytes = 0, data = 0, room = 0;
    while (at + 8 <= head.size())
    {
        const auto size = little (head, at + 4, 4);
        if (isId (head, at, "data"))
        {
            data = at;
            break;
        }
        if (isId (head, at, "fmt ") && size >= 16 && at + 24 <= head.size())
            frameBytes = little (head, at + 20, 2); // nBlockAlign
        if (at == 12 && (isId (head, at, "JUNK") || isId (head, at, "ds64")) && size >= 28)
            room = at;
        at += 8 + size + (size & 1);
    }
    // Cut before the samples start, the file holds no frame to keep.
    if (data == 0)
        return length <= wavHeadBytes ? Outcome::holdsNothing : notOfItsKind();
    if (frameBytes == 0)
        return notOfItsKind();
    const auto start = data + 8;

    const auto dataBytes = (length - start) / frameBytes * frameBytes;
    auto end = start + dataBytes;
    if ((dataBytes & 1) != 0 && length > end)
        ++end; // the pad byte that ends a chunk of odd length
    const auto riffBytes = end - 8;

    bool written = false;
    if (!isId (head, 0, "RF64") && riffBytes <= riffLimit)
        written = writeLittle (fd, 4, riffBytes, 4) && writeLittle (fd, data + 4, dataBytes, 4);
    else if (room != 0)
    {
        // The RF64 lengths: the RIFF and data lengths, the frames, and no
        // table; the file becomes an RF64 one only once they are there.
        Bytes ds64 (28, 0);
        for (int i = 0; i < 8; ++i)
        {
            ds64[static_cast<size_t> (i)] = static_cast<std::uint8_t> (riffBytes >> (8 * i));
            ds64[static_cast<size_t> (8 + i)] = static_cast<std::uint8_t> (dataBytes >> (8 * i));
            ds64[static_cast<size_t> (16 + i)] = static_cast<std::uint8_t> ((dataBytes / frameBytes) >> (8 * i));
        }
        const std::uint8_t rf64[] = { 'R', 'F', '6', '4', 0xff, 0xff, 0xff, 0xff };
        written = writeAt (fd, room + 8, ds64.data(), ds64.size()) && writeAt (fd, room, "ds64", 4)
            && writeAt (fd, 0, rf64, sizeof (rf64)) && writeLittle (fd, data + 4, riffLimit, 4);
    }
    else
        return notOfItsKind(); // no room for the lengths
    if (!written || !cutAt (fd, length, end))
        return Outcome::notEnded;
    return dataBytes == 0 ? Outcome::holdsNothing : Outcome::ended;
}

UnfinishedFile::Outcome UnfinishedFile::endMidi (int fd)
{
    using namespace unfinished;
    std::uint64_t length = 0;
    if (!lengthOf (fd, length))
        return Outcome::notEnded;
    if (length < 14)
        return Outcome::holdsNothing;
    if (length > midiFileBytes)
    {
        errno = EFBIG;
        return Outcome::notEnded;
    }
    Bytes b (static_cast<size_t> (length));
    if (!readAt (fd, 0, b))
        return Outcome::notEnded;
    if (!isId (b, 0, "MThd"))
        return notOfItsKind();
    const auto headerBytes = big (b, 4, 4);
    if (headerBytes < 6)
        return notOfItsKind();
    if (8 + headerBytes > length)
        return Outcome::holdsNothing;

    // The chunks written whole are kept; the track the writing stopped in
    // ends at its last whole event. What they hold is counted, end-of-track
    // events left out.
    std::uint64_t at = 8 + headerBytes, end = at, tracks = 0, events = 0;
    while (at + 8 <= length)
    {
        const auto size = big (b, at + 4, 4);
        const bool track = isId (b, at, "MTrk");
        std::uint64_t trackStop = 0, trackEvents = 0;
        bool ended = false;
        if (size <= length - at - 8)
        {
            if (track)
            {
                ++tracks;
                if (trackEnd (b, at + 8, at + 8 + size, trackStop, ended, trackEvents))
                    events += trackEvents;
            }
            at += 8 + size;
            end = at;
            continue;
        }
        if (track && trackEnd (b, at + 8, length, trackStop, ended, trackEvents))
        {
            if (!ended && !writeAt (fd, trackStop, endOfTrack, sizeof (endOfTrack)))
                return Outcome::notEnded;
            end = trackStop + (ended ? 0 : sizeof (endOfTrack));
            if (!writeBig (fd, at + 4, end - at - 8, 4))
                return Outcome::notEnded;
            ++tracks;
            events += trackEvents;
        }
        break;
    }

    // The header counts the tracks kept; a file of one track (format 0) that
    // keeps none says it holds several (format 1), none of them there.
    const bool counted = tracks == big (b, 10, 2) || writeBig (fd, 10, tracks, 2);
    const bool typed = tracks != 0 || big (b, 8, 2) != 0 || writeBig (fd, 8, 1, 2);
    if (!counted || !typed || !cutAt (fd, length, end))
        return Outcome::notEnded;
    return events == 0 ? Outcome::holdsNothing : Outcome::ended;
}

const UnfinishedFile::Kind UnfinishedFile::wav { UnfinishedFile::endWav, true };
const UnfinishedFile::Kind UnfinishedFile::midi { UnfinishedFile::endMidi, false };
