#pragma once

#include "params/VornParameter.h"

/** A parameter that sliders, knobs, number fields and MIDI controllers move.
    Widgets work in display units (decibels, percent, semitones), the system
    in internal units; a MIDI controller value 0..127 spreads over the display
    range.
*/
class VornNumericalParameter : public VornParameter
{
public:
    using VornParameter::VornParameter;

    /** ANY: the divisor a slider applies to a fine (vertical) drag. */
    virtual double getFineDragFactor() const = 0;
    /** ANY: value and range in display units. */
    virtual double getDisplayValue() const = 0;
    virtual double getDisplayMinimum() const = 0;
    virtual double getDisplayMaximum() const = 0;
    /** ANY: the step of the display value. */
    virtual double getDisplayInterval() const = 0;
    /** ANY: 0..99; changes whenever the range changes, so widgets re-read it. */
    virtual int getRangeVersion() const = 0;
    /** ANY: sets the value from display units, snapped to the step and clamped. */
    virtual void setDisplayValue (double displayValue, bool quiet) = 0;

    /** ANY: the display value's position in the display range; 0 for an empty range. */
    float getNormalisedValue() const override;
};
