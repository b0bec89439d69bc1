#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** The MIDI ports the audio device manager works with: the inputs and outputs
    listed by name and identifier, and the inputs enabled and given callbacks by
    identifier.

    The system's ports are JUCE's, enabled through the device manager. Tests
    give the manager ports of their own, since a machine without an ALSA
    sequencer lists no MIDI port at all. Message thread only.
*/
class MidiPorts
{
public:
    virtual ~MidiPorts() = default;

    /** The inputs and outputs present now, in the system's order. */
    virtual juce::Array<juce::MidiDeviceInfo> getInputs() const = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getOutputs() const = 0;

    virtual bool isInputEnabled (const juce::String& identifier) const = 0;
    virtual void setInputEnabled (const juce::String& identifier, bool enabled) = 0;

    /** Adds callback to an enabled input (once, however often it is added);
        nothing for an input that is not enabled. */
    virtual void addInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
    virtual void removeInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;

    /** The system's ports, enabled through manager (which must outlive them). */
    static std::unique_ptr<MidiPorts> system (juce::AudioDeviceManager& manager);
};
