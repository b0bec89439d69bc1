#include "platform/Utf8Text.h"

#include <juce_core/juce_core.h>

std::string_view Utf8Text::bytesOf (const juce::String& text) noexcept
{
    return text.toRawUTF8();
}

bool Utf8Text::isValid (const char* data, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte gives the length and the smallest value that length may hold.
        int extra = 0;
        unsigned int value = 0, smallest = 0;
        if ((lead & 0xe0) == 0xc0)
            extra = 1, value = lead & 0x1fu, smallest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, value = lead & 0x0fu, smallest = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, value = lead & 0x07u, smallest = 0x10000;
        else
            return false;

        if (size - i <= static_cast<size_t> (extra))
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = bytes[i + static_cast<size_t> (k)];
            if ((next & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3fu);
        }

        if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += static_cast<size_t> (extra) + 1;
    }
    return true;
}
