#pragma once

#include "params/VornNumericalParameter.h"

/** A continuous quantity (type code 0): volume, gain, tuning, time, tempo,
    percentage.

    The internal value lives in minimum..maximum and is snapped to the interval
    (counted from the minimum) when it comes from a file or a display position.
    The display is linear (value x scale + offset) or in decibels; a decibel
    parameter shows its decibel floor below the constructor's interval and,
    once its range is set, is snapped to 0.000001 in internal units.
*/
class VornDoubleParameter : public VornNumericalParameter
{
public:
    /** The default value is not clamped into the range. The unit label is a
        translation label ("dB", "%", "_1/2_tone") or empty. */
    VornDoubleParameter (const juce::String& key, const juce::String& label, const juce::String& group, double minimum,
                         double maximum, double interval, double defaultValue, int decimals, double fineDragFactor,
                         const juce::String& unitLabel, bool decibels = false, double scale = 1.0, double offset = 0.0);
    ~VornDoubleParameter() override;

    /** ANY: the internal value. */
    double getValue() const noexcept { return value.load(); }
    /** ANY: the constructor's default, which owners restore on a reset. */
    double getDefaultValue() const noexcept { return defaultValue; }
    double getMinimum() const noexcept { return minimum.load(); }
    double getMaximum() const noexcept { return maximum.load(); }
    double getInterval() const noexcept { return interval.load(); }
    bool isDecibel() const noexcept { return decibels; }
    double getDecibelFloor() const noexcept { return decibelFloor; }
    int getDecimals() const noexcept { return decimals; }
    const juce::String& getUnitLabel() const noexcept { return unitLabel; }
    /** ANY: " " and the translated unit, or empty. */
    juce::String getUnitText() const;

    /** ANY: clamps into the range, then the change protocol. A value that is
        not finite changes nothing. */
    void setValue (double newValue, bool quiet);
    /** ANY: snaps to the interval counted from the minimum, then setValue. Used for values read from files. */
    void setValueQuantised (double newValue, bool quiet);
    /** CT: a new range and step. The value stays as it is; no owner call, no
        change message: the range version tells the widgets. */
    void setRange (double newMinimum, double newMaximum, double newInterval);

    /** ANY: the decibel display of an internal value (the floor below the interval). */
    double toDecibels (double internalValue) const;
    /** ANY: the internal value of a decibel display (0 at or below the floor). */
    double fromDecibels (double displayValue) const;

    /** The display value with the parameter's decimals, then the unit text. */
    juce::String getValueText() const override;
    juce::String getTextForNormalisedValue (double position) const override;
    void setNormalisedValue (double position) override;

    double getFineDragFactor() const override { return fineDragFactor; }
    double getDisplayValue() const override { return displayValue.load(); }
    double getDisplayMinimum() const override { return displayMinimum.load(); }
    double getDisplayMaximum() const override { return displayMaximum.load(); }
    double getDisplayInterval() const override { return displayInterval.load(); }
    int getRangeVersion() const override { return rangeVersion.load(); }
    void setDisplayValue (double newDisplayValue, bool quiet) override;

    /** RT: 0..127 (reversed when the assignment is inverted) spread over the display range, calling the owner. */
    void setFromMidi (int midiValue) override;

    /** CT: follows the language for the unit text. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** A number as display text. With 1 to 6 decimals: fixed notation rounded
        half away from zero, a minus sign for any negative number. With 0
        decimals: the general form with up to six significant digits. */
    static juce::String formatNumber (double number, int decimals);

private:
    double clamp (double candidate) const;
    double quantise (double candidate) const;
    double displayOf (double internalValue) const;
    void rebuildUnitText();

    std::atomic<double> value;
    const double defaultValue;
    std::atomic<double> minimum { 0.0 }, maximum { 0.0 }, interval { 0.0 };
    std::atomic<double> displayValue { 0.0 };
    std::atomic<double> displayMinimum { 0.0 }, displayMaximum { 0.0 }, displayInterval { 0.0 };
    const double scale, offset;
    const bool decibels;
    const double decibelFloor;
    const int decimals;
    const juce::String unitLabel;
    juce::String unitText;
    const double fineDragFactor;
    std::atomic<int> rangeVersion { 0 };
};
