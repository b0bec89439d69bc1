#pragma once

#include "params/MidiControlRecord.h"

/** The application-wide list of MIDI assignment records, in registration order
    (64 after start-up). It is filled once at start-up, before the engine builds
    its parameters, and emptied when the shared parameter model is released, so
    that the model can be brought up again in the same process.
*/
struct MidiControlRegistry
{
    /** CT: appends a record for key unless one exists; not assigned, moment, not inverted. */
    static void registerMidiControl (const juce::String& key, bool continuous, const juce::String& label,
                                     const juce::String& group);

    /** ANY: the record of exactly this key, or nullptr. */
    static MidiControlRecord* findMidiControl (const juce::String& key);

    /** ANY: the record at index, or nullptr out of range. */
    static MidiControlRecord* getMidiControl (int index);

    /** ANY */
    static int getNumMidiControls();

    /** OFF: deletes every record. Parameters must no longer point to them. */
    static void clear();
};
