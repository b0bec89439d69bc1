/*
 * Reads notation text into a TuneModel. readFile loads the bytes, readBytes splits them into
 * lines, and interpretLine sends each trimmed line to the comment, tempo, staff or measure
 * handler, or drops it as a header. Measure words pass one by one through interpretWord, which
 * asks the word tables in a fixed order. All handlers write into the one TuneModel held by
 * reference, which must outlive the reader. After the last line, a tune without notes fails;
 * otherwise its repeats are expanded using the marks gathered along the way.
 */
#include "tunes/BwwFileReader.h"

#include "OwnMessageBuilders.h"

#include "platform/RegularFile.h"
#include "platform/Utf8Text.h"
#include "tunes/BwwCompoundWords.h"
#include "tunes/BwwGraceWords.h"
#include "tunes/BwwMelodyWords.h"
#include "tunes/BwwRepeatExpander.h"

#include <limits>
#include <string>

namespace
{
/** The line prefixes of header lines that carry nothing the player uses. */
const char* const headerPrefixes[]
    = { "Bagpipe",    "MIDINoteMappings,", "InstrumentMappings,", "GracenoteDurations,", "FrequencyMappings,",
        "FontSizes,", "TuneFormat," };

// Maps each byte to the Unicode character of the same value by writing its UTF-8 form: 0xE9
// becomes 0xC3 0xA9 (0xC0 | 3, 0x80 | 0x29). Bytes under 0x80 are copied as they are, so twice the
// input size is the most the result can need.
juce::String latin1 (const char* bytes, size_t size)
{
    std::string utf8;
    utf8.reserve (size * 2);
    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = static_cast<unsigned char> (bytes[i]);
        if (byte < 0x80)
        {
            utf8 += static_cast<char> (byte);
        }
        else
        {
            utf8 += static_cast<char> (0xc0 | (byte >> 6));
            utf8 += static_cast<char> (0x80 | (byte & 0x3f));
        }
    }
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}

/** The leading decimal integer (white space skipped, optional sign), 0 without digits; saturates. */
int leadingInteger (juce::String::CharPointerType text)
{
    while (!text.isEmpty() && text.isWhitespace())
        ++text;

    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;

    long long value = 0;
    while (!text.isEmpty() && *text >= '0' && *text <= '9')
    {
        // Clamping to one past INT_MAX keeps value inside long long however many digits follow,
        // and leaves room for INT_MIN. "-2147483648" gives exactly INT_MIN, while "99999999999"
        // stops at 2147483648 and is cut back to INT_MAX below.
        value = std::min (value * 10 + (*text - '0'), (long long)std::numeric_limits<int>::max() + 1);
        ++text;
    }
    value = negative ? -value : std::min (value, (long long)std::numeric_limits<int>::max());
    return static_cast<int> (value);
}
} // namespace

BwwFileReader::BwwFileReader (TuneModel& tuneToFill, Diagnostics diagnosticSink)
    : tune (tuneToFill)
    , diagnostics (std::move (diagnosticSink))
{
}

Status BwwFileReader::readFile (const juce::File& file)
{
    // A file refused here leaves the tune as an empty one, like any failed read.
    tune.clearNotes();
    tune.beginLoad();

    juce::MemoryBlock bytes;
    if (auto loaded = RegularFile::read (file, static_cast<juce::int64> (maximumFileSize), bytes); loaded.failed())
        return Status::fail (Messages::fileCannotBeRead (loaded.getMessage()));

    return readBytes (bytes.getData(), bytes.getSize());
}

Status BwwFileReader::readBytes (const void* data, size_t size)
{
    tune.clearNotes();
    tune.beginLoad();

    if (size > maximumFileSize)
        return Status::fail (Messages::tuneTooLarge());

    auto* bytes = static_cast<const char*> (data);
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    // The encoding is decided once for the whole file: a single invalid sequence anywhere makes
    // every line read as Latin-1.
    const bool utf8 = Utf8Text::isValid (bytes, size);

    for (size_t start = 0; start < size;)
    {
        auto end = start;
        // A line ends at LF, CR or a zero byte. For "a\r\nb" this gives "a", then an empty stretch
        // between CR and LF that the end > start test skips, then "b".
        while (end < size && bytes[end] != '\n' && bytes[end] != '\r' && bytes[end] != 0)
            ++end;

        if (end > start)
        {
            const auto length = end - start;
            auto line = utf8 ? juce::String::fromUTF8 (bytes + start, static_cast<int> (length))
                             : latin1 (bytes + start, length);
            interpretLine (line.trim());
        }
        start = end + 1;
    }

    if (tune.getNotes().empty())
        return Status::fail (Messages::tuneWithoutNotes());

    BwwRepeatExpander::expand (tune.editNotes(), tune.getMarks());
    return Status::ok();
}

