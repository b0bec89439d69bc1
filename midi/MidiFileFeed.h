#pragma once

#include "base/Message.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Plays the events of a standard MIDI file into audio blocks, as a MIDI
    device would send them: every track merged, each channel message at its
    time (tempo changes applied), meta events left out. Used to drive the
    engine offline from a file.
*/
class MidiFileFeed
{
public:
    /** Files larger than this are not read. */
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

    /** Reads a file; on failure the feed is empty and the result says why. */
    Status load (const juce::File& file);

    /** Takes the events of a MIDI file already read. */
    void setEvents (const juce::MidiFile& file);

    /** The most events one block carries: a MIDI cable queues what it cannot
        send at once, and a block holding more would cost its reader time in
        proportion to their square (a MidiBuffer searches for the place of
        every event it adds). */
    static constexpr int maxEventsPerBlock = 512;

    /** Appends the events of the next numSamples samples at sampleRate to
        buffer, at their sample positions within the block, and moves on.
        Events past maxEventsPerBlock wait for the blocks that follow (at
        their first sample). */
    void fillBlock (juce::MidiBuffer& buffer, int numSamples, double sampleRate);

    /** True when every event has been handed out. */
    bool isFinished() const noexcept { return next >= events.getNumEvents(); }

    /** Time of the last event in seconds (0 when empty). */
    double getLengthSeconds() const noexcept;

    /** Number of events the feed plays. */
    int getNumEvents() const noexcept { return events.getNumEvents(); }

    /** Starts again from the first event. */
    void rewind() noexcept;

private:
    juce::MidiMessageSequence events;
    int next = 0;
    juce::int64 position = 0; // samples handed out so far
};
