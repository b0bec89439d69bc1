#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

/** The door through which JSON from outside reaches the framework's parser
    (juce::JSON::parse), which is safe only within limits: it recurses once
    for each level of nesting (a message nested a few tens of thousands deep
    overflows the message thread's stack), and it reads a number into 64 bits
    (an integer part of more than 18 digits) and a number's exponent into 32
    (more than 9 digits) without a check, as it reads the first character
    after a '-' as a digit whatever it is.
*/
namespace FrameworkJson
{
/** Deepest nesting taken; the framework's page messages are two deep. */
constexpr int maxDepth = 32;
/** Most digits in a row taken, outside strings: more overflow the parser's 64 bits. */
constexpr int maxDigits = 18;
/** Most digits of an exponent taken: more overflow the parser's 32 bits. */
constexpr int maxExponentDigits = 9;

/** Whether the parser reads bytes within the limits above. The bytes are
    read as the parser reads them: a string opens with either quote, '"' or
    '\'', and ends at the same quote, a backslash taking the character after
    it into the string (a \u escape's four hex digits never hold a quote or a
    backslash, or the parser stops there). What the check and the parser
    could read differently is refused: a '-' not followed at once by a digit
    (the parser would take whatever comes, blank or not, as the first digit). */
bool withinTheParsersLimits (std::string_view bytes) noexcept;

/** Parses bytes with the framework's parser once they are within its limits:
    false, and result untouched, when they are not or do not parse. */
bool parse (std::string_view bytes, juce::var& result);
} // namespace FrameworkJson
