// The framework's strings hold only well-formed UTF-8, whichever way they are
// made or grown: from code points UTF-8 cannot carry (UTF-16 surrogates,
// values above U+10FFFF), from UTF-16 data with lone surrogates, from XML and
// JSON numeric escapes, and from bytes handed in as they stand. A string's
// size in bytes is the size of what it holds, so every writer that reads
// getNumBytesAsUTF8() bytes from toRawUTF8() reads exactly its text. Under the
// sanitizers, a writer that read or wrote past a string's buffer stops the test.

#include "platform/Utf8Text.h"
#include "support/RawText.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cornavox::test
{
namespace
{
/** Text from UTF-32 code points, which must themselves be sound. */
juce::String fromCodePoints (const char32_t* text)
{
    // The literal must end in a null, because the UTF-32 pointer reads up to it.
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (text)));
}

const juce::String grinningFace = fromCodePoints (U"\U0001F600");

/** Text from UTF-16 code units, which may be lone surrogates. */
juce::String fromUtf16Units (std::vector<uint16_t> units)
{
    // Copies the units into the framework's UTF-16 unit type and adds the null terminator the
    // string constructor stops at.
    std::vector<juce::CharPointer_UTF16::CharType> text (units.begin(), units.end());
    text.push_back (0);
    return juce::String (juce::CharPointer_UTF16 (text.data()));
}

juce::String fromUtf16Data (std::vector<uint8_t> bytes)
{
    // createStringFromData reads a leading byte-order mark to choose between little-endian and
    // big-endian UTF-16.
    return juce::String::createStringFromData (bytes.data(), (int)bytes.size());
}

juce::String attributeOf (const char* xml)
{
    auto element = juce::parseXML (juce::String (juce::CharPointer_UTF8 (xml)));
    // A parse failure gives a marker text that no expected value equals, so the check fails
    // instead of crashing.
    return element != nullptr ? element->getStringAttribute ("n") : "(not parsed)";
}

juce::String fromJson (const char* json)
{
    juce::var value;
    auto result = juce::JSON::parse (juce::String (juce::CharPointer_UTF8 (json)), value);
    // Takes the first element of the parsed JSON array.
    return result.wasOk() ? value[0].toString() : "(not parsed)";
}

juce::String tokensOf (std::string_view text, std::string_view breaks, std::string_view quotes)
{
    // Joins with "|", so an empty token shows up as nothing between two bars. For example, "\x80x"
    // split at "\xff" gives "|x": both stray bytes read as U+FFFD, so the first byte is a break
    // and the token before it is empty.
    return juce::StringArray::fromTokens (RawBytes (text), RawBytes (breaks), RawBytes (quotes)).joinIntoString ("|");
}

struct MadeText
{
    // Shown by SCOPED_TRACE when a case fails.
    const char* how;
    // Called once per check, so each case builds its string fresh.
    std::function<juce::String()> make;
    // Built from sound code points, so it is well-formed whatever make produced.
    juce::String expected;
};

