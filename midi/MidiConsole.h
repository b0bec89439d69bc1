#pragma once

#include "platform/DeferredWork.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class VornBoolParameter;
class VornStringParameter;

/** The MIDI console: a time-stamped line for every note, controller, program
    change, pitch bend, MIDI start and MIDI stop that arrives while the
    console is on, newest first in MIDI_LAST_INPUT (at most 20,000
    characters; the oldest text is cut off).

    The audio thread only queues the message's bytes and arrival time in a
    fixed ring (no allocation, no lock); the message thread turns them into
    lines within a few milliseconds. Messages that find the ring full (more
    than it holds between two looks of the message thread) are not shown.
*/
class MidiConsole
{
public:
    /** Longest console text, in characters. */
    static constexpr int maximumLength = 20000;

    /** CT: text is MIDI_LAST_INPUT, active MIDI_CONSOLE_ACTIVE. */
    MidiConsole (VornStringParameter& text, VornBoolParameter& active);

    /** RT: queues the message's line when the console is on. */
    void log (const juce::MidiMessage& message) noexcept;

    /** CT: the console was switched on or off: a "Console ON" or "Console OFF" line. */
    void switched (bool on);

    /** CT: empties the console, lines still queued included. */
    void clear();

    /** CT: writes the queued lines now (the message thread also does it by itself). */
    void flush();

    /** CT: the console line of one message at local time millis (milliseconds
        since 1970), with its line feed; empty for messages the console does not show. */
    static juce::String lineFor (const juce::MidiMessage& message, juce::int64 millis);

    /** CT: "HH:MM:SS.mmm" and five spaces, hour and minute of the local time. */
    static juce::String stampFor (juce::int64 millis);

private:
    struct Entry
    {
        juce::uint8 bytes[3] {};
        int size = 0;
        juce::int64 millis = 0;
    };

    void prepend (const juce::String& lines);

    VornStringParameter& text;
    VornBoolParameter& active;

    static constexpr int capacity = 1024;
    juce::AbstractFifo fifo { capacity };
    std::array<Entry, capacity> ring;
    DeferredWork drain { [this] (unsigned) { flush(); } };

    JUCE_DECLARE_NON_COPYABLE (MidiConsole)
};
