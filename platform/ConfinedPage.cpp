#include "platform/ConfinedPage.h"

#include "platform/LibraryScan.h"

#include <string>
#include <vector>

const char* const ConfinedPage::contentSecurityPolicy
    = "default-src 'none'; style-src 'unsafe-inline'; img-src data:; form-action 'none'; base-uri 'none'";

namespace
{
const std::string byteOrderMark ("\xef\xbb\xbf");

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower (char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
}

bool startsWithIgnoringCase (const std::string& text, size_t at, const char* prefix)
{
    for (; *prefix != 0; ++prefix, ++at)
        if (at >= text.size() || lower (text[at]) != *prefix)
            return false;
    return true;
}

//==============================================================================
void appendUtf8 (std::string& out, juce::uint32 c)
{
    if (c < 0x80)
        out += static_cast<char> (c);
    else if (c < 0x800)
        out += { static_cast<char> (0xc0 | (c >> 6)), static_cast<char> (0x80 | (c & 0x3f)) };
    else if (c < 0x10000)
        out += { static_cast<char> (0xe0 | (c >> 12)), static_cast<char> (0x80 | ((c >> 6) & 0x3f)),
                 static_cast<char> (0x80 | (c & 0x3f)) };
    else
        out += { static_cast<char> (0xf0 | (c >> 18)), static_cast<char> (0x80 | ((c >> 12) & 0x3f)),
                 static_cast<char> (0x80 | ((c >> 6) & 0x3f)), static_cast<char> (0x80 | (c & 0x3f)) };
}

/** Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF). */
bool isUtf8 (const unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const auto b = bytes[i];
        int more = 0;
        juce::uint32 lowest = 0, c = 0;
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        if (b >= 0xc2 && b <= 0xdf)
            more = 1, lowest = 0x80, c = b & 0x1fu;
        else if (b >= 0xe0 && b <= 0xef)
            more = 2, lowest = 0x800, c = b & 0x0fu;
        else if (b >= 0xf0 && b <= 0xf4)
            more = 3, lowest = 0x10000, c = b & 0x07u;
        else
            return false;
        if (size - i <= static_cast<size_t> (more))
            return false;
        for (int k = 1; k <= more; ++k)
        {
            if ((bytes[i + static_cast<size_t> (k)] & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (bytes[i + static_cast<size_t> (k)] & 0x3fu);
        }
        if (c < lowest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
        i += static_cast<size_t> (more) + 1;
    }
    return true;
}

/** The text of bytes as UTF-8, without a byte-order mark: UTF-8 as it is,
    UTF-16 when it starts with that byte-order mark, else Windows-1252. */
std::string asUtf8 (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        bytes += 3, size -= 3;

    std::string text;
    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
    {
        const bool little = bytes[0] == 0xff;
        auto unit = [&] (size_t i)
        { return static_cast<juce::uint32> (little ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1]); };
        for (size_t i = 2; i + 1 < size; i += 2)
        {
            auto c = unit (i);
            if (c >= 0xd800 && c <= 0xdbff && i + 3 < size && unit (i + 2) >= 0xdc00 && unit (i + 2) <= 0xdfff)
            {
                c = 0x10000 + ((c - 0xd800) << 10) + (unit (i + 2) - 0xdc00);
                i += 2;
            }
            else if (c >= 0xd800 && c <= 0xdfff)
            {
                c = 0xfffd;
            }
            appendUtf8 (text, c);
        }
        return text;
    }

    if (isUtf8 (bytes, size))
        return std::string (reinterpret_cast<const char*> (bytes), size);

    static const juce::uint16 windows1252[32]
        = { 0x20ac, 0x81,   0x201a, 0x192,  0x201e, 0x2026, 0x2020, 0x2021, 0x2c6,  0x2030, 0x160,
            0x2039, 0x152,  0x8d,   0x17d,  0x8f,   0x90,   0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
            0x2013, 0x2014, 0x2dc,  0x2122, 0x161,  0x203a, 0x153,  0x9d,   0x17e,  0x178 };
    for (size_t i = 0; i < size; ++i)
        appendUtf8 (text, bytes[i] >= 0x80 && bytes[i] < 0xa0 ? windows1252[bytes[i] - 0x80] : bytes[i]);
    return text;
}

//==============================================================================
/** A start or end tag as the browser's tokenizer reads one from its '<',
    which it does the same way in whatever state it met the '<'. */
struct Tag
{
    struct Attribute
    {
        std::string name; // in lower case
        size_t nameStart = 0, nameEnd = 0, valueStart = 0, valueEnd = 0; // no value: an empty one
    };

    std::string name; // in lower case
    size_t nameStart = 0, nameEnd = 0;
    std::vector<Attribute> attributes;
    bool selfClosing = false;
    bool complete = false; // ended by its '>', not by the end of the text (then the tokenizer drops it)
    size_t end = 0; // one past its '>'

    /** The first attribute of that name (the tokenizer drops later ones), or nullptr. */
    const Attribute* find (const char* attributeName) const
    {
        for (auto& a : attributes)
            if (a.name == attributeName)
                return &a;
        return nullptr;
    }
};

Tag readTag (const std::string& in, size_t at)
{
    enum State
    {
        tagName,
        beforeName,
        name,
        afterName,
        beforeValue,
        quotedValue,
        unquotedValue,
        afterQuotedValue,
        selfClosing
    };

    Tag tag;
    size_t i = at + 1;
    if (in[i] == '/')
        ++i;
    tag.nameStart = i;
    State state = tagName;
    char quote = 0;
    const auto n = in.size();

    auto newAttribute = [&tag] (size_t start)
    {
        tag.attributes.emplace_back();
        tag.attributes.back().nameStart = start;
    };
    auto endName = [&tag] (size_t i) { tag.attributes.back().nameEnd = i; };

    for (; i < n; ++i)
    {
        const char c = in[i];
        switch (state)
        {
        case tagName:
            if (isSpace (c) || c == '/' || c == '>')
            {
                tag.nameEnd = i;
                state = isSpace (c) ? beforeName : c == '/' ? selfClosing : tagName;
                if (c == '>')
                    goto complete;
                break;
            }
            tag.name += lower (c);
            break;

        case beforeName:
            if (isSpace (c))
                break;
            if (c == '/' || c == '>')
            {
                state = afterName;
                --i;
                break;
            }
            newAttribute (i);
            tag.attributes.back().name += lower (c); // a '=' here starts the name
            state = name;
            break;

        case name:
            if (isSpace (c) || c == '/' || c == '>')
            {
                endName (i);
                state = afterName;
                --i;
                break;
            }
            if (c == '=')
            {
                endName (i);
                state = beforeValue;
                break;
            }
            tag.attributes.back().name += lower (c);
            break;

        case afterName:
            if (isSpace (c))
                break;
            if (c == '/')
                state = selfClosing;
            else if (c == '=')
                state = beforeValue;
            else if (c == '>')
                goto complete;
            else
            {
                newAttribute (i);
                state = name;
                --i;
            }
            break;

        case beforeValue:
            if (isSpace (c))
                break;
            if (c == '>')
            {
                tag.attributes.back().valueStart = tag.attributes.back().valueEnd = i;
                goto complete;
            }
            tag.attributes.back().valueStart = c == '"' || c == '\'' ? i + 1 : i;
            quote = c == '"' || c == '\'' ? c : 0;
            state = quote != 0 ? quotedValue : unquotedValue;
            if (quote == 0)
                --i;
            break;

        case quotedValue:
            if (c == quote)
            {
                tag.attributes.back().valueEnd = i;
                state = afterQuotedValue;
            }
            break;

        case unquotedValue:
            if (isSpace (c) || c == '>')
            {
                tag.attributes.back().valueEnd = i;
                state = beforeName;
                if (c == '>')
                    goto complete;
            }
            break;

        case afterQuotedValue:
            state = beforeName;
            if (c == '/')
                state = selfClosing;
            else if (c == '>')
                goto complete;
            else if (!isSpace (c))
                --i;
            break;

        case selfClosing:
            if (c == '>')
            {
                tag.selfClosing = true;
                goto complete;
            }
            state = beforeName;
            --i;
            break;
        }
    }
    tag.end = n;
    return tag;

complete:
    if (state == tagName)
        tag.nameEnd = i;
    tag.complete = true;
    tag.end = i + 1;
    return tag;
}

/** Where the comment, document type or other declaration whose '<' is at
    `at` ends (one past its '>', or the end of the text). Outside the SVG and
    MathML elements a CDATA section is such a declaration too. */
size_t declarationEnd (const std::string& in, size_t at)
{
    if (in.compare (at, 4, "<!--") == 0)
    {
        const auto from = at + 4;
        if (in.compare (from, 1, ">") == 0)
            return from + 1;
        if (in.compare (from, 2, "->") == 0)
            return from + 2;
        const auto dashes = in.find ("--", from);
        for (auto i = dashes; i != std::string::npos; i = in.find ("--", i + 1))
        {
            if (in.compare (i + 2, 1, ">") == 0)
                return i + 3;
            if (in.compare (i + 2, 2, "!>") == 0)
                return i + 4;
        }
        return in.size();
    }
    const auto close = in.find ('>', at + 2);
    return close == std::string::npos ? in.size() : close + 1;
}

/** The elements that fetch or load what the policy may not govern, and the
    list of choices a select element opens. Its options go too: outside a
    select the browser shows none of what they hold, the rest of the page
    included, which an option left open takes in. */
bool isLeftOut (const std::string& element)
{
    for (auto* name : { "base", "frame", "iframe", "object", "embed", "applet", "select", "option", "optgroup" })
        if (element == name)
            return true;
    return false;
}

/** What leads elsewhere, and the lists of suggestions a field opens (its
    datalist, a search field's recent searches). */
bool isLeftOutAttribute (const std::string& attribute)
{
    for (auto* name : { "ping", "srcdoc", "charset", "http-equiv", "manifest", "list", "results" })
        if (attribute == name)
            return true;
    return false;
}

/** A path relative to the page's folder that names a style sheet plainly:
    folder and file names of letters, digits, '.', '_' and '-' (no "." or ".."),
    ending in ".css". */
bool isPlainStylesheetPath (const std::string& path)
{
    if (path.empty() || path.size() > 255 || path.front() == '/' || path.back() == '/')
        return false;
    for (char c : path)
        if (!isLetter (c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-' && c != '/')
            return false;
    const auto segments = juce::StringArray::fromTokens (juce::String (path), "/", "");
    for (auto& segment : segments)
        if (segment.isEmpty() || segment == "." || segment == "..")
            return false;
    return path.size() > 4 && startsWithIgnoringCase (path, path.size() - 4, ".css");
}

/** A media query of plain characters, kept on the style element. */
bool isPlainMedia (const std::string& media)
{
    if (media.size() > 200)
        return false;
    for (char c : media)
        if (!isLetter (c) && !(c >= '0' && c <= '9') && std::string (" ,():.-").find (c) == std::string::npos)
            return false;
    return true;
}

/** Writes the confined document of one page. */
class Writer
{
public:
    Writer (const std::string& text, const ConfinedPage::StylesheetReader& reader)
        : in (text)
        , readStylesheet (reader)
    {
    }

    std::string write()
    {
        // White space, comments and the document type stay before the policy:
        // a document type anywhere later is ignored, and the page would change
        // its mode. The policy then comes before anything it governs.
        size_t prefix = 0;
        for (size_t i = 0;;)
        {
            while (i < in.size() && isSpace (in[i]))
                ++i;
            if (in.compare (i, 4, "<!--") == 0)
            {
                i = declarationEnd (in, i);
                continue;
            }
            // One cut off by the end of the text would take in the policy.
            if (startsWithIgnoringCase (in, i, "<!doctype"))
                if (const auto end = declarationEnd (in, i); in[end - 1] == '>')
                    prefix = end;
            break;
        }

        out = byteOrderMark;
        copy (0, prefix);
        out += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
        out += ConfinedPage::contentSecurityPolicy;
        out += "\">";
        copy (prefix, in.size());
        return std::move (out);
    }

private:
    /** Copies in[from, to), every tag and declaration met judged. */
    void copy (size_t from, size_t to)
    {
        for (auto i = from; i < to;)
        {
            const auto open = in.find ('<', i);
            if (open == std::string::npos || open >= to)
            {
                out.append (in, i, to - i);
                return;
            }
            out.append (in, i, open - i);
            const char next = open + 1 < in.size() ? in[open + 1] : 0;
            const char after = open + 2 < in.size() ? in[open + 2] : 0;
            if (isLetter (next) || (next == '/' && isLetter (after)))
            {
                const auto tag = readTag (in, open);
                const auto written = out.size();
                if (next != '/')
                    writeStartTag (tag, open);
                else if (tag.complete)
                    appendEscaped (open, tag.end);
                // A '<' written as text just before a tag left out must not
                // open a tag with what follows it.
                if (out.size() == written && !out.empty() && out.back() == '<')
                    out.replace (out.size() - 1, 1, "&lt;");
                i = tag.end;
            }
            else if (next == '!' || next == '?' || (next == '/' && after != 0))
            {
                i = declarationEnd (in, open);
                appendEscaped (open, i);
            }
            else
            {
                // Opens nothing, now or after "</" at the end.
                out += '<';
                i = open + 1;
            }
        }
    }

    /** Copies in[from, to) with every '<' after the first written "&lt;"
        (in an attribute value it reads the same; in a comment nobody reads it). */
    void appendEscaped (size_t from, size_t to)
    {
        out += in[from];
        for (auto i = from + 1; i < to; ++i)
            if (in[i] == '<')
                out += "&lt;";
            else
                out += in[i];
    }

    /** An input element the browser gives a picker or chooser of its own:
        its type read as the browser reads it (the first type attribute, in
        any case), and one written with a character reference taken for one. */
    bool opensAPicker (const Tag& tag) const
    {
        const auto* type = tag.name == "input" ? tag.find ("type") : nullptr;
        if (type == nullptr)
            return false;
        std::string value;
        for (char c : valueOf (*type))
            value += lower (c);
        for (auto* picker : { "color", "date", "datetime", "datetime-local", "month", "week", "time", "file" })
            if (value == picker)
                return true;
        return value.find ('&') != std::string::npos;
    }

    void writeStartTag (const Tag& tag, size_t open)
    {
        // A tag cut off by the end of the text is dropped by the browser too.
        if (!tag.complete || isLeftOut (tag.name) || opensAPicker (tag))
            return;
        if (tag.name == "link")
        {
            writeStylesheet (tag);
            return;
        }

        bool plain = in.find ('<', open + 1) >= tag.end;
        for (auto& a : tag.attributes)
            plain = plain && !isLeftOutAttribute (a.name);
        if (plain)
        {
            out.append (in, open, tag.end - open);
            return;
        }

        // Written again without what is left out, every attribute given a
        // quoted value: after one without, a next name starting with '='
        // would be read as its value.
        out += '<';
        appendText (tag.nameStart, tag.nameEnd, false);
        for (auto& a : tag.attributes)
        {
            if (isLeftOutAttribute (a.name))
                continue;
            out += ' ';
            appendText (a.nameStart, a.nameEnd, false);
            out += "=\"";
            appendText (a.valueStart, a.valueEnd, true);
            out += '"';
        }
        out += tag.selfClosing ? " />" : ">";
    }

    void appendText (size_t from, size_t to, bool inValue)
    {
        for (auto i = from; i < to; ++i)
            if (in[i] == '<')
                out += "&lt;";
            else if (in[i] == '"' && inValue)
                out += "&quot;";
            else
                out += in[i];
    }

    std::string valueOf (const Tag::Attribute& a) const { return in.substr (a.valueStart, a.valueEnd - a.valueStart); }

    /** A link to a style sheet of the page's folder becomes a style element
        holding it; any other link is left out. */
    void writeStylesheet (const Tag& tag)
    {
        const auto* rel = tag.find ("rel");
        const auto* href = tag.find ("href");
        const auto* media = tag.find ("media");
        if (rel == nullptr || href == nullptr || tag.find ("disabled") != nullptr || readStylesheet == nullptr)
            return;
        const auto kinds = juce::StringArray::fromTokens (juce::String (valueOf (*rel)).toLowerCase(), " \t\n\r\f", "");
        if (!kinds.contains ("stylesheet") || kinds.contains ("alternate") || !isPlainStylesheetPath (valueOf (*href))
            || (media != nullptr && !isPlainMedia (valueOf (*media))))
            return;

        juce::MemoryBlock bytes;
        if (!readStylesheet (juce::String (valueOf (*href)), bytes)
            || static_cast<juce::int64> (bytes.getSize()) > stylesheetBytesLeft)
            return;
        stylesheetBytesLeft -= static_cast<juce::int64> (bytes.getSize());

        out += "<style";
        if (media != nullptr)
            out += " media=\"" + valueOf (*media) + "\"";
        out += '>';
        // Nothing in it may open a tag, "</style" included; in a style sheet
        // "\3c " is the same '<'.
        const auto css = asUtf8 (bytes.getData(), bytes.getSize());
        for (size_t i = 0; i < css.size(); ++i)
        {
            const char next = i + 1 < css.size() ? css[i + 1] : 0;
            if (css[i] == '<' && (isLetter (next) || next == '/' || next == '!' || next == '?'))
                out += "\\3c ";
            else
                out += css[i];
        }
        out += "</style>";
    }

    const std::string& in;
    const ConfinedPage::StylesheetReader& readStylesheet;
    juce::int64 stylesheetBytesLeft = ConfinedPage::maximumBytes;
    std::string out;
};
} // namespace

juce::MemoryBlock ConfinedPage::confine (const void* html, size_t size, const StylesheetReader& readStylesheet)
{
    const auto text = asUtf8 (html, size);
    const auto document = Writer (text, readStylesheet).write();
    return juce::MemoryBlock (document.data(), document.size());
}

Status ConfinedPage::read (const juce::File& page, const juce::File& library, juce::MemoryBlock& document)
{
    document.reset();
    juce::MemoryBlock html;
    const auto read = LibraryScan::readFile (page, library, maximumBytes, html);
    if (read.failed())
        return read;

    const auto folder = page.getParentDirectory();
    document
        = confine (html.getData(), html.getSize(),
                   [&] (const juce::String& path, juce::MemoryBlock& css)
                   { return LibraryScan::readFile (folder.getChildFile (path), library, maximumBytes, css).wasOk(); });
    return Status::ok();
}
