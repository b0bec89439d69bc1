#pragma once

#include "params/VornParameter.h"

/** An on/off parameter (type code 3). It also takes MIDI switch events
    through its MIDI assignment: moment, toggle or auto switching. */
class VornBoolParameter : public VornParameter
{
public:
    VornBoolParameter (const juce::String& key, const juce::String& label, const juce::String& group,
                       bool defaultValue);

    /** ANY */
    bool getValue() const noexcept { return value.load(); }

    /** ANY: ends any gesture in progress (even for an unchanged value), then the change protocol. */
    void setValue (bool newValue, bool quiet);
    /** ANY: setValue with the owner call; used by on-screen buttons. */
    void setValueNotifying (bool newValue) { setValue (newValue, false); }

    /** RT: a press (true) or release (false) of the assigned MIDI key, pedal or
        controller, applied by the assignment's inversion and switch type:
        moment follows the key; toggle flips on each press; auto latches on a
        short press (1000 ms or less) and acts as a moment switch on a longer one.
        Every change calls the owner. */
    void setFromMidiSwitch (bool on);

    /** RT: a continuous value 0..127 sets on at 64 and above (reversed when the
        assignment is inverted), calling the owner; the switch type plays no part. */
    void setFromMidi (int midiValue) override;

    /** "1" when on, "0" when off. */
    juce::String getValueText() const override;
    float getNormalisedValue() const override;
    /** "OFF" within 0.001 of 0, else "ON". */
    juce::String getTextForNormalisedValue (double position) const override;
    /** Within 0.001 of 1 sets on, within 0.001 of 0 sets off (calling the owner); else nothing. */
    void setNormalisedValue (double position) override;

    /** ANY: whether a toggle or auto switch is held down. */
    bool isPressed() const noexcept { return pressed.load(); }

private:
    std::atomic<bool> value;
    std::atomic<bool> pressed { false };
    std::atomic<bool> onBeforePress { false };
    std::atomic<juce::int64> pressTime { 0 };
};
