#include "platform/XmlFiles.h"

#include "platform/SafeFileWriter.h"

#include <charconv>
#include <cmath>

namespace
{
/** Why the framework's parser cannot take the text safely, or empty. Follows
    its reading closely enough to count the depth it would recurse to:
    comments, CDATA sections, declarations and quoted attribute values are
    stepped over; a count can only come out higher than the parser's. */
juce::String structureProblem (const char* text, size_t size)
{
    size_t i = 0;
    auto at = [&] (const char* token)
    {
        const auto length = std::strlen (token);
        return i + length <= size && std::memcmp (text + i, token, length) == 0;
    };
    auto skipPast = [&] (const char* token)
    {
        const auto length = std::strlen (token);
        while (i < size && !at (token))
            ++i;
        i = juce::jmin (size, i + length);
    };

    int depth = 0;
    while (i < size)
    {
        if (text[i] != '<')
        {
            ++i;
        }
        else if (at ("<!--"))
        {
            i += 4;
            skipPast ("-->");
        }
        else if (at ("<![CDATA["))
        {
            i += 9;
            skipPast ("]]>");
        }
        else if (at ("<?"))
        {
            // The parser skips it, then takes the text after it for an element
            // again and again.
            if (depth > 0)
                return "a processing instruction inside an element";
            i += 2;
            skipPast ("?>");
        }
        else if (at ("<!") || at ("</"))
        {
            if (text[i + 1] == '/' && depth > 0)
                --depth;
            skipPast (">");
        }
        else
        {
            ++i;
            char quote = 0, previous = 0;
            for (; i < size; ++i)
            {
                const char c = text[i];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
                previous = c;
            }
            ++i;
            if (previous != '/' && ++depth > XmlFiles::maximumDepth)
                return "elements are nested more than " + juce::String (XmlFiles::maximumDepth) + " deep";
        }
    }
    return {};
}
} // namespace

juce::MemoryBlock XmlFiles::toDocumentBytes (const juce::XmlElement& root)
{
    juce::MemoryOutputStream out;
    juce::XmlElement::TextFormat format; // declaration with UTF-8, CR LF, wrapped attributes
    root.writeTo (out, format);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::Result XmlFiles::write (const juce::File& file, const juce::XmlElement& root)
{
    return SafeFileWriter::write (file, toDocumentBytes (root));
}

std::unique_ptr<juce::XmlElement> XmlFiles::parse (const void* data, size_t numBytes, juce::String& error)
{
    auto* text = static_cast<const char*> (data);
    while (numBytes > 0 && text[numBytes - 1] == 0)
        --numBytes;

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }

    if (numBytes == 0)
    {
        error = "the document is empty";
        return nullptr;
    }

    if (std::memchr (text, 0, numBytes) != nullptr)
    {
        error = "the document holds a zero byte";
        return nullptr;
    }

    if (numBytes > static_cast<size_t> (std::numeric_limits<int>::max())
        || !juce::CharPointer_UTF8::isValidString (text, static_cast<int> (numBytes)))
    {
        error = "the document is not UTF-8 text";
        return nullptr;
    }

    // Whatever may follow the root element ends with '>'; the parser takes a
    // document cut inside its first tag for a whole one, so look for it here.
    auto last = numBytes;
    while (last > 0 && juce::CharacterFunctions::isWhitespace (text[last - 1]))
        --last;
    if (last == 0 || text[last - 1] != '>')
    {
        error = "the document is cut short";
        return nullptr;
    }

    if (auto problem = structureProblem (text, numBytes); problem.isNotEmpty())
    {
        error = problem;
        return nullptr;
    }

    juce::XmlDocument document (juce::String::fromUTF8 (text, static_cast<int> (numBytes)));
    auto root = document.getDocumentElement();

    // Errors the parser carries on after (such as a document cut short) count too.
    if (root == nullptr || document.getLastParseError().isNotEmpty())
    {
        error = "malformed XML: "
            + (document.getLastParseError().isNotEmpty() ? document.getLastParseError() : juce::String ("no element"));
        return nullptr;
    }

    error.clear();
    return root;
}

std::unique_ptr<juce::XmlElement> XmlFiles::parseTolerant (const juce::String& text, juce::String& error)
{
    const auto* utf8 = text.toRawUTF8();
    if (auto problem = structureProblem (utf8, std::strlen (utf8)); problem.isNotEmpty())
    {
        error = problem;
        return nullptr;
    }

    auto root = juce::parseXML (text);
    error = root == nullptr ? juce::String ("malformed XML") : juce::String();
    return root;
}

std::unique_ptr<juce::XmlElement> XmlFiles::read (const juce::File& file, juce::String& error, juce::int64 maximumBytes)
{
    auto fail = [&] (const juce::String& why) -> std::unique_ptr<juce::XmlElement>
    {
        error = file.getFullPathName() + ": " + why;
        return nullptr;
    };

    if (file.isDirectory())
        return fail ("a folder is in the way");
    if (!file.existsAsFile())
        return fail ("no such file");
    if (file.getSize() > maximumBytes)
        return fail ("larger than " + juce::String (maximumBytes) + " bytes");

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return fail (in.getStatus().getErrorMessage());

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, maximumBytes + 1);
    if (static_cast<juce::int64> (bytes.getSize()) > maximumBytes)
        return fail ("larger than " + juce::String (maximumBytes) + " bytes");

    juce::String why;
    auto root = parse (bytes.getData(), bytes.getSize(), why);
    if (root == nullptr)
        return fail (why);

    error.clear();
    return root;
}

std::optional<int> XmlFiles::readIntAttribute (const juce::XmlElement& element, juce::StringRef name, int defaultValue)
{
    if (!element.hasAttribute (name))
        return defaultValue;

    auto text = element.getStringAttribute (name).getCharPointer().findEndOfWhitespace();
    bool negative = *text == '-';
    if (negative || *text == '+')
        ++text;

    juce::int64 magnitude = 0;
    for (auto c = *text; c >= '0' && c <= '9'; c = *++text)
    {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > static_cast<juce::int64> (std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }

    auto value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int> (value);
}

std::optional<double> XmlFiles::readNumberAttribute (const juce::XmlElement& element, juce::StringRef name,
                                                     double defaultValue)
{
    if (!element.hasAttribute (name))
        return defaultValue;

    const auto text = element.getStringAttribute (name).trim().toStdString();
    double value = 0.0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars (text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<bool> XmlFiles::readFlagAttribute (const juce::XmlElement& element, juce::StringRef name,
                                                 bool defaultValue)
{
    if (!element.hasAttribute (name))
        return defaultValue;

    const auto text = element.getStringAttribute (name).trim();
    for (auto* yes : { "1", "true", "yes" })
        if (text.equalsIgnoreCase (yes))
            return true;
    for (auto* no : { "0", "false", "no" })
        if (text.equalsIgnoreCase (no))
            return false;
    return std::nullopt;
}
