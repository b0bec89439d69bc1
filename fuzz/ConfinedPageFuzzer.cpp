// The what's-new page as the browser is given it, from any page and any style
// sheet (input: PAGE--CSS--SHEET): the document starts with the byte-order
// mark and the policy, before any element; it is UTF-8; only plainly named
// style sheets of the page's folder are asked for; and no '<' anywhere in it,
// read as a browser reads a tag from there whatever state its parser is in,
// opens an element or an attribute that loads or leads elsewhere.

#include "FuzzSupport.h"
#include "platform/ConfinedPage.h"

#include <string>
#include <vector>

using namespace cornavox::fuzz;

namespace
{
bool space (char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool asciiLetter (char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

std::string lowered (std::string s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c + 32);
    return s;
}

/** The name and attribute names of the tag a browser's tokenizer reads from
    the '<' at at, as the tokenizer's states have it; complete is false when
    the text ends first. Written apart from the code it checks. */
struct TagNames
{
    std::string name;
    std::vector<std::string> attributes;
    bool complete = false;
};

TagNames tagAt (const std::string& d, size_t at)
{
    TagNames tag;
    size_t i = at + 1;
    while (i < d.size() && !space (d[i]) && d[i] != '/' && d[i] != '>')
        tag.name += d[i++];
    tag.name = lowered (tag.name);
    while (i < d.size())
    {
        // before the attribute name; a '/' not before '>' is passed over the same way
        if (space (d[i]) || (d[i] == '/' && (i + 1 >= d.size() || d[i + 1] != '>')))
        {
            ++i;
            continue;
        }
        if (d[i] == '/')
            ++i;
        if (d[i] == '>')
        {
            tag.complete = true;
            return tag;
        }
        std::string attribute (1, d[i++]);
        while (i < d.size() && !space (d[i]) && d[i] != '/' && d[i] != '>' && d[i] != '=')
            attribute += d[i++];
        tag.attributes.push_back (lowered (attribute));
        while (i < d.size() && space (d[i]))
            ++i;
        if (i >= d.size() || d[i] != '=')
            continue;
        ++i;
        while (i < d.size() && space (d[i]))
            ++i;
        if (i < d.size() && (d[i] == '"' || d[i] == '\''))
        {
            const auto close = d.find (d[i], i + 1);
            if (close == std::string::npos)
                return tag;
            i = close + 1;
        }
        else
        {
            while (i < d.size() && !space (d[i]) && d[i] != '>')
                ++i;
        }
    }
    return tag;
}

bool validUtf8 (const std::string& s)
{
    static const uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    for (size_t i = 0; i < s.size();)
    {
        const auto b = static_cast<unsigned char> (s[i]);
        const size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > s.size())
            return false;
        uint32_t c = length == 1 ? b : b & (0x7fu >> length);
        for (size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char> (s[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            c = c << 6 | (next & 0x3fu);
        }
        if (c < smallest[length] || c > 0x10ffff || (c >= 0xd800 && c < 0xe000))
            return false;
        i += length;
    }
    return true;
}

/** Where the comments and white space before a document's first other part end. */
size_t afterCommentsAndDocumentType (const std::string& d, size_t i)
{
    for (;;)
    {
        while (i < d.size() && space (d[i]))
            ++i;
        if (d.compare (i, 4, "<!--") == 0)
        {
            size_t end = i + 4;
            if (d.compare (end, 1, ">") == 0)
                i = end + 1;
            else if (d.compare (end, 2, "->") == 0)
                i = end + 2;
            else
            {
                const auto a = d.find ("-->", end), b = d.find ("--!>", end);
                require (a != std::string::npos || b != std::string::npos, "a comment before the policy ends");
                i = std::min (a == std::string::npos ? b + 4 : a + 3, b == std::string::npos ? a + 3 : b + 4);
            }
            continue;
        }
        if (lowered (d.substr (i, 9)) == "<!doctype")
        {
            const auto close = d.find ('>', i);
            require (close != std::string::npos, "the document type before the policy ends");
            i = close + 1;
            continue;
        }
        return i;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto parts = split (data, size, "--CSS--");
    const auto& sheet = parts.second;
    const auto bytes = ConfinedPage::confine (
        parts.first.getData(), parts.first.getSize(),
        [&] (const juce::String& path, juce::MemoryBlock& css)
        {
            const auto segments = juce::StringArray::fromTokens (path, "/", "");
            require (path.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-/")
                         && path.endsWithIgnoreCase (".css") && !segments.contains ("") && !segments.contains (".")
                         && !segments.contains (".."),
                     "only plain paths of the page's folder are asked for");
            if (!sheet.isEmpty()) // copying an empty block passes null to memcpy
                css = sheet;
            return true;
        });

    const std::string d (static_cast<const char*> (bytes.getData()), bytes.getSize());
    require (d.compare (0, 3, "\xef\xbb\xbf") == 0, "the document starts with the byte-order mark");
    require (validUtf8 (d), "the document is UTF-8");

    const std::string policy = std::string ("<meta http-equiv=\"Content-Security-Policy\" content=\"")
        + ConfinedPage::contentSecurityPolicy + "\">";
    const auto policyAt = afterCommentsAndDocumentType (d, 3);
    require (d.compare (policyAt, policy.size(), policy) == 0, "the policy comes before any element");

    for (auto at = d.find ('<'); at != std::string::npos; at = d.find ('<', at + 1))
    {
        if (at == policyAt || at + 1 >= d.size() || !asciiLetter (d[at + 1]))
            continue;
        const auto tag = tagAt (d, at);
        for (auto* name : { "link", "base", "frame", "iframe", "object", "embed", "applet" })
            require (!tag.complete || tag.name != name, "no element that loads what the policy does not govern");
        for (auto& attribute : tag.attributes)
            for (auto* name : { "ping", "srcdoc", "charset", "http-equiv", "manifest" })
                require (attribute != name, "no attribute that leads elsewhere");
    }
    takeWarnings();
    return 0;
}
