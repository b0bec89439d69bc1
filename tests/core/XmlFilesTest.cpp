#include "platform/XmlFiles.h"

#include <gtest/gtest.h>

namespace
{
juce::String nested (const juce::String& openTag, const juce::String& closeTag, int depth)
{
    return juce::String::repeatedString (openTag, depth) + juce::String::repeatedString (closeTag, depth);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& error)
{
    return XmlFiles::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), error);
}
} // namespace

// Found by fuzzing: the framework's parser recurses once per level (a few
// hundred kilobytes of "<a>" overflow the stack) and loops for ever on a
// processing instruction followed by text inside an element.
TEST (XmlFiles, RefusesWhatTheFrameworkParserCannotTakeSafely)
{
    const int limit = XmlFiles::maximumDepth;
    const struct
    {
        juce::String text;
        const char* problem; // nullptr: the document is read
    } cases[] = {
        { nested ("<a>", "</a>", limit), nullptr },
        { nested ("<a>", "</a>", limit + 1), "nested more than" },
        { nested ("<a>", "</a>", 200000), "nested more than" },
        { nested ("<a x=\"/>\" y='>'>", "</a>", limit + 1), "nested more than" },
        { "<r>" + juce::String::repeatedString ("<a/><b x=\"1\" />", 2 * limit) + "</r>", nullptr },
        { "<0><??>>", "processing instruction" },
        { "<a><?pi x?>text</a>", "processing instruction" },
        { "<?><b/>?><a><?pi?>text</a>", "processing instruction" },
        { "<a x=\"&\" y=\"1\">;<a></a></a>", "starts no entity" },
        { "<a>fish & chips;<b/></a>", "starts no entity" },
        { "<!DOCTYPE a [<!ENTITY e \"<b><b></b></b>\">]><a>&e;</a>", "declaration" },
        { "<a x=\"&lt;&#60;&#x3c;&amp;\">&quot;&apos;&gt;</a>", nullptr },
        { "<?xml version=\"1.0\"?>\n<?style x?>\n<a><!-- <?not one?> --><![CDATA[<?nor this?>]]></a>", nullptr },
    };

    for (auto& c : cases)
    {
        const auto label = c.text.substring (0, 60);
        for (bool strict : { true, false })
        {
            juce::String error;
            auto root = strict ? parse (c.text, error) : XmlFiles::parseTolerant (c.text, error);
            if (c.problem == nullptr)
            {
                EXPECT_NE (root, nullptr) << label << ": " << error;
                EXPECT_TRUE (error.isEmpty()) << label;
            }
            else
            {
                EXPECT_EQ (root, nullptr) << label;
                EXPECT_TRUE (error.contains (c.problem)) << label << ": " << error;
            }
        }
    }
}
