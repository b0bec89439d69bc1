#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The MIDI assignment of one MIDI-mappable parameter: which controller or
    note drives it, whether its direction is inverted and, for on/off
    parameters, how a key or pedal switches it.

    Records are created only by MidiControlRegistry at start-up. The
    assignment fields are atomics: the MIDI mapper reads them on the audio
    thread while MIDI learn and the assignment table write them on the
    message thread.
*/
class MidiControlRecord
{
public:
    /** Switch types (ids 1..3 of MIDI_CONTROL_SWITCH_TYPE). */
    enum SwitchType
    {
        moment = 1,
        toggle = 2,
        autoSwitch = 3
    };

    MidiControlRecord (int index, const juce::String& key, bool continuous, const juce::String& label,
                       const juce::String& group);

    /** ANY: position in the registry, counted from 0. */
    int getIndex() const noexcept { return index; }
    /** ANY: key of the parameter it drives. */
    const juce::String& getKey() const noexcept { return key; }
    /** ANY: translation labels of the parameter's caption and group. */
    const juce::String& getLabel() const noexcept { return label; }
    const juce::String& getGroup() const noexcept { return group; }
    /** ANY: true when a controller value 0..127 sets the parameter; false for an on/off switch. */
    bool isContinuous() const noexcept { return continuous; }
    /** ANY: always true once the record is in the registry. */
    bool isRegistered() const noexcept { return true; }

    /** ANY: true for a controller (CC), false for a note. */
    bool isController() const noexcept { return controller.load(); }
    /** ANY: controller or note number 0..127, or -1 when not assigned. */
    int getNumber() const noexcept { return number.load(); }
    bool isInverted() const noexcept { return inverted.load(); }
    /** ANY: one of SwitchType (other values act as moment). */
    int getSwitchType() const noexcept { return switchType.load(); }

    /** CT: each stores one field. */
    void setNumber (int newNumber) noexcept { number.store (newNumber); }
    void setIsCC (bool isControllerAssignment) noexcept { controller.store (isControllerAssignment); }
    void setInverted (bool shouldBeInverted) noexcept { inverted.store (shouldBeInverted); }
    void setSwitchType (int newSwitchType) noexcept { switchType.store (newSwitchType); }

private:
    const int index;
    const juce::String key, label, group;
    const bool continuous;
    std::atomic<bool> controller { true };
    std::atomic<int> number { -1 };
    std::atomic<bool> inverted { false };
    std::atomic<int> switchType { moment };

    JUCE_DECLARE_NON_COPYABLE (MidiControlRecord)
};