void BwwFileReader::interpretLine (const juce::String& line)
{
    if (line.isEmpty())
        return;

    if (line.startsWithChar ('"'))
    {
        if (line.endsWithChar ('"'))
            return interpretComment (line);

        // Otherwise the music starts after the last quote. For "A" & gg LA_4 the staff line handed
        // on is "& gg LA_4", with its marker kept so that interpretMeasure skips it.
        const auto after = line.substring (line.lastIndexOfChar ('"') + 1);
        if (after.containsChar ('&'))
            return interpretStaffLine (after.fromFirstOccurrenceOf ("&", true, false));
        if (after.containsChar ('!'))
            return interpretMeasure (after.fromFirstOccurrenceOf ("!", true, false));
        return interpretComment (line);
    }

    if (line.startsWith ("TuneTempo,"))
        return interpretTempo (line);

    for (auto* prefix : headerPrefixes)
        if (line.startsWith (prefix))
            return;

    if (line.startsWithChar ('&'))
        return interpretStaffLine (line);
    if (line.startsWithChar ('!'))
        return interpretMeasure (line);
    // A bare music line has no marker, so one is prepended; without it interpretMeasure would drop
    // the line's first word.
    interpretMeasure ("! " + line);
}

void BwwFileReader::interpretStaffLine (const juce::String& line)
{
    tune.resetAccidentals();
    interpretMeasure (line);
}

void BwwFileReader::interpretMeasure (const juce::String& line)
{
    trace ("\n--Interpretation mesure--\n");
    trace ("token: " + line + "\n");

    // The first word is the line's marker and is never interpreted. Each later
    // word starts after a space (more white space skipped) and runs to the next space.
    const auto text = line.replaceCharacter ('\t', ' ').trim();
    auto space = text.getCharPointer();
    while (!space.isEmpty() && *space != ' ')
        ++space;

    juce::String previousWord;
    while (!space.isEmpty())
    {
        // From a space, white space is skipped and the word runs to the next space. Since the text
        // was trimmed, every word offered is non-empty: "! LA_4   gg" yields "LA_4" and "gg".
        auto start = space + 1;
        while (!start.isEmpty() && start.isWhitespace())
            ++start;
        auto end = start;
        while (!end.isEmpty() && *end != ' ')
            ++end;

        const juce::String word (start, end);
        trace ("tokenWord : " + word + "\n");
        // Only parseRepeatMark uses previousWord, which is the raw word before this one, whether
        // or not that word was accepted.
        if (!interpretWord (word, previousWord))
        {
            trace ("unknown word : " + word + "\n");
            if (unknownWord)
                unknownWord (word);
        }

        previousWord = word;
        space = end;
    }
}

bool BwwFileReader::interpretWord (const juce::String& word, const juce::String& previousWord)
{
    // The || chain stops at the first interpreter that returns true, so an earlier one takes any
    // word a later one also knows; a word every interpreter refuses gives false.
    return BwwMelodyWords::parseAccidental (tune, word) || BwwMelodyWords::parseTimeSignature (tune, word)
        || BwwMelodyWords::parseMelodyNote (tune, word) || BwwMelodyWords::parseRepeatMark (tune, word, previousWord)
        || BwwMelodyWords::parseDurationModifier (tune, word) || BwwGraceWords::parseGracenote (tune, word)
        || BwwGraceWords::parseTwoGracenotes (tune, word) || BwwGraceWords::parseDoubling (tune, word)
        || BwwGraceWords::parseSingleStrike (tune, word) || BwwGraceWords::parseDoubleStrike (tune, word)
        || BwwGraceWords::parseTripleStrike (tune, word) || BwwGraceWords::parseTaorluathAndThrows (tune, word)
        || BwwGraceWords::parseGrip (tune, word) || BwwCompoundWords::parseComplexEmbellishment (tune, word)
        || BwwGraceWords::parseEchoBeat (tune, word);
}

void BwwFileReader::interpretTempo (const juce::String& line)
{
    trace ("\n--Interpretation tempo--\n");
    const auto at = line.indexOfIgnoreCase ("TuneTempo,");
    // 10 is the length of "TuneTempo,". "TuneTempo,90" gives 90, and a line without the prefix
    // parses an empty string and gives 0.
    const auto value = leadingInteger (line.substring (at < 0 ? line.length() : at + 10).getCharPointer());
    // tempoRead keeps the value as read, zero or negative included; the 1 to 360 limit applies
    // only to the trace text.
    tune.tempoRead = value;
    trace ("tempo " + juce::String (juce::jlimit (1, 360, value)) + "\n");
}

void BwwFileReader::interpretComment (const juce::String& line)
{
    trace ("\n--Interpretation comment--\n");
    const auto rest = line.substring (1);
    const auto quote = rest.indexOfChar ('"');
    const auto text = quote < 0 ? rest : rest.substring (0, quote);
    // A blank text neither takes the title nor adds a comment line, so the title goes to the first
    // non-blank text.
    if (text.trim().isEmpty())
        return;

    if (tune.titlePending)
    {
        tune.title = text;
        tune.titlePending = false;
    }
    else
    {
        tune.commentLines.add (text);
    }

    if (!tune.commentLines.isEmpty())
        trace (tune.commentLines[tune.commentLines.size() - 1] + "\n");
}

void BwwFileReader::trace (const juce::String& text) const
{
    if (diagnostics)
        diagnostics (text);
}
