#pragma once

#include <juce_core/juce_core.h>

/** What the MIDI mapper needs of the engine that owns it: the chanter's note
    space and the stops of a panic. The engine (VornSource) implements it.
*/
class MidiMapperHost
{
public:
    virtual ~MidiMapperHost() = default;

    /** ANY: the MIDI note of the chanter instrument's reference note (B-flat 3)
        in the engine's note space: 60 plus the chanter's transposition. */
    virtual int getChanterReferenceNote() const = 0;

    /** CT: whether the loaded chanter instrument can play this engine note. */
    virtual bool chanterHasNote (int note) const = 0;

    /** RT: stops every note of the chanter voice, marks the chanter stopped (its
        next note starts it again) and makes its current note none (-1). */
    virtual void stopChanterForPanic() = 0;

    /** RT: asks the recorder to stop as its automatic mode would (not forced). */
    virtual void stopRecorderForPanic() = 0;

    /** CT: a program change names this preset: unless it is the preset in
        force, its id becomes the pending preset; the preset in force, or a
        name no preset has, drops a pending one (the last change asked counts). */
    virtual void selectPresetNamed (const juce::String& presetName) = 0;
};
