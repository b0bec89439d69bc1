/*
 * Turns incoming MIDI messages into console text without string work on the audio thread. log
 * copies up to three bytes and the wall-clock time of each shown message into a fixed ring guarded
 * by an AbstractFifo, then asks DeferredWork to run flush on the message thread. flush empties the
 * ring into lines, newest first, and prepends them to the text parameter, which is cut to
 * maximumLength. switched and clear touch only the reading side of the FIFO, so they can run while
 * the audio thread writes.
 */
#include "midi/MidiConsole.h"

#include "params/NotationManager.h"
#include "params/VornBoolParameter.h"
#include "params/VornStringParameter.h"

namespace
{
/** Left-padded with spaces to width; longer texts stay whole. */
juce::String padded (const juce::String& text, int width)
{
    // For example, padded ("7", 4) gives "   7", and a text of width or more is returned
    // unchanged.
    return juce::String::repeatedString (" ", juce::jmax (0, width - text.length())) + text;
}

juce::String padded (int number, int width)
{
    return padded (juce::String (number), width);
}

juce::String twoDigits (int number)
{
    return juce::String (number).paddedLeft ('0', 2);
}

/** Only what makes a console line is queued. */
bool isShown (const juce::MidiMessage& message) noexcept
{
    return message.isNoteOnOrOff() || message.isController() || message.isProgramChange() || message.isPitchWheel()
        || message.isMidiStart() || message.isMidiStop();
}
} // namespace

MidiConsole::MidiConsole (VornStringParameter& textToUse, VornBoolParameter& activeToUse)
    : text (textToUse)
    , active (activeToUse)
{
}

void MidiConsole::log (const juce::MidiMessage& message) noexcept
{
    if (!active.getValue() || !isShown (message))
        return;

    {
        // The entry is handed over when the scope ends.
        const auto scope = fifo.write (1);
        // When the ring is full the message is dropped at once rather than waiting for the reader.
        if (scope.blockSize1 + scope.blockSize2 == 0)
            return;

        // The single slot granted lies in whichever block is non-empty.
        auto& entry = ring[(size_t)(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        // Three bytes cover every channel message the console shows; start and stop are one byte
        // long.
        entry.size = juce::jmin (3, message.getRawDataSize());
        std::memcpy (entry.bytes, message.getRawData(), (size_t)entry.size);
        entry.millis = juce::Time::currentTimeMillis();
    }

    // Only the handover is requested here, and the line itself is built later on the message
    // thread.
    drain.runNowOrRequest (1);
}

void MidiConsole::flush()
{
    juce::String lines;

    // The count is taken once, so entries written during this loop wait for the next flush.
    for (int ready = fifo.getNumReady(); ready > 0; --ready)
    {
        const auto scope = fifo.read (1);
        // Each new line goes before those already built, so the last entry read, the newest, ends
        // up on top, matching the text's newest-first order.
        const auto& entry = ring[(size_t)(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        // Newest first.
        lines = lineFor (juce::MidiMessage (entry.bytes, entry.size), entry.millis) + lines;
    }

    if (lines.isNotEmpty())
        prepend (lines);
}

void MidiConsole::switched (bool on)
{
    flush();
    // The flush comes first so that messages still queued end up below the ON or OFF line, as
    // older than it.
    prepend (stampFor (juce::Time::currentTimeMillis()) + (on ? "Console ON" : "Console OFF") + "\n");
}

void MidiConsole::clear()
{
    // Only the reading side may move here: the audio thread may be writing.
    const auto dropped = fifo.read (fifo.getNumReady());
    // Reading every ready entry discards them; the write position stays with the audio thread.
    juce::ignoreUnused (dropped);
    text.setValue ({}, true);
}

void MidiConsole::prepend (const juce::String& lines)
{
    // Keeping the first maximumLength characters cuts the oldest text from the end, possibly in
    // the middle of a line.
    text.setValue ((lines + text.getValue()).substring (0, maximumLength), true);
}

juce::String MidiConsole::stampFor (juce::int64 millis)
{
    const juce::Time time (millis);
    // For example 9 h 5 min 3 s 42 ms gives "09:05:03.042" followed by five spaces.
    return twoDigits (time.getHours()) + ":" + twoDigits (time.getMinutes()) + ":" + twoDigits (time.getSeconds()) + "."
        + juce::String (time.getMilliseconds()).paddedLeft ('0', 3) + "     ";
}

juce::String MidiConsole::lineFor (const juce::MidiMessage& message, juce::int64 millis)
{
    // Start and stop lines carry no time stamp or channel.
    if (message.isMidiStart())
        return "Start MIDI\n";
    if (message.isMidiStop())
        return "Stop MIDI\n";

    const auto stamp = stampFor (millis);
    // Channel 10 becomes "  10".
    const auto channel = padded (message.getChannel(), 4);

    if (message.isNoteOnOrOff())
    {
        const int note = message.getNoteNumber();
        return stamp + "Canal " + channel + (message.isNoteOn() ? "Note On   \t" : "Note Off  \t") + padded (note, 5)
            + padded (NotationManager::getNoteName (note), 5) + "Velocity " + juce::String (message.getVelocity())
            + "\n";
    }
    if (message.isController())
        return stamp + " Canal " + channel + "Ctrl Chng \t" + padded (message.getControllerNumber(), 5) + "--   "
            + "Value    " + juce::String (message.getControllerValue()) + "\n";
    if (message.isProgramChange())
        return stamp + "Canal " + channel + "Prog Chng \t" + juce::String (message.getProgramChangeNumber() + 1) + "\n";
    if (message.isPitchWheel())
        return stamp + "Canal " + channel + "Pitchbend \t" + juce::String (message.getPitchWheelValue()) + "\n";

    // This is not reached for queued entries, since isShown lets only the kinds handled above into
    // the ring.
    return {};
}
