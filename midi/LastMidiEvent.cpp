/*
 * Packs the last note, controller, program change or pitch-wheel message into one atomic word, so
 * the audio thread records it without locks or allocation and the message thread formats it later.
 */
#include "midi/LastMidiEvent.h"

#include "params/NotationManager.h"

namespace
{
// Marks an event as present, so the packed value 0 (from construction or clear) reads as nothing
// remembered.
constexpr juce::uint32 presentBit = 1u << 24;
}

void LastMidiEvent::record (const juce::MidiMessage& message) noexcept
{
    if (!(message.isNoteOnOrOff() || message.isController() || message.isProgramChange() || message.isPitchWheel()))
        return;

    auto* data = message.getRawData();
    const auto size = message.getRawDataSize();
    const juce::uint32 status = data[0];
    // A data byte the message lacks is stored as 0; a program change has no second byte.
    const juce::uint32 first = size > 1 ? data[1] : 0;
    const juce::uint32 second = size > 2 ? data[2] : 0;
    packed.store (presentBit | (status << 16) | (first << 8) | second);
}

juce::String LastMidiEvent::getText() const
{
    const auto value = packed.load();

    if ((value & presentBit) == 0)
        return {};

    const auto status = (juce::uint8) (value >> 16);
    const int first = (int)((value >> 8) & 0x7f);
    const int second = (int)(value & 0x7f);
    const auto kind = status & 0xf0;

    // A note-on with velocity 0 is shown as OFF.
    if (kind == 0x90 && second > 0)
        return "ON  " + NotationManager::getNoteName (first);
    if (kind == 0x80 || kind == 0x90)
        return "OFF " + NotationManager::getNoteName (first);
    if (kind == 0xb0)
        return "CC" + juce::String (first) + "=" + juce::String (second);
    if (kind == 0xc0)
        return "PC=" + juce::String (first + 1);

    // Pitch wheel carries its low 7 bits first: bytes 0x00 and 0x40 give 64 * 128 = 8192, the
    // centre.
    return "PB=" + juce::String (second * 128 + first);
}
