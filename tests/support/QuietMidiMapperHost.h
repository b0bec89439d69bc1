#pragma once

#include "midi/MidiMapperHost.h"

/** An engine for a mapper that plays no sound: the reference note is middle
    C, every note is playable, and panic and preset requests do nothing. */
struct QuietMidiMapperHost : MidiMapperHost
{
    int getChanterReferenceNote() const override { return 60; }
    bool chanterHasNote (int) const override { return true; }
    void stopChanterForPanic() override { }
    void stopRecorderForPanic() override { }
    void selectPresetNamed (const juce::String&) override { }
};
