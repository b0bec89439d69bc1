#include "platform/FrameworkJson.h"

#include <limits>

namespace
{
bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

bool isExponentMark (char c)
{
    return c == 'e' || c == 'E';
}
} // namespace

// The check reads bytes where the parser reads characters. They agree on
// every byte below 0x80: the framework's UTF-8 reading never takes one into a
// character of several bytes (a malformed byte reads alone, as U+FFFD), and
// the structure of JSON is all in such bytes. A zero byte ends the parser's
// text, so the parser reads at most what is checked. The parser opens a level
// only at a '[' or '{' outside strings, leaves one only at a ']' or '}' there,
// and stops at any other place either stands; so up to where it stops, its
// depth is the one counted here.
bool FrameworkJson::withinTheParsersLimits (const std::string_view bytes) noexcept
{
    int depth = 0, digits = 0, digitLimit = maxDigits;
    char quote = 0; // the quote of the string being read; 0 outside strings
    bool escaped = false;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const char c = bytes[i];
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }

        if (isDigit (c))
        {
            // An exponent's digits follow its 'e', or the sign after it.
            if (digits++ == 0)
            {
                const bool exponent = (i >= 1 && isExponentMark (bytes[i - 1]))
                    || (i >= 2 && (bytes[i - 1] == '-' || bytes[i - 1] == '+') && isExponentMark (bytes[i - 2]));
                digitLimit = exponent ? maxExponentDigits : maxDigits;
            }
            if (digits > digitLimit)
                return false;
            continue;
        }
        digits = 0;

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '-' && (i + 1 == bytes.size() || !isDigit (bytes[i + 1])))
            return false;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if ((c == ']' || c == '}') && --depth < 0)
            return false; // the parser has stopped before: nothing it reads closes more than it opened
    }
    return true;
}

bool FrameworkJson::parse (const std::string_view bytes, juce::var& result)
{
    if (bytes.size() > static_cast<size_t> (std::numeric_limits<int>::max()) || !withinTheParsersLimits (bytes))
        return false;
    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size())), parsed).failed())
        return false;
    result = std::move (parsed);
    return true;
}
