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

    // A replay restarts the clock while the take goes on: a message never
    // goes before the last one, so the take stays in time order by appending.
    Event event;
    event.seconds = static_cast<float> (seconds);
    if (used > 0)
        event.seconds = std::max (event.seconds, events[(size_t)used - 1].seconds);
    std::memcpy (event.bytes, message.getRawData(), (size_t)size);
    event.size = static_cast<juce::uint8> (size);
    events[(size_t)used++] = event;
    return true;
}

juce::MidiMessage SensorTake::messageAt (int index) const noexcept
{
    const auto& event = events[(size_t)index];
    return juce::MidiMessage (event.bytes, event.size, event.seconds);
}
