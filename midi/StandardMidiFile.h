#pragma once

#include "base/Message.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Reads a standard MIDI file with the framework's reader, refusing what that
    reader lets through but no player can time: a header whose track count
    differs from the tracks the file holds (chunks of other kinds, or a count
    the reader takes as negative, would otherwise give fewer tracks, or none,
    without a word), a division of 0 ticks per quarter note, and a SMPTE
    division whose frame rate is not 24, 25, 29 (29.97 drop-frame) or 30 or
    whose ticks per frame are 0 (every time would divide by zero).
*/
struct StandardMidiFile
{
    /** CT: reads the whole stream (at most maximumBytes) into file; on failure
        file is left empty and the result says why. Note-ons are not paired
        with their note-offs: copying a paired sequence searches for every
        pair, so a reader pairs its own copy (matchNotePairs). */
    static Status read (juce::InputStream& stream, juce::int64 maximumBytes, juce::MidiFile& file);

    /** CT: pairs each note-on of sequence (in time order) with the next
        note-off of its channel and note or, when another note-on of them comes
        first, with a note-off put in just before that one at its time: what
        MidiMessageSequence::updateMatchedPairs does, in one pass where that
        one searches and inserts for every note (a file of a million notes
        took hours). */
    static void matchNotePairs (juce::MidiMessageSequence& sequence);

    /** Seconds per tick of a SMPTE time format (as MidiFile::getTimeFormat gives
        it), 0 for a time format in ticks per quarter note. Only for formats read
        gives. */
    static double smpteSecondsPerTick (int timeFormat) noexcept;
};
