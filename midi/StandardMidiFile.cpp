/*
 * Reads a standard MIDI file into memory, checks its header bytes itself and lets the framework's
 * reader parse it. It then refuses results the reader accepts but a player cannot time. findHeader
 * finds the header where the reader looks, and read compares the header's track count and division
 * with what the reader produced. smpteSecondsPerTick turns an accepted SMPTE division into seconds
 * per tick. matchNotePairs pairs note-ons with note-offs in one pass, using a table of the open
 * note-ons keyed by channel and note byte.
 */
#include "midi/StandardMidiFile.h"

#include "OwnMessageBuilders.h"

#include <array>

namespace
{
struct Header
{
    int numTracks = 0;
    juce::uint16 division = 0;
};

// The caller must make sure four bytes are there: tag checks at + 4 <= size before calling it.
juce::uint32 bigEndian32 (const juce::uint8* p) noexcept
{
    return (juce::uint32 (p[0]) << 24) | (juce::uint32 (p[1]) << 16) | (juce::uint32 (p[2]) << 8) | p[3];
}

/** The header where the framework's reader finds it: at the start, or within
    the first words after a RIFF tag. False when there is none. */
bool findHeader (const juce::MemoryBlock& bytes, Header& header)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();
    const auto tag = [&] (size_t at, const char* name)
    { return at + 4 <= size && bigEndian32 (data + at) == juce::ByteOrder::bigEndianInt (name); };

    size_t at = 0;
    if (!tag (0, "MThd"))
    {
        if (!tag (0, "RIFF"))
            return false;
        // The scan stops at the first word-aligned offset from 4 to 32 holding "MThd". The check
        // after the loop decides whether a header was found.
        for (at = 4; at <= 32 && !tag (at, "MThd"); at += 4)
        {
        }
        if (!tag (at, "MThd"))
            return false;
    }

    // Tag, length, format, track count, division.
    if (at + 14 > size)
        return false;
    // These are bytes 10 to 13 after the 4-byte tag, 4-byte length and 2-byte format, read
    // big-endian. For example, bytes 0xE7 0x28 give the division 0xE728.
    header.numTracks = (data[at + 10] << 8) | data[at + 11];
    header.division = static_cast<juce::uint16> ((data[at + 12] << 8) | data[at + 13]);
    return true;
}

int smpteFramesPerSecond (juce::uint16 division) noexcept
{
    // In a SMPTE division the high byte holds the negative frame rate in two's complement, so 256
    // minus it gives the rate. For example, 0xE7 gives 256 - 231 = 25.
    return 256 - (division >> 8);
}
} // namespace

Status StandardMidiFile::read (juce::InputStream& stream, juce::int64 maximumBytes, juce::MidiFile& file)
{
    file.clear();

    juce::MemoryBlock bytes;
    // Asking for one byte more than the limit tells an oversized stream apart from one of exactly
    // maximumBytes, which passes.
    if (stream.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maximumBytes + 1))
        > static_cast<size_t> (maximumBytes))
        return Status::fail (Messages::midiLargerThan (maximumBytes));

    Header header;
    juce::MemoryInputStream input (bytes, false);
    // Clearing here keeps the promise that file is empty whenever read fails.
    if (!findHeader (bytes, header) || !file.readFrom (input, false))
    {
        file.clear();
        return Status::fail (Messages::notStandardMidi());
    }

    Message problem;
    // The checks run in order and only the first problem found is reported.
    if (file.getNumTracks() != header.numTracks)
        problem = Messages::midiTrackCount (header.numTracks, file.getNumTracks());
    else if (header.division == 0)
        problem = Messages::midiZeroTicks();
    else if ((header.division & 0x8000) != 0)
    {
        const int rate = smpteFramesPerSecond (header.division);
        if (rate != 24 && rate != 25 && rate != 29 && rate != 30)
            problem = Messages::midiSmpteRate (rate);
        else if ((header.division & 0xff) == 0)
            problem = Messages::midiSmpteZero();
    }

    if (!problem.isEmpty())
    {
        file.clear();
        return Status::fail (problem);
    }

    return Status::ok();
}

double StandardMidiFile::smpteSecondsPerTick (int timeFormat) noexcept
{
    // For example, 0xE728 gives rate 25 and 40 ticks per frame, so 1 / (25 * 40) = 0.001 seconds
    // per tick.
    const auto division = static_cast<juce::uint16> (timeFormat);
    if ((division & 0x8000) == 0 || (division & 0xff) == 0)
        return 0.0;

    // 29 stands for 30 frames a second run 0.1 % slow (drop-frame).
    const int rate = smpteFramesPerSecond (division);
    const double framesPerSecond = rate == 29 ? 30000.0 / 1001.0 : rate;
    return 1.0 / (framesPerSecond * (division & 0xff));
}

void StandardMidiFile::matchNotePairs (juce::MidiMessageSequence& sequence)
{
    juce::MidiMessageSequence paired;
    // A file's data bytes are not masked by the reader: a note number may be
    // anything up to 255, and pairs are kept per byte as the framework does.
    std::array<juce::MidiMessageSequence::MidiEventHolder*, 16 * 256> open {};

    for (auto* holder : sequence)
    {
        const auto& message = holder->message;
        const bool on = message.isNoteOn(), off = message.isNoteOff();
        auto* waiting = on || off
            ? &open[static_cast<size_t> ((message.getChannel() - 1) * 256 + message.getNoteNumber())]
            : nullptr;

        // A second note-on arrives while one is still open for its key. A note-off at the same
        // time is added before this note-on, so it closes the earlier note first.
        if (on && *waiting != nullptr)
        {
            auto* inserted = paired.addEvent (juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber())
                                                  .withTimeStamp (message.getTimeStamp()));
            (*waiting)->noteOffObject = inserted;
        }

        // Every message is copied in the given order. The noteOffObject links point into paired,
        // which is why paired replaces sequence at the end.
        auto* added = paired.addEvent (message);
        if (on)
            *waiting = added;
        else if (off && *waiting != nullptr)
        {
            (*waiting)->noteOffObject = added;
            *waiting = nullptr;
        }
    }
    // After the swap, the old holders go away with paired when the method returns.
    sequence.swapWith (paired);
}
