/*
 * Checks the XML readers against input they must refuse or accept. The strict reader takes UTF-8
 * bytes, reached through the parse helper, and the tolerant reader takes a string; both go through
 * a depth limit, processing instructions followed by text inside an element, ampersands that start
 * no entity, and declarations. A second test writes one well-formed and one mismatched document
 * for each of four file formats and expects each format's reader to name the mismatched closing
 * tag. Only the tolerant reader keeps accepting a mismatched closing tag.
 */
#include "platform/XmlFiles.h"
#include "SoundFixtures.h"
#include "engine/PresetGroup.h"
#include "midi/KorvelFiles.h"
#include "midi/MidiChanterDefinition.h"
#include "platform/Utf8Text.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// For example, nested ("<a>", "</a>", 2) gives "<a><a></a></a>".
juce::String nested (const juce::String& openTag, const juce::String& closeTag, int depth)
{
    return juce::String::repeatedString (openTag, depth) + juce::String::repeatedString (closeTag, depth);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Message& error)
{
    // The text is turned into UTF-8 bytes because the strict parser reads a byte range.
    const auto bytes = Utf8Text::bytesOf (text);
    return XmlFiles::parse (bytes.data(), bytes.size(), error);
}
} // namespace

// Found by fuzzing: the framework's parser recurses once per level (a few
// hundred kilobytes of "<a>" overflow the stack) and loops for ever on a
// processing instruction followed by text inside an element.
TEST (XmlFiles, RefusesWhatTheFrameworkParserCannotTakeSafely)
{
    const int limit = XmlFiles::maximumDepth;
    // Exactly maximumDepth levels is read and one more is refused. Attribute values holding "/>"
    // or ">" still count as an open level. Siblings number 4 × limit elements but are only two
    // levels deep. Entities, comments and CDATA that merely look like processing instructions are
    // read.
    const struct
    {
        juce::String text;
        // When a problem is given, the reader's English error must contain it.
        const char* problem; // nullptr: the document is read
    } cases[] = {
        { nested ("<a>", "</a>", limit), nullptr },
        { nested ("<a>", "</a>", limit + 1), "nested more than" },
        { nested ("<a>", "</a>", 200000), "nested more than" },
        { nested ("<a x=\"/>\" y='>'>", "</a>", limit + 1), "nested more than" },
        { "<r>" + juce::String::repeatedString ("<a/><b x=\"1\" />", 2 * limit) + "</r>", nullptr },
        { "<0><?\?>>", "processing instruction" },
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
        // The label is cut to 60 characters because one case is 200000 levels deep.
        const auto label = c.text.substring (0, 60);
        // Every case goes through both the strict and the tolerant reader with the same
        // expectation.
        for (bool strict : { true, false })
        {
            Message error;
            auto root = strict ? parse (c.text, error) : XmlFiles::parseTolerant (c.text, error);
            if (c.problem == nullptr)
            {
                EXPECT_NE (root, nullptr) << label << ": " << error;
                // A document that is read must also leave the error empty.
                EXPECT_TRUE (error.isEmpty()) << label;
            }
            else
            {
                EXPECT_EQ (root, nullptr) << label;
                EXPECT_TRUE (error.inEnglish().contains (c.problem)) << label << ": " << error;
            }
        }
    }
}

// The framework's parser takes any closing tag for the end of the open element,
// so "<VOICE></NOTE>" passed. The strict reader of every format refuses it;
// instrument descriptions keep the framework's forgiving reading.
TEST (XmlFiles, ClosingTagsMustNameTheElementTheyEnd)
{
    cornavox::test::ScratchFolder scratch;
    auto fileWith = [&] (const char* name, const juce::String& text)
    {
        const auto file = scratch.file (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    };

    // Each format's document, well formed ({} where the mismatch goes: the right closing tag) and read by its reader.
    const struct
    {
        const char* format;
        const char* document;
        // rightTag replaces {} to make the well-formed document; {} sits where the open inner
        // element should close.
        const char* rightTag;
        // The function returns an empty string when the file was read, otherwise the reader's
        // error text.
        std::function<juce::String (const juce::File&)> read; // the reader's error; empty when it read the file
    } cases[] = {
        { "preset list",
          "<VORN_PRESET_LIST><LIST_GROUP NAME=\"A\"><PRESET NAME=\"p\"><VOICE>{}</PRESET></LIST_GROUP>"
          "</VORN_PRESET_LIST>",
          "</VOICE>",
          [] (const juce::File& file)
          {
              Message error;
              return PresetGroup::readFirstGroupFromFile (file, error) != nullptr ? juce::String() : error.inEnglish();
          } },
        { "chanter definition",
          "<MIDI_CONTROLEUR name=\"n\" id=\"5\" fondamental=\"60\"><NOTE midi=\"60\">{}</MIDI_CONTROLEUR>", "</NOTE>",
          [] (const juce::File& file)
          {
              cornavox::test::RecordedAlerts alerts;
              // This reader reports through alerts rather than a Message, so the recorded alert
              // texts are joined with "|" to make its error.
              return MidiChanterDefinition::fromFile (file)->valid ? juce::String() : alerts.texts.joinIntoString ("|");
          } },
        { "fingering map", "<MAPPING_CHANTER><MAPPING fingering=\"XXXXXXXX\" note=\"1\">{}</MAPPING_CHANTER>",
          "</MAPPING>",
          [] (const juce::File& file)
          {
              Message error;
              return KorvelFiles::readMapping (file, error).has_value() ? juce::String() : error.inEnglish();
          } },
        { "calibration",
          "<CONFIGURATION_CHANTER><CALIBRAGE><SENSEUR id=\"1\" on=\"5\" off=\"3\">{}</CALIBRAGE>"
          "</CONFIGURATION_CHANTER>",
          "</SENSEUR>",
          [] (const juce::File& file)
          {
              Message error;
              return KorvelFiles::readCalibration (file, {}, error).has_value() ? juce::String() : error.inEnglish();
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.format);
        const juce::String document (c.document);
        EXPECT_EQ (c.read (fileWith ("right.xml", document.replace ("{}", c.rightTag))), "");
        // The same document, with {} replaced by a tag naming no open element, must be refused
        // with a message naming that tag.
        const auto refusal = c.read (fileWith ("wrong.xml", document.replace ("{}", "</NOTE_OR_OTHER>")));
        EXPECT_TRUE (refusal.contains ("the closing tag </NOTE_OR_OTHER> ends the element")) << refusal;
    }

    Message error;
    // The strict parser refuses a closing tag that does not match, with the exact message below.
    EXPECT_EQ (parse ("<VOICE></NOTE>", error), nullptr);
    EXPECT_EQ (error.inEnglish(), "the closing tag </NOTE> ends the element <VOICE>");
    // The tolerant parser accepts the same text.
    EXPECT_NE (XmlFiles::parseTolerant ("<VOICE></NOTE>", error), nullptr);
}
