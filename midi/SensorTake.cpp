#include "midi/SensorTake.h"

#include <algorithm>
#include <cstring>

SensorTake::SensorTake()
    : events ((size_t)capacity)
{
}

bool SensorTake::add (double seconds, const juce::MidiMessage& message) noexcept
{
    const int size = message.getRawDataSize();
    if (used >= capacity || size < 1 || size > 3)
        return false;

    Event event;
    event.seconds = static_cast<float> (seconds);
    std::memcpy (event.bytes, message.getRawData(), (size_t)size);
    event.size = static_cast<juce::uint8> (size);

    // Messages arrive in time order but for a replay that restarted the clock.
    const auto end = events.begin() + used;
    const auto at
        = std::upper_bound (events.begin(), end, event.seconds, [] (float s, const Event& e) { return s < e.seconds; });
    std::move_backward (at, end, end + 1);
    *at = event;
    ++used;
    return true;
}

juce::MidiMessage SensorTake::messageAt (int index) const noexcept
{
    const auto& event = events[(size_t)index];
    return juce::MidiMessage (event.bytes, event.size, event.seconds);
}
