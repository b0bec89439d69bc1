#pragma once

#include <juce_core/juce_core.h>

/** The MIDI inputs the application listens to, named by their device names
    and switched on and off: what the list of MIDI inputs on the hardware
    screen shows and changes. The audio device manager installs itself here
    while it exists; the list asks whoever is installed at each paint and
    click, and keeps nothing. Message thread only (CT).
*/
class MidiInputSwitches
{
public:
    virtual ~MidiInputSwitches() = default;

    /** CT: the names of the system's MIDI inputs now. */
    virtual juce::StringArray getMidiInputNames() const = 0;

    /** CT: whether the input of that name is on. */
    virtual bool isMidiInputEnabled (const juce::String& name) const = 0;

    /** CT: switches the input of that name on or off. */
    virtual void setMidiInputEnabled (const juce::String& name, bool enabled) = 0;

    /** CT: switches on every input not among knownNames (the names listed
        before), or every input when none is on. */
    virtual void refreshMidiDevices (const juce::StringArray& knownNames) = 0;

    /** CT: installs switches (not owned; nullptr: none). */
    static void install (MidiInputSwitches* switches) noexcept;

    /** CT: the switches installed, or nullptr. */
    static MidiInputSwitches* installed() noexcept;
};
