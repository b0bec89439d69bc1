/*
 * Builds one record with its fixed identity; assignment fields keep their unassigned defaults.
 */
#include "params/MidiControlRecord.h"

MidiControlRecord::MidiControlRecord (int i, const juce::String& k, bool c, const juce::String& l,
                                      const juce::String& g)
    : index (i)
    , key (k)
    , label (l)
    , group (g)
    , continuous (c)
{
}
