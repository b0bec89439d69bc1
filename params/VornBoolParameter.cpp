#include "params/VornBoolParameter.h"

#include "params/MidiControlRecord.h"
#include "params/MonotonicClock.h"

#include <cmath>

namespace
{
/** A press held longer than this makes an auto switch act as a moment switch. */
constexpr juce::int64 autoLatchMilliseconds = 1000;
constexpr double positionTolerance = 0.001;
} // namespace

VornBoolParameter::VornBoolParameter (const juce::String& k, const juce::String& l, const juce::String& g,
                                      bool defaultValue)
    : VornParameter (k, l, g)
    , value (defaultValue)
{
    type = boolType;
}

void VornBoolParameter::setValue (bool newValue, bool quiet)
{
    if (isGestureActive())
        endGesture();

    if (value.exchange (newValue) != newValue)
        reportChange (quiet);
}

void VornBoolParameter::setFromMidiSwitch (bool on)
{
    auto* record = getMidiControl();
    auto switchType = record != nullptr ? record->getSwitchType() : MidiControlRecord::moment;

    if (record != nullptr && record->isInverted())
        on = !on;

    if (switchType == MidiControlRecord::autoSwitch)
    {
        if (on)
        {
            auto wasOn = getValue();
            onBeforePress.store (wasOn);
            if (!wasOn)
                setValue (true, false);
            pressed.store (true);
            pressTime.store (MonotonicClock::nowMilliseconds());
        }
        else
        {
            auto elapsed = MonotonicClock::nowMilliseconds() - pressTime.load();
            pressed.store (false);
            setValue (elapsed > autoLatchMilliseconds ? false : !onBeforePress.load(), false);
        }
    }
    else if (switchType == MidiControlRecord::toggle)
    {
        if (on)
        {
            setValue (!getValue(), false);
            pressed.store (true);
        }
        else
        {
            pressed.store (false);
        }
    }
    else
    {
        setValue (on, false);
    }
}

void VornBoolParameter::setFromMidi (int midiValue)
{
    // A controller value is a position, not a press: the parameter follows the
    // half it stands in whatever switch type the record holds, so a sweeping
    // controller on a toggle record does not flip on every message.
    auto* record = getMidiControl();
    auto on = midiValue >= 64;
    setValue (record != nullptr && record->isInverted() ? !on : on, false);
}

juce::String VornBoolParameter::getValueText() const
{
    return getValue() ? "1" : "0";
}

float VornBoolParameter::getNormalisedValue() const
{
    return getValue() ? 1.0f : 0.0f;
}

juce::String VornBoolParameter::getTextForNormalisedValue (double position) const
{
    return std::abs (position) <= positionTolerance ? "OFF" : "ON";
}

void VornBoolParameter::setNormalisedValue (double position)
{
    if (std::abs (position - 1.0) <= positionTolerance)
        setValue (true, false);
    else if (std::abs (position) <= positionTolerance)
        setValue (false, false);
}
