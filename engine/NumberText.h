#pragma once

#include <juce_core/juce_core.h>

/** Numbers as the files of the program write them, whatever the locale. */
struct NumberText
{
    /** The shortest general form with at most significantDigits significant digits,
        as printf's "%.*g" gives it: 1.0 is "1", 0.9f with 20 digits is
        "0.89999997615814208984". */
    static juce::String general (double value, int significantDigits);
};
