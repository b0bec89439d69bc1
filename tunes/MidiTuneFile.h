#pragma once

#include "base/Message.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

/** A standard MIDI file (".mid") read as a tune the player can step through:
    one track's events with time stamps in ticks, how many tune units a tick
    is, the playing tempo and the title.

    Tune units are quarter notes x 4 / the time signature's denominator, so a
    file in x/4 time counts quarter notes. Only the earliest tempo and the
    earliest time signature count (the earliest time stamp, the first track
    among equal ones); later changes do not change the playing speed.
*/
class MidiTuneFile
{
public:
    /** Files larger than this are refused: tunes and practice takes are far smaller. */
    static constexpr juce::int64 maximumFileSize = 16 * 1024 * 1024;

    /** CT: reads the file; the title is its name without the extension. Fails,
        leaving no events, when the file cannot be read as a MIDI file (see
        StandardMidiFile) or holds no track; the reason is the result's message.
        A SMPTE file plays in real time: a unit is a second, at 60 a minute. */
    Status read (const juce::File& file);

    /** CT: read on a stream holding a whole MIDI file. */
    Status read (juce::InputStream& stream, const juce::String& tuneTitle);

    /** The events of the track with the most events (the first of equals),
        note-ons matched with their note-offs; time stamps in ticks. Null until a read succeeded. */
    std::unique_ptr<juce::MidiMessageSequence> events;
    /** Tune units per tick: 1 / ticks per quarter note x 4 / denominator. */
    double unitsPerTick = 1.0;
    /** Tune units per minute at the file's first tempo (60 quarter notes per minute without one). */
    float tempo = 60.0f;
    juce::String title;

    /** Length in tune units: the time stamp of the last event x unitsPerTick (0 without events). */
    double getTotalLength() const;
};
