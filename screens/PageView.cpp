#include "screens/PageView.h"

#include "screens/WebPageView.h"

namespace
{
PageView::Replacement* replacementInForce = nullptr;

int hexValue (juce::juce_wchar c)
{
    return juce::CharacterFunctions::getHexDigitValue (c);
}

/** The bytes of a path with its %XX escapes decoded, read as UTF-8; false
    when an escape is malformed or stands for a NUL. '+' stays '+' (it means a space only in
    query strings). */
bool decodePath (const juce::String& escaped, juce::String& decoded)
{
    juce::MemoryOutputStream bytes;
    for (auto p = escaped.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c != '%')
        {
            bytes << juce::String::charToString (c);
            continue;
        }
        const int high = p.isEmpty() ? -1 : hexValue (p.getAndAdvance());
        const int low = p.isEmpty() ? -1 : hexValue (p.getAndAdvance());
        // A NUL would end the text early and name another file the same.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        bytes.writeByte (static_cast<char> (high * 16 + low));
    }
    decoded
        = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getDataSize()));
    return true;
}
} // namespace

juce::URL PageView::addressOf (const juce::File& page)
{
    return juce::URL (page);
}

bool PageView::mayLoad (const juce::String& requested, const juce::File& page)
{
    if (requested == "about:blank")
        return true;

    const juce::String scheme ("file://");
    if (!requested.startsWithIgnoreCase (scheme))
        return false;
    // A path right after the scheme: no host, not even "localhost".
    const auto path = requested.substring (scheme.length()).upToFirstOccurrenceOf ("#", false, false);
    if (!path.startsWithChar ('/') || path.containsChar ('?'))
        return false;

    // The very path of the page: no "..", "//" or trailing "/" that would
    // name it another way.
    juce::String decoded;
    return decodePath (path, decoded) && page != juce::File() && decoded == page.getFullPathName();
}

std::unique_ptr<PageView> PageView::create()
{
    if (replacementInForce != nullptr)
        return replacementInForce->maker();
    return std::make_unique<WebPageView>();
}

PageView::Replacement::Replacement (Maker m)
    : maker (std::move (m))
    , previous (replacementInForce)
{
    replacementInForce = this;
}

PageView::Replacement::~Replacement()
{
    replacementInForce = previous;
}
