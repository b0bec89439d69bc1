#include "midi/MidiFileFeed.h"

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

    if (!midi.readFrom (stream))
        return juce::Result::fail ("Not a standard MIDI file: " + file.getFullPathName());

    setEvents (midi);
    return juce::Result::ok();
}

void MidiFileFeed::setEvents (const juce::MidiFile& file)
{
    juce::MidiFile timed (file);
    timed.convertTimestampTicksToSeconds();

    events.clear();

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
        const auto sample = (juce::int64)std::floor (message.getTimeStamp() * sampleRate);

        if (sample >= blockEnd)
            break;

        buffer.addEvent (message, (int)juce::jlimit ((juce::int64)0, (juce::int64)numSamples - 1, sample - position));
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
