#include "tunes/MidiTuneFile.h"

#include "OwnMessageBuilders.h"

#include "midi/StandardMidiFile.h"
#include "platform/RegularFile.h"

#include <cmath>

namespace
{
/** The earliest meta event of a type over all tracks; among equal time stamps the one in the first track. */
const juce::MidiMessage* earliestMetaEvent (const juce::MidiFile& file, int metaType)
{
    const juce::MidiMessage* earliest = nullptr;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (auto* event : *file.getTrack (t))
        {
            const auto& message = event->message;
            if (message.isMetaEvent() && message.getMetaEventType() == metaType
                && (earliest == nullptr || message.getTimeStamp() < earliest->getTimeStamp()))
                earliest = &message;
        }
    return earliest;
}
} // namespace

Status MidiTuneFile::read (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (auto loaded = RegularFile::read (file, maximumFileSize, bytes); loaded.failed())
        return Status::fail (Messages::fileCannotBeRead (loaded.getMessage()));
    juce::MemoryInputStream stream (bytes, false);
    return read (stream, file.getFileNameWithoutExtension());
}

Status MidiTuneFile::read (juce::InputStream& stream, const juce::String& tuneTitle)
{
    events.reset();
    unitsPerTick = 1.0;
    tempo = 60.0f;
    title = tuneTitle;

    juce::MidiFile file;
    if (auto read = StandardMidiFile::read (stream, maximumFileSize, file); read.failed())
        return read;
    if (file.getNumTracks() == 0)
        return Status::fail (Messages::midiWithoutTrack());

    // A SMPTE file counts frames of real time: a unit is a second, at 60 a
    // minute, whatever tempo events it holds.
    const auto smpteSecondsPerTick = StandardMidiFile::smpteSecondsPerTick (file.getTimeFormat());
    unitsPerTick = smpteSecondsPerTick > 0.0 ? smpteSecondsPerTick : 1.0 / file.getTimeFormat();

    if (auto* event = smpteSecondsPerTick > 0.0 ? nullptr : earliestMetaEvent (file, 0x51))
    {
        // A zero tempo would stop the tune for ever; such an event is ignored.
        const double secondsPerQuarter = event->getTempoSecondsPerQuarterNote();
        if (secondsPerQuarter > 0.0 && std::isfinite (secondsPerQuarter))
            tempo = static_cast<float> (60.0 / secondsPerQuarter);
    }

    if (auto* event = earliestMetaEvent (file, 0x58))
    {
        // The denominator is given as a power of two; the exponent is read
        // from the data rather than shifted, so an absurd one stays a number.
        if (event->getMetaEventLength() >= 2)
        {
            const double denominator = std::ldexp (1.0, event->getMetaEventData()[1]);
            unitsPerTick *= 4.0 / denominator;
            tempo = static_cast<float> (tempo * 4.0 / denominator);
        }
    }

    // Tracks counted with their note-offs paired (some put in): the one with the most events.
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        auto track = std::make_unique<juce::MidiMessageSequence> (*file.getTrack (t));
        StandardMidiFile::matchNotePairs (*track);
        if (events == nullptr || track->getNumEvents() > events->getNumEvents())
            events = std::move (track);
    }
    return Status::ok();
}

double MidiTuneFile::getTotalLength() const
{
    if (events == nullptr || events->getNumEvents() == 0)
        return 0.0;
    return events->getEndTime() * unitsPerTick;
}
