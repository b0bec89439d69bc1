// The framework's string building, driven by any bytes: each input is a short
// program of steps that make or grow a string from raw bytes, code points,
// UTF-16 and UTF-32 data, XML and JSON escapes, joins, repeats, paddings and
// replacements; and steps that read raw bytes and UTF-16 units back to front
// (endings, tokens, a walk back through UTF-16). After every step the string
// holds well-formed UTF-8, its length agrees with its characters, and each way
// of writing it writes exactly the bytes it holds; under the sanitizers, a
// read or write past a buffer stops the run: raw operands of the backward
// steps lie alone in heap blocks of their size.

#include "FuzzSupport.h"
#include "platform/Utf8Text.h"
#include "platform/XmlFiles.h"
#include "support/RawText.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>
#include <vector>

using namespace cornavox::fuzz;
using cornavox::test::RawBytes;

namespace
{
/** The input, read as the steps' choices and operands. */
class Steps
{
public:
    Steps (const uint8_t* data, size_t size)
        : data (data)
        , size (size)
    {
    }

    bool done() const { return position >= size; }

    uint8_t byte() { return position < size ? data[position++] : 0; }

    uint32_t word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | byte();
        return value;
    }

    /** Up to 63 bytes as they stand, which may hold a zero byte. */
    std::string bytes()
    {
        const size_t length = juce::jmin<size_t> (byte() % 64, size - juce::jmin (position, size));
        std::string taken (reinterpret_cast<const char*> (data + position), length);
        position += length;
        return taken;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

void check (const juce::String& text)
{
    const auto held = Utf8Text::bytesOf (text);
    require (Utf8Text::isValid (held.data(), held.size()), "a string holds well-formed UTF-8");
    require (text.getNumBytesAsUTF8() == held.size(), "a string's size in bytes is that of the bytes it holds");

    int characters = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        ++characters;
    require (characters == text.length(), "a string's length agrees with its characters");

    juce::MemoryOutputStream written, streamed;
    written.writeString (text);
    streamed << text;
    require (written.getDataSize() == held.size() + 1 && std::memcmp (written.getData(), held.data(), held.size()) == 0,
             "writeString writes the bytes the string holds and its null");
    require (streamed.getDataSize() == held.size() && std::memcmp (streamed.getData(), held.data(), held.size()) == 0,
             "a string streamed writes the bytes it holds");
    require (juce::String (text.toUTF16()) == text && juce::String (text.toUTF32()) == text,
             "a string comes back from UTF-16 and UTF-32 as it was");
}

juce::String fromUtf16 (const std::string& bytes)
{
    std::vector<juce::CharPointer_UTF16::CharType> units (bytes.size() / 2 + 1, 0);
    std::memcpy (units.data(), bytes.data(), bytes.size() / 2 * 2);
    return juce::String (juce::CharPointer_UTF16 (units.data()));
}

juce::String fromUtf32 (const std::string& bytes)
{
    std::vector<juce::juce_wchar> values (bytes.size() / 4 + 1, 0);
    std::memcpy (values.data(), bytes.data(), bytes.size() / 4 * 4);
    return juce::String (juce::CharPointer_UTF32 (values.data()));
}

/** The text between quotes, as an attribute, as an element's text and as a
    JSON string. The XML goes through the check Cornavox's readers make first:
    the framework's parser loops for ever on a processing instruction inside
    an element, in every copy of it. The JSON is read as one quoted string, its
    escapes being what builds text: Cornavox reads no JSON, and the
    framework's number parser overflows on long numbers. */
void parseEscapes (const std::string& bytes, juce::String& text)
{
    const auto inner = juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
    Message error;
    if (auto element = XmlFiles::parseTolerant ("<p n=\"" + inner + "\">" + inner + "</p>", error))
    {
        text += element->getStringAttribute ("n");
        text += element->getAllSubText();
    }
    const auto quoted = "\"" + inner + "\"";
    auto position = quoted.getCharPointer();
    juce::var value;
    if (juce::JSON::parseQuotedString (position, value).wasOk())
        text += value.toString();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Steps steps (data, size);
    juce::String text;
    juce::StringArray parts;

    for (int count = 0; !steps.done() && count < 64; ++count)
    {
        switch (steps.byte() % 21)
        {
        case 0:
            text += steps.bytes().c_str();
            break;
        case 1:
            text += juce::StringRef (steps.bytes().c_str());
            break;
        case 2:
            text += (juce::juce_wchar)steps.word();
            break;
        case 3:
            text += (char)steps.byte();
            break;
        case 4:
            text << juce::String::charToString ((juce::juce_wchar)steps.word());
            break;
        case 5:
            text = parts.joinIntoString (steps.bytes().c_str(), (int)(int8_t)steps.byte(), (int)(int8_t)steps.byte());
            break;
        case 6:
            text = juce::String::repeatedString (steps.bytes().c_str(), steps.byte() % 8);
            break;
        case 7:
        {
            const auto from = steps.bytes(), to = steps.bytes();
            text = text.replace (from.c_str(), to.c_str(), (steps.byte() & 1) != 0);
            break;
        }
        case 8:
        {
            const int index = steps.byte() % 8, count = steps.byte() % 8;
            text = text.replaceSection (juce::jmin (index, text.length()), count, steps.bytes().c_str());
            break;
        }
        case 9:
            text = text.paddedLeft ((juce::juce_wchar) (steps.word() | 1), steps.byte() % 16);
            break;
        case 10:
            text = text.paddedRight ((juce::juce_wchar) (steps.word() | 1), steps.byte() % 16);
            break;
        case 11:
        {
            const auto bytes = steps.bytes();
            text += juce::String::createStringFromData (bytes.data(), (int)bytes.size());
            break;
        }
        case 12:
            parseEscapes (steps.bytes(), text);
            break;
        case 13:
            text += fromUtf16 (steps.bytes());
            break;
        case 14:
            text += fromUtf32 (steps.bytes());
            break;
        case 15:
        {
            const auto bytes = steps.bytes();
            text += juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
            break;
        }
        case 16:
            parts.add (text);
            break;
        case 18:
        {
            const auto bytes = steps.bytes();
            const RawBytes ending (bytes);
            const juce::String made (ending);
            const int count = made.length();
            require (text.endsWith (ending) == (text.length() >= count && text.getLastCharacters (count) == made),
                     "a string ends with raw bytes where its last characters are the string made of them");
            require (text.endsWithIgnoreCase (ending) == text.endsWithIgnoreCase (made),
                     "an ending of raw bytes is compared, ignoring case, as the string made of them");
            break;
        }
        case 19:
        {
            const auto source = steps.bytes(), breaks = steps.bytes(), quotes = steps.bytes();
            const auto tokens = juce::StringArray::fromTokens (RawBytes (source), RawBytes (breaks), RawBytes (quotes));
            require (tokens
                         == juce::StringArray::fromTokens (juce::String (RawBytes (source)),
                                                           juce::String (RawBytes (breaks)),
                                                           juce::String (RawBytes (quotes))),
                     "raw bytes break into the tokens of the strings made of them");
            text += tokens.joinIntoString ("|");
            break;
        }
        case 20:
        {
            const auto bytes = steps.bytes();
            require (cornavox::test::RawUtf16 (bytes.data(), bytes.size() / 2).stepsBackAsForward(),
                     "UTF-16 text is stepped back over the characters it is stepped forward over");
            break;
        }
        default:
            text = text.substring (steps.byte() % 8, steps.byte() % 32).trim();
            break;
        }
        check (text);
        if (text.length() > 4096)
            text = text.getLastCharacters (64);
    }

    for (auto& part : parts)
        check (part);
    return 0;
}
