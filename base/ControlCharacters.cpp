/*
 * Escapes control characters by working on the UTF-8 bytes of the text. Each C0 byte, DEL, and
 * each two-byte sequence for U+0080 to U+009F is replaced by escape's four-character \xNN form.
 */
#include "base/ControlCharacters.h"

#include <climits>

juce::String ControlCharacters::escaped (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    std::string out;
    appendEscaped (out, bytes, size);
    // An escape always lengthens the output (one byte becomes four, or two become four), so an
    // unchanged size means nothing was escaped.
    if (out.size() == size)
        return text; // nothing to escape: the text itself, shared
    // fromUTF8 takes an int size, hence the clamp to INT_MAX.
    return juce::String::fromUTF8 (out.data(), static_cast<int> (juce::jmin<size_t> (out.size(), INT_MAX)));
}

void ControlCharacters::appendEscaped (std::string& out, const char* bytes, size_t size)
{
    out.reserve (out.size() + size);
    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = static_cast<unsigned char> (bytes[i]);
        if (byte < 0x20 || byte == 0x7f)
        {
            out += escape (byte);
        }
        else if (byte == 0xc2 && i + 1 < size && static_cast<unsigned char> (bytes[i + 1]) >= 0x80
                 && static_cast<unsigned char> (bytes[i + 1]) <= 0x9f)
        {
            // U+0080 to U+009F: C2 and a continuation byte of that range.
            out += escape (static_cast<unsigned char> (bytes[++i]));
        }
        else
        {
            out += bytes[i];
        }
    }
}

std::string ControlCharacters::escape (unsigned int value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    return { '\\', 'x', hex[(value >> 4) & 0xf], hex[value & 0xf] };
}
