#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The last note, controller, program change or pitch bend that arrived, for
    the one-line MIDI display. The audio thread records the message's bytes
    without allocating; the message thread turns them into text.
*/
class LastMidiEvent
{
public:
    /** Remembers a note, controller, program change or pitch bend; any other
        message leaves the last event as it was. RT */
    void record (const juce::MidiMessage& message) noexcept;

    /** Forgets the last event: its text becomes empty. RT */
    void clear() noexcept { packed.store (0); }

    /** "ON  " or "OFF " and the note name, "CC7=100", "PC=1" (programs counted
        from 1), "PB=8192", or empty when nothing is remembered. CT */
    juce::String getText() const;

private:
    std::atomic<juce::uint32> packed { 0 };
};
