#include "midi/MidiFileFeed.h"

#include "midi/StandardMidiFile.h"
#include "platform/RegularFile.h"

juce::Result MidiFileFeed::load (const juce::File& file)
{
    events.clear();
    rewind();

    juce::MemoryBlock bytes;
    if (auto loaded = RegularFile::read (file, maxFileBytes, bytes); loaded.failed())
        return juce::Result::fail ("MIDI file not read: " + file.getFullPathName() + ": " + loaded.getErrorMessage());

    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile midi;
    if (auto read = StandardMidiFile::read (stream, maxFileBytes, midi); read.failed())
        return juce::Result::fail ("Not a MIDI file that can be played (" + read.getErrorMessage()
                                   + "): " + file.getFullPathName());

    setEvents (midi);
    return juce::Result::ok();
}

void MidiFileFeed::setEvents (const juce::MidiFile& file)
{
    events.clear();
    rewind();

    // A time format no player can time (a file StandardMidiFile would refuse) plays nothing.
    const int format = file.getTimeFormat();
    const auto secondsPerTick = StandardMidiFile::smpteSecondsPerTick (format);
    if (format == 0 || (format < 0 && secondsPerTick == 0.0))
        return;

    juce::MidiFile timed (file);
    if (secondsPerTick > 0.0)
    {
        // Frames of real time: no tempo applies.
        for (int t = 0; t < timed.getNumTracks(); ++t)
            for (auto* holder : *timed.getTrack (t))
                holder->message.setTimeStamp (holder->message.getTimeStamp() * secondsPerTick);
    }
    else
    {
        timed.convertTimestampTicksToSeconds();
    }

    for (int t = 0; t < timed.getNumTracks(); ++t)
        for (auto* holder : *timed.getTrack (t))
            if (!holder->message.isMetaEvent() && holder->message.getChannel() > 0)
                events.addEvent (holder->message);

    events.sort();
    rewind();
}

void MidiFileFeed::fillBlock (juce::MidiBuffer& buffer, int numSamples, double sampleRate)
{
    const auto blockEnd = position + numSamples;

    while (next < events.getNumEvents())
    {
        const auto& message = events.getEventPointer (next)->message;
        // Compared as a double: a time far beyond any render does not fit an integer.
        const auto sample = std::floor (message.getTimeStamp() * sampleRate);

        if (!(sample < static_cast<double> (blockEnd)))
            break;

        const auto offset = static_cast<juce::int64> (juce::jmax (sample, static_cast<double> (position))) - position;
        buffer.addEvent (message, (int)juce::jlimit ((juce::int64)0, (juce::int64)numSamples - 1, offset));
        ++next;
    }

    position = blockEnd;
}

double MidiFileFeed::getLengthSeconds() const noexcept
{
    return events.getNumEvents() > 0 ? events.getEndTime() : 0.0;
}

void MidiFileFeed::rewind() noexcept
{
    next = 0;
    position = 0;
}
