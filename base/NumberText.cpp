/*
 * Writes doubles as text with std::to_chars, which ignores the locale, and narrows doubles to
 * float so that out-of-range values become a signed infinity.
 */
#include "base/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

juce::String NumberText::general (double value, int significantDigits)
{
    char text[64];
    auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, significantDigits);
    // std::to_chars writes no terminating zero, so the length is taken from the end pointer it
    // returns.
    return juce::String (text, static_cast<size_t> (result.ptr - text));
}

float NumberText::toFloat (double value) noexcept
{
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    if (std::abs (value) > largest)
        return value > 0.0 ? infinity : -infinity;
    return static_cast<float> (value);
}
