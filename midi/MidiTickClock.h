#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The time in seconds of a tick of a standard MIDI file: SMPTE frames of
    real time, or ticks per quarter note through the tempo events of every
    track (120 quarter notes a minute before the first), as the framework's
    MidiFile::convertTimestampTicksToSeconds times them. Built once in n log n
    and asked in log n, where the framework walks every tempo event for every
    event (a file of a million tempo events took hours).
*/
class MidiTickClock
{
public:
    /** CT: the clock of a file read by StandardMidiFile::read (a time format
        it refuses gives 0 for every tick). */
    explicit MidiTickClock (const juce::MidiFile& file);

    /** Seconds at tick (ticks from the start of the file). */
    double secondsAt (double tick) const noexcept;

private:
    double defaultSecondsPerTick = 0.0;
    std::vector<double> ticks, seconds, secondsPerTick; // one per tempo change, by tick
};
