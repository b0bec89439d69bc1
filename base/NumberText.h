#pragma once

#include <juce_core/juce_core.h>

/** Numbers as the files of the program write them, whatever the locale. */
struct NumberText
{
    /** The shortest general form with at most significantDigits significant digits,
        as printf's "%.*g" gives it: 1.0 is "1", 0.9f with 20 digits is
        "0.89999997615814208984". */
    static juce::String general (double value, int significantDigits);

    /** A double read from a file as the float it is kept in: beyond the range of
        float it becomes an infinity of its sign (which the readers refuse), not
        an undefined conversion; NaN stays NaN. */
    static float toFloat (double value) noexcept;
};
