#pragma once

#include <cstddef>
#include <string_view>

namespace juce
{
class String;
}

/** The check that text from outside is UTF-8. The framework's own check lets
    through overlong forms (a ';' or '/' spelt in two bytes) and UTF-16
    surrogates, which its text functions then read as other characters than
    the bytes that are written back.
*/
struct Utf8Text
{
    /** True when the size bytes are well-formed UTF-8: shortest forms only, no
        surrogates, nothing above U+10FFFF. A zero byte is a character like any other. */
    static bool isValid (const char* data, size_t size) noexcept;

    /** The bytes the string holds, up to its terminating null (which follows
        them): what is written for it. They are counted where they end, never
        by decoding them, so that the count is always that of the bytes read. */
    static std::string_view bytesOf (const juce::String& text) noexcept;
};
