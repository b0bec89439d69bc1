/*
 * Keeps all MIDI assignment records in one owned array built on first use, found by a linear key
 * search or by index.
 */
#include "params/MidiControlRegistry.h"

namespace
{
juce::OwnedArray<MidiControlRecord>& records()
{
    static juce::OwnedArray<MidiControlRecord> list;
    return list;
}
} // namespace

void MidiControlRegistry::registerMidiControl (const juce::String& key, bool continuous, const juce::String& label,
                                               const juce::String& group)
{
    // A duplicate key is ignored, so each record's index is its position in the array, counted
    // from 0.
    if (findMidiControl (key) == nullptr)
        records().add (new MidiControlRecord (records().size(), key, continuous, label, group));
}

MidiControlRecord* MidiControlRegistry::findMidiControl (const juce::String& key)
{
    for (auto* record : records())
        if (record->getKey() == key)
            return record;
    return nullptr;
}

MidiControlRecord* MidiControlRegistry::getMidiControl (int index)
{
    // OwnedArray's operator[] gives nullptr for an out-of-range index.
    return records()[index];
}

int MidiControlRegistry::getNumMidiControls()
{
    return records().size();
}

void MidiControlRegistry::clear()
{
    records().clear();
}
