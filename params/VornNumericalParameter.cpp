/*
 * Maps the display value linearly onto its range; 63 in -1..127 gives 0.5.
 */
#include "params/VornNumericalParameter.h"

float VornNumericalParameter::getNormalisedValue() const
{
    auto minimum = getDisplayMinimum();
    auto span = getDisplayMaximum() - minimum;
    // The negated test also catches NaN.
    if (!(span != 0.0) || !std::isfinite (span))
        return 0.0f;
    return static_cast<float> ((getDisplayValue() - minimum) / span);
}
