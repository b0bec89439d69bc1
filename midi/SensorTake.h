#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** A played take of the sensor chanter: its short messages with their times
    in seconds, kept in time order, for replay.

    Room for capacity messages is made once at construction, so recording on
    the audio thread never allocates; messages beyond it are not kept (a take
    of several minutes of full sensor activity fits). Used by one thread.
*/
class SensorTake
{
public:
    static constexpr int capacity = 1 << 17;

    SensorTake();

    /** RT */
    void clear() noexcept { used = 0; }

    /** RT: keeps a message of at most three bytes after the others, at
        seconds or at the last message's time when that is later (a replay
        restarted the clock); false when it is longer or the take is full. */
    bool add (double seconds, const juce::MidiMessage& message) noexcept;

    /** RT */
    int size() const noexcept { return used; }
    /** RT: time of message index (0 <= index < size()). */
    double timeAt (int index) const noexcept { return events[(size_t)index].seconds; }
    /** RT: message index (0 <= index < size()); built on the stack, allocates nothing. */
    juce::MidiMessage messageAt (int index) const noexcept;

private:
    struct Event
    {
        float seconds = 0.0f;
        juce::uint8 bytes[3] {};
        juce::uint8 size = 0;
    };

    std::vector<Event> events;
    int used = 0;
};
