#include "midi/MidiFileFeed.h"

#include "OwnMessageBuilders.h"

#include "midi/MidiTickClock.h"
#include "midi/StandardMidiFile.h"
#include "platform/RegularFile.h"

Status MidiFileFeed::load (const juce::File& file)
{
    events.clear();
    rewind();

    juce::MemoryBlock bytes;
    if (auto loaded = RegularFile::read (file, maxFileBytes, bytes); loaded.failed())
        return Status::fail (Messages::midiFileFeedNotRead (file.getFullPathName(), loaded.getMessage()));

    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile midi;
    if (auto read = StandardMidiFile::read (stream, maxFileBytes, midi); read.failed())
        return Status::fail (Messages::midiFileNotPlayable (read.getMessage(), file.getFullPathName()));

    setEvents (midi);
    return Status::ok();
}

void MidiFileFeed::setEvents (const juce::MidiFile& file)
{
    events.clear();
    rewind();

    // A time format no player can time (a file StandardMidiFile would refuse) plays nothing.
    const int format = file.getTimeFormat();
    if (format == 0 || (format < 0 && StandardMidiFile::smpteSecondsPerTick (format) == 0.0))
        return;

    // Every track's channel messages in time order (a track before a later
    // one at equal times), added in order: each addition then takes no search.
    // A note-on that sounds again before its note-off gets one just before, as
    // the framework's reader gives it.
    const MidiTickClock clock (file);
    std::vector<juce::MidiMessage> played;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track (*file.getTrack (t));
        StandardMidiFile::matchNotePairs (track);
        for (auto* holder : track)
            if (!holder->message.isMetaEvent() && holder->message.getChannel() > 0)
            {
                played.push_back (holder->message);
                played.back().setTimeStamp (clock.secondsAt (holder->message.getTimeStamp()));
            }
    }
    std::stable_sort (played.begin(), played.end(),
                      [] (const auto& a, const auto& b) { return a.getTimeStamp() < b.getTimeStamp(); });
    for (auto& message : played)
        events.addEvent (message);
}

void MidiFileFeed::fillBlock (juce::MidiBuffer& buffer, int numSamples, double sampleRate)
{
    const auto blockEnd = position + numSamples;

    for (int added = 0; next < events.getNumEvents() && added < maxEventsPerBlock; ++added)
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