// Each way a string is made or grown from what may not be well-formed text.
const std::vector<MadeText>& madeTexts()
{
    // Function-local static, so the cases are built once and only on first use.
    static const std::vector<MadeText> cases {
        { "charToString of a surrogate", [] { return juce::String::charToString (0xd800); },
          fromCodePoints (U"\uFFFD") },
        { "appended code points UTF-8 cannot carry",
          []
          {
              juce::String s ("A");
              s += (juce::juce_wchar)0xdfff;
              s += (juce::juce_wchar)0x110000;
              // -1 converted to a code point is far above U+10FFFF, so it too becomes U+FFFD.
              s += (juce::juce_wchar)-1;
              s << (juce::juce_wchar)0xd800 << "B";
              return s;
          },
          fromCodePoints (U"A\uFFFD\uFFFD\uFFFD\uFFFDB") },
        { "eight surrogates appended",
          []
          {
              juce::String s;
              for (int i = 0; i < 8; ++i)
                  s += (juce::juce_wchar)0xd800;
              return s;
          },
          fromCodePoints (U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD") },
        { "padded left with a surrogate", [] { return juce::String ("x").paddedLeft (0xd800, 4); },
          fromCodePoints (U"\uFFFD\uFFFD\uFFFDx") },
        { "padded right past U+10FFFF", [] { return juce::String ("x").paddedRight (0x7fffffff, 3); },
          fromCodePoints (U"x\uFFFD\uFFFD") },
        { "UTF-32 text with a surrogate and a value past U+10FFFF",
          []
          {
              const juce::juce_wchar text[] = { 'a', 0xdc00, 0x200000, 'b', 0 };
              return juce::String (juce::CharPointer_UTF32 (text));
          },
          fromCodePoints (U"a\uFFFD\uFFFDb") },
        { "UTF-16 text with a lone high surrogate before its null",
          [] {
              return fromUtf16Units ({ 'a', 0xd83d });
          },
          fromCodePoints (U"a\uFFFD") },
        { "UTF-16 text with a high surrogate before a character that is not a low one",
          [] {
              return fromUtf16Units ({ 0xd83d, 0xe000, 0xdc00, 'z' });
          },
          fromCodePoints (U"\uFFFD\uE000\uFFFDz") },
        { "UTF-16 little-endian data with a pair and a lone surrogate",
          [] {
              // The data starts with a little-endian byte-order mark.
              return fromUtf16Data ({ 0xff, 0xfe, 'A', 0, 0x3d, 0xd8, 0x00, 0xde, 0x00, 0xdc, 0x3d, 0xd8 });
          },
          fromCodePoints (U"A\U0001F600\uFFFD\uFFFD") },
        { "UTF-16 big-endian data with a high surrogate before a letter",
          [] {
              // The data starts with a big-endian byte-order mark.
              return fromUtf16Data ({ 0xfe, 0xff, 0xd8, 0x3d, 0, 'B', 0xd8, 0x3d, 0xde, 0x00 });
          },
          fromCodePoints (U"\uFFFDB\U0001F600") },
        { "XML attribute with surrogate references", [] { return attributeOf ("<p n=\"A&#xDFFF;&#xD800;B\"/>"); },
          fromCodePoints (U"A\uFFFD\uFFFDB") },
        { "XML attribute with a pair of references, hexadecimal and decimal",
          [] { return attributeOf ("<p n=\"&#xD83D;&#xDE00;&#55357;&#56832;\"/>"); },
          fromCodePoints (U"\U0001F600\U0001F600") },
        { "XML attribute with a reference past U+10FFFF and a high surrogate at its end",
          [] { return attributeOf ("<p n=\"&#x110000;z&#xD83D;\"/>"); }, fromCodePoints (U"\uFFFDz\uFFFD") },
        { "XML text with a high surrogate before a reference that is not a low one",
          []
          {
              auto element = juce::parseXML ("<p>&#xD83D;&#x41;&#xDE00;</p>");
              return element != nullptr ? element->getAllSubText() : "(not parsed)";
          },
          fromCodePoints (U"\uFFFDA\uFFFD") },
        { "JSON escapes of a surrogate pair", [] { return fromJson ("[\"\\ud83d\\ude00\"]"); }, grinningFace },
        { "JSON escapes of lone surrogates", [] { return fromJson ("[\"\\udfff\\ud800x\\ud800\\u0041\\ud800\"]"); },
          fromCodePoints (U"\uFFFD\uFFFDx\uFFFDA\uFFFD") },
        { "joined with a separator of raw bytes",
          [] { return juce::StringArray ("a", "b", "c").joinIntoString ("\xff\xc3"); },
          fromCodePoints (U"a\uFFFD\uFFFDb\uFFFD\uFFFDc") },
        { "joined from a negative start with a separator of raw bytes",
          [] { return juce::StringArray ("a", "b", "c").joinIntoString ("\xff", -1, 3); },
          fromCodePoints (U"a\uFFFDb") },
        { "repeated raw bytes", [] { return juce::String::repeatedString ("\xed\xa0\x80", 2); },
          fromCodePoints (U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD") },
        { "replaced by raw bytes", [] { return juce::String ("axbx").replace ("x", "\xf4\x90\x80\x80"); },
          fromCodePoints (U"a\uFFFD\uFFFD\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD") },
        { "a section replaced by raw bytes", [] { return juce::String ("abc").replaceSection (1, 1, "\xc0\xaf"); },
          fromCodePoints (U"a\uFFFD\uFFFDc") },
        { "the first occurrence replaced by a cut sequence",
          [] { return juce::String ("abc").replaceFirstOccurrenceOf ("b", "\xe2\x82"); },
          fromCodePoints (U"a\uFFFD\uFFFDc") },
        { "raw bytes appended, as a reference and as a pointer",
          []
          {
              juce::String s ("a");
              s += juce::StringRef ("\x80");
              s += "\xfe";
              return s + "\xff" + juce::String (juce::CharPointer_UTF8 ("\xe0\x80\x80"));
          },
          fromCodePoints (U"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD") },
        { "raw bytes taken up to a byte count that cuts a character",
          [] { return juce::String::fromUTF8 ("caf\xc3\xa9", 4); }, fromCodePoints (U"caf\uFFFD") },
        { "tokens of raw bytes that start with a stray byte, broken at U+FFFD",
          [] { return tokensOf ("\x80x", "\xff", ""); }, fromCodePoints (U"|x") },
        { "tokens of raw bytes that start with four stray bytes, with raw quotes",
          [] { return tokensOf ("\x80\x80\x80\x80,'a,b',\xbf", ",", "'"); },
          fromCodePoints (U"\uFFFD\uFFFD\uFFFD\uFFFD|'a,b'|\uFFFD") },
        { "well-formed text from every side",
          []
          {
              juce::String s (juce::CharPointer_UTF8 ("caf\xc3\xa9 "));
              s += juce::StringRef ("\xe2\x82\xac ");
              return s + juce::String::charToString (0x1f600);
          },
          fromCodePoints (U"caf\u00E9 \u20AC \U0001F600") },
    };
    return cases;
}

std::string utf8BytesOf (const juce::MemoryOutputStream& out)
{
    // The stream's bytes exactly as written, embedded nulls included.
    return { static_cast<const char*> (out.getData()), out.getDataSize() };
}

TEST (FrameworkText, EveryStringHoldsWellFormedUtf8AndIsWrittenAsItsOwnBytes)
{
    for (const auto& made : madeTexts())
    {
        SCOPED_TRACE (made.how);
        const auto text = made.make();
        // Copied up to the first null, so held.size() equals getNumBytesAsUTF8() only when there
        // is no stray null and no byte is counted past the text.
        const std::string held (text.toRawUTF8());

        EXPECT_EQ (text, made.expected);
        EXPECT_TRUE (Utf8Text::isValid (held.data(), held.size()));
        EXPECT_EQ (text.getNumBytesAsUTF8(), held.size());
        // length() counts characters, so each U+FFFD counts as one character even though it is
        // three bytes.
        EXPECT_EQ ((size_t)text.length(), made.expected.length());

        juce::MemoryOutputStream written, streamed, paired;
        // writeString adds a terminating null, while operator<< and write do not, so held + '\0'
        // is expected only here.
        written.writeString (text);
        streamed << text;
        paired.write (text.toRawUTF8(), text.getNumBytesAsUTF8());

        EXPECT_EQ (utf8BytesOf (written), held + '\0');
        EXPECT_EQ (utf8BytesOf (streamed), held);
        EXPECT_EQ (utf8BytesOf (paired), held);
        // Converting to UTF-16 or UTF-32 and back must give the same text, which holds only if
        // nothing ill-formed survives in it.
        EXPECT_EQ (juce::String (text.toUTF16()), text);
        EXPECT_EQ (juce::String (text.toUTF32()), text);
    }
}

TEST (FrameworkText, RawBytesWrittenToAStreamAreTheBytesGiven)
{
    // A stream is not a string: what it is given, it writes, and nothing more.
    const char raw[] = "a\xff\xed\xa0\x80z";
    juce::MemoryOutputStream out;
    // The bytes include a stray 0xFF and an encoded surrogate, and out must hold them unchanged.
    out << juce::StringRef (raw);
    EXPECT_EQ (utf8BytesOf (out), std::string (raw));
}

TEST (FrameworkText, AnEndingOfRawBytesIsComparedAsTheStringMadeOfThem)
{
    // Each step back through the ending finds where its last character
    // starts; one that starts with stray continuation bytes must not be read
    // before its first byte. A stray byte reads as U+FFFD.
    const juce::String replacement = fromCodePoints (U"\uFFFD");
    struct Ending
    {
        // The string that is checked, already well-formed.
        juce::String text;
        // Raw bytes, which are made into a string before the comparison.
        std::string_view ending;
        bool endsWith, endsWithIgnoringCase;
    };
    const Ending endings[] = {
        { "abc", "\x80", false, false },
        { "a" + replacement, "\x80", true, true },
        { "abc", "\x80\x80\x80\x80", false, false },
        { replacement + replacement + replacement + replacement, "\x80\x80\x80\x80", true, true },
        { "z" + replacement + "XY", "\xbfxy", false, true },
        { "z" + replacement + "xy", "\xbfxy", true, true },
        { "abc", "\xe2\x82", false, false },
        { "a" + replacement + replacement, "\xe2\x82", true, true },
        { fromCodePoints (U"caf\u00E9"), "\xc3\xa9", true, true },
    };
    for (const auto& [text, ending, endsWith, endsWithIgnoringCase] : endings)
    {
        // Traced as hex because the endings are not printable.
        SCOPED_TRACE (juce::String::toHexString (ending.data(), (int)ending.size()).toStdString());
        EXPECT_EQ (text.endsWith (RawBytes (ending)), endsWith);
        EXPECT_EQ (text.endsWithIgnoreCase (RawBytes (ending)), endsWithIgnoringCase);
    }
}

TEST (FrameworkText, Utf16TextIsSteppedBackOverTheCharactersItIsSteppedForwardOver)
{
    // A surrogate pair is one character, any other surrogate one unit. Each
    // text stands after the null of another, which a step back to a low
    // surrogate at the start may look at but must never step onto.
    const std::vector<std::vector<uint16_t>> texts {
        { 'a', 0xd83d, 0xde00, 'b' },       { 0xdc00, 'x' },
        { 0xde00, 0xde00, 0xd83d },         { 'x', 0xdc00, 'y' },
        { 0xd83d, 0xd83d, 0xde00, 0xde00 }, { 0xd800, 0xe000, 0xdbff, 0xdfff },
    };
    for (const auto& units : texts)
    {
        SCOPED_TRACE (::testing::PrintToString (units));
        // Converts to the helper's unit type before wrapping.
        const std::vector<cornavox::test::RawUtf16::Unit> held (units.begin(), units.end());
        const cornavox::test::RawUtf16 text (held.data(), held.size());
        EXPECT_TRUE (text.stepsBackAsForward());
    }
}

TEST (FrameworkText, CharactersAboveTheBasicPlaneSurviveJsonAndXmlRoundTrips)
{
    // U+10FFFD lies in the last plane, so both ends of the range above the basic plane are tested.
    const auto text = fromCodePoints (U"caf\u00E9 \U0001F600 \U0010FFFD end");

    juce::var parsed;
    const auto json = juce::JSON::toString (juce::var (juce::Array<juce::var> { text }));
    // JSON writes a character above the basic plane as an escaped surrogate pair, and parsing must
    // join the pair back into one character.
    EXPECT_TRUE (json.contains ("\\ud83d\\ude00")) << json;
    ASSERT_TRUE (juce::JSON::parse (json, parsed).wasOk());
    EXPECT_EQ (parsed[0].toString(), text);

    juce::XmlElement element ("p");
    element.setAttribute ("n", text);
    // The attribute goes out through the element's XML text and is parsed back.
    auto reread = juce::parseXML (element.toString());
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (reread->getStringAttribute ("n"), text);
}

TEST (FrameworkText, UnfinishedReferencesAndEscapesStopAtTheEndOfTheText)
{
    // Each ends where a reference or an escape is still being read: the parse
    // fails, or (as the framework takes a '&' at the very end) keeps what it read.
    const std::pair<const char*, juce::String> cutXml[] = {
        { "<p n=\"&#xD83D;&#", {} },
        { "<p n=\"&#xD83D;&#x", {} },
        { "<p>&#x", {} },
        { "<p>&#xD83D", {} },
        { "<p n=\"&#xD83D;&", fromCodePoints (U"\uFFFD&") },
    };
    for (const auto& [xml, attribute] : cutXml)
    {
        SCOPED_TRACE (xml);
        juce::XmlDocument document { juce::String (xml) };
        auto element = document.getDocumentElement();
        if (attribute.isEmpty())
        {
            EXPECT_EQ (element, nullptr);
            EXPECT_TRUE (document.getLastParseError().isNotEmpty());
        }
        else
        {
            ASSERT_NE (element, nullptr);
            EXPECT_EQ (element->getStringAttribute ("n"), attribute);
        }
    }

    // Each JSON text ends inside an escape or inside the string itself, and each must fail to
    // parse.
    for (const char* json : { "[\"\\ud83d\\", "[\"\\ud83d\\u", "[\"\\ud83d\\udc0", "[\"\\ud83d" })
    {
        SCOPED_TRACE (json);
        juce::var value;
        EXPECT_TRUE (juce::JSON::parse (juce::String (json), value).failed());
    }
}
} // namespace
} // namespace cornavox::test
