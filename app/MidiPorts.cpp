/*
 * Implements MidiPorts on the system's real devices. The device lists come straight from JUCE's
 * MIDI input and output enumerations. Enabling inputs and attaching callbacks are forwarded to the
 * audio device manager given at construction.
 */
#include "app/MidiPorts.h"

namespace
{
class SystemMidiPorts final : public MidiPorts
{
public:
    explicit SystemMidiPorts (juce::AudioDeviceManager& m)
        : manager (m)
    {
    }

    juce::Array<juce::MidiDeviceInfo> getInputs() const override { return juce::MidiInput::getAvailableDevices(); }
    juce::Array<juce::MidiDeviceInfo> getOutputs() const override { return juce::MidiOutput::getAvailableDevices(); }

    bool isInputEnabled (const juce::String& identifier) const override
    {
        return manager.isMidiInputDeviceEnabled (identifier);
    }

    void setInputEnabled (const juce::String& identifier, bool enabled) override
    {
        manager.setMidiInputDeviceEnabled (identifier, enabled);
    }

    void addInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        manager.addMidiInputDeviceCallback (identifier, callback);
    }

    void removeInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        manager.removeMidiInputDeviceCallback (identifier, callback);
    }

private:
    // Held by reference only: the manager must outlive this object, and system() takes no
    // ownership of it.
    juce::AudioDeviceManager& manager;
};
} // namespace

std::unique_ptr<MidiPorts> MidiPorts::system (juce::AudioDeviceManager& manager)
{
    return std::make_unique<SystemMidiPorts> (manager);
}
