/*
 * Uses std::to_chars, which ignores the locale; the text is not terminated, so its length comes
 * from result.ptr.
 */
#include "engine/NumberText.h"

#include <charconv>

juce::String NumberText::general (double value, int significantDigits)
{
    char text[64];
    auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, significantDigits);
    return juce::String (text, static_cast<size_t> (result.ptr - text));
}
