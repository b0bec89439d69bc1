#include "platform/XmlFiles.h"

#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/Utf8Text.h"

#include "OwnMessageBuilders.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace
{
/** Walks a document as the framework's parser reads a well-formed one, and
    says why that parser cannot take it safely, or returns no message. The parser
    recurses once per element level (deep nesting overflows the stack), loops
    for ever on a processing instruction followed by text inside an element,
    runs an unknown entity on to the next ';' anywhere, and expands entities
    a document type declaration defines into elements. So the walk accepts
    only what it can follow exactly as the parser does: start tags of a name
    and quoted attributes, closing tags, text whose '&' starts a whole entity
    reference, comments and CDATA sections, and processing instructions before
    the root element only; no document type declaration. Whatever the
    parser would refuse anyway is refused here or left to it; text after the
    root element is the parser's to ignore, and so is a document that ends
    early. The parser takes any closing tag as the end of the open element;
    with matchClosingTags the walk refuses one whose name is not that
    element's. */
class StructureCheck
{
public:
    StructureCheck (const char* text, size_t size, bool matchClosingTags)
        : p (text)
        , end (text + size)
        , matchNames (matchClosingTags)
    {
    }

    Message problem()
    {
        int depth = 0;
        bool seenRoot = false;

        while (p < end && !(seenRoot && depth == 0))
        {
            if (*p == '&' && depth > 0)
            {
                if (!skipEntity())
                    return Messages::xmlStrayAmpersand();
            }
            else if (*p != '<')
                ++p;
            else if (skipToken ("<!--"))
                skipPast ("-->");
            else if (skipToken ("<![CDATA["))
                skipPast ("]]>");
            else if (skipToken ("<?"))
            {
                if (seenRoot)
                    return Messages::xmlInstructionInside();
                // The parser looks for the end only after "<?", so "<?>" does not end itself.
                skipPast ("?>");
            }
            else if (at ("<!"))
                return Messages::xmlDeclaration();
            else if (skipToken ("</"))
            {
                const auto* name = p;
                skipName();
                const std::string_view closing (name, static_cast<size_t> (p - name));
                skipWhitespace();
                if (p < end && *p != '>')
                    return Messages::xmlMalformedClosingTag();
                ++p;
                if (--depth < 0)
                    return Messages::xmlClosingWithoutElement();
                if (matchNames && closing != openNames.back())
                    return Messages::xmlClosingMismatch (toString (closing), toString (openNames.back()));
                openNames.pop_back();
            }
            else
            {
                ++p;
                skipWhitespace();
                const auto* name = p;
                if (!skipName())
                    return Messages::xmlTagWithoutName();
                const std::string_view opening (name, static_cast<size_t> (p - name));
                bool opens = false;
                if (auto why = readAttributes (opens); !why.isEmpty())
                    return why;
                seenRoot = true;
                if (opens && ++depth > XmlFiles::maximumDepth)
                    return Messages::xmlTooDeep (XmlFiles::maximumDepth);
                if (opens)
                    openNames.push_back (opening);
            }
        }
        return {};
    }

private:
    bool at (const char* token) const
    {
        const auto length = std::strlen (token);
        return static_cast<size_t> (end - p) >= length && std::memcmp (p, token, length) == 0;
    }

    bool skipToken (const char* token)
    {
        if (!at (token))
            return false;
        p += std::strlen (token);
        return true;
    }

    void skipPast (const char* token)
    {
        while (p < end && !skipToken (token))
            ++p;
    }

    void skipWhitespace()
    {
        while (p < end && juce::CharacterFunctions::isWhitespace (*p))
            ++p;
    }

    /** The parser's identifier characters. */
    static bool isNameChar (juce::juce_wchar c)
    {
        if (c < 128)
            return juce::CharacterFunctions::isLetterOrDigit (static_cast<char> (c)) || c == '_' || c == '-' || c == ':'
                || c == '.';
        return c >= 160 && (juce::CharacterFunctions::isLetterOrDigit (c));
    }

    bool skipName()
    {
        auto start = p;
        while (p < end)
        {
            juce::CharPointer_UTF8 next (p);
            if (!isNameChar (next.getAndAdvance()))
                break;
            p = next.getAddress();
        }
        return p != start;
    }

    /** "&name;", "&#digits;" or "&#xhex;", as a whole. */
    bool skipEntity()
    {
        ++p;
        if (p < end && *p == '#')
            ++p;
        if (!skipName() || p >= end || *p != ';')
            return false;
        ++p;
        return true;
    }

    /** The rest of a start tag after its name. */
    Message readAttributes (bool& opens)
    {
        for (;;)
        {
            skipWhitespace();
            if (p >= end || skipToken ("/>"))
                return {};
            if (*p == '>')
            {
                ++p;
                opens = true;
                return {};
            }
            if (!skipName())
                return Messages::xmlMalformedTag();
            skipWhitespace();
            if (p >= end || *p++ != '=')
                return Messages::xmlAttributeWithoutEquals();
            skipWhitespace();
            if (p >= end || (*p != '"' && *p != '\''))
                return Messages::xmlAttributeWithoutQuotes();

            const char quote = *p++;
            while (p < end && *p != quote)
            {
                if (*p == '&')
                {
                    if (!skipEntity())
                        return Messages::xmlStrayAmpersand();
                }
                else
                    ++p;
            }
            ++p;
        }
    }

    static juce::String toString (std::string_view name)
    {
        return juce::String::fromUTF8 (name.data(), static_cast<int> (juce::jmin<size_t> (name.size(), 100)));
    }

    const char* p;
    const char* const end;
    const bool matchNames;
    std::vector<std::string_view> openNames;
};

Message structureProblem (const char* text, size_t size, bool matchClosingTags)
{
    return StructureCheck (text, size, matchClosingTags).problem();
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

Status XmlFiles::write (const juce::File& file, const juce::XmlElement& root)
{
    return SafeFileWriter::write (file, toDocumentBytes (root));
}

Status XmlFiles::write (const FilePlace& place, const juce::XmlElement& root)
{
    return SafeFileWriter::write (place, toDocumentBytes (root));
}

std::unique_ptr<juce::XmlElement> XmlFiles::parse (const void* data, size_t numBytes, Message& error)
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
        error = Messages::documentEmpty();
        return nullptr;
    }

    if (std::memchr (text, 0, numBytes) != nullptr)
    {
        error = Messages::documentZeroByte();
        return nullptr;
    }

    if (numBytes > static_cast<size_t> (std::numeric_limits<int>::max()) || !Utf8Text::isValid (text, numBytes))
    {
        error = Messages::documentNotUtf8();
        return nullptr;
    }

    // Whatever may follow the root element ends with '>'; the parser takes a
    // document cut inside its first tag for a whole one, so look for it here.
    auto last = numBytes;
    while (last > 0 && juce::CharacterFunctions::isWhitespace (text[last - 1]))
        --last;
    if (last == 0 || text[last - 1] != '>')
    {
        error = Messages::documentCutShort();
        return nullptr;
    }

    if (auto problem = structureProblem (text, numBytes, true); !problem.isEmpty())
    {
        error = problem;
        return nullptr;
    }

    juce::XmlDocument document (juce::String::fromUTF8 (text, static_cast<int> (numBytes)));
    auto root = document.getDocumentElement();

    // Errors the parser carries on after (such as a document cut short) count too.
    if (root == nullptr || document.getLastParseError().isNotEmpty())
    {
        error = Messages::malformedXmlBecause (document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                                                         : juce::String ("no element"));
        return nullptr;
    }

    error = {};
    return root;
}

