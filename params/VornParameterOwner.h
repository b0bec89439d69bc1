#pragma once

class VornParameter;

/** The object that applies a parameter: engine parts, effects, the MIDI
    mapper, the managers, Translation, NotationManager, the device manager.
    A parameter has one owner at most.
*/
class VornParameterOwner
{
public:
    virtual ~VornParameterOwner() = default;

    /** Called synchronously on the setter's thread (the audio thread included)
        after every set that changed the value and was not quiet; the new value
        is already stored. */
    virtual void parameterChanged (VornParameter* parameter) = 0;

    /** Kept for owners that rebuild a list parameter on request; nothing calls it yet. */
    virtual void refreshParameterList (VornParameter*) { }
};