std::unique_ptr<juce::XmlElement> XmlFiles::parseTolerant (const juce::String& text, Message& error)
{
    const auto* utf8 = text.toRawUTF8();
    if (auto problem = structureProblem (utf8, std::strlen (utf8), false); !problem.isEmpty())
    {
        error = problem;
        return nullptr;
    }

    auto root = juce::parseXML (text);
    error = root == nullptr ? Messages::malformedXml() : Message();
    return root;
}

std::unique_ptr<juce::XmlElement> XmlFiles::read (const juce::File& file, Message& error, juce::int64 maximumBytes)
{
    auto fail = [&] (const Message& why) -> std::unique_ptr<juce::XmlElement>
    {
        error = Messages::fileProblem (file.getFullPathName(), why);
        return nullptr;
    };

    if (file.isDirectory())
        return fail (Messages::folderInTheWay());

    juce::MemoryBlock bytes;
    if (auto loaded = RegularFile::read (file, maximumBytes, bytes); loaded.failed())
        return fail (loaded.getMessage());

    Message why;
    auto root = parse (bytes.getData(), bytes.getSize(), why);
    if (root == nullptr)
        return fail (why);

    error = {};
    return root;
}

std::optional<int> XmlFiles::readIntAttribute (const juce::XmlElement& element, juce::StringRef name, int defaultValue)
{
    if (!element.hasAttribute (name))
        return defaultValue;
    return parseInt (element.getStringAttribute (name));
}

std::optional<int> XmlFiles::parseInt (juce::StringRef number)
{
    auto text = number.text.findEndOfWhitespace();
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

const juce::XmlElement* XmlFiles::findChildIgnoringCase (const juce::XmlElement& parent, juce::StringRef tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

std::optional<double> XmlFiles::readNumberAttribute (const juce::XmlElement& element, juce::StringRef name,
                                                     double defaultValue)
{
    if (!element.hasAttribute (name))
        return defaultValue;
    return parseNumber (element.getStringAttribute (name));
}

std::optional<double> XmlFiles::parseNumber (const juce::String& number)
{
    const auto text = number.trim().toStdString();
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
