#include "params/OwnMessages.h"

#include "params/Translation.h"
#include "platform/XmlFiles.h"

#include "CoreResources.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace
{
/** Text as characters, so that the reader reaches any position at once. */
using Text = std::basic_string<juce::juce_wchar>;

Text textOf (const juce::String& string)
{
    Text text;
    for (auto character = string.getCharPointer(); !character.isEmpty();)
        text.push_back (character.getAndAdvance());
    return text;
}

/** A template cut at its placeholders: literals[0], names[0], literals[1],
    ... literals[names.size()]. */
struct Cut
{
    std::vector<Text> literals;
    juce::StringArray names;
};

Cut cutOf (const juce::String& text)
{
    Cut cut;
    Text literal;
    for (int i = 0; i < text.length(); ++i)
    {
        const auto close = text[i] == '{' ? text.indexOfChar (i, '}') : -1;
        if (close < 0)
        {
            literal += text[i];
            continue;
        }
        cut.literals.push_back (std::exchange (literal, {}));
        cut.names.add (text.substring (i + 1, close));
        i = close;
    }
    cut.literals.push_back (literal);
    return cut;
}

bool isTranslated (const juce::String& name)
{
    return name.startsWith ("reason") || name == "lines";
}

bool isNumber (const juce::String& name)
{
    return name == "count" || name == "total";
}

/** Text without a letter or a digit (": ", " ("), which a name may hold too. */
bool isSeparator (const Text& literal)
{
    return std::none_of (literal.begin(), literal.end(),
                         [] (juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit (c); });
}

/** A message's English template as the reader matches it, and its template
    in each language as the writer fills it in. */
struct Pattern
{
    /** A piece of a written template: its literal, then the value of the
        English placeholder it names (-1 after the last literal). */
    struct Piece
    {
        Text literal;
        int value = -1;
    };

    explicit Pattern (const OwnMessages::Entry& entry)
    {
        auto english = cutOf (entry.texts[0]);
        literals = std::move (english.literals);
        for (auto& name : english.names)
        {
            translated.push_back (isTranslated (name));
            number.push_back (isNumber (name));
        }
        values = english.names.size();
        for (int i = 0; i <= values; ++i)
        {
            // A separator beside a name may as well be part of the name:
            // cutting the name there recognises nothing.
            const bool besideName = (i > 0 && !translated[size_t (i - 1)]) || (i < values && !translated[size_t (i)]);
            if (!besideName || !isSeparator (literal (i)))
                score += size (i);
            literalLength += size (i);
        }
        for (size_t language = 0; language < written.size(); ++language)
        {
            auto cut = cutOf (entry.texts[language]);
            for (int i = 0; i < int (cut.literals.size()); ++i)
                written[language].push_back (
                    { cut.literals[size_t (i)], i < cut.names.size() ? english.names.indexOf (cut.names[i]) : -1 });
            joined[language].resize (size_t (values));
            for (size_t i = 1; i < written[language].size(); ++i)
            {
                const auto before = written[language][i - 1].value, after = written[language][i].value;
                if (before >= 0 && after == before + 1 && written[language][i].literal == literal (after)
                    && !isTranslatedValue (before) && !isTranslatedValue (after))
                    joined[language][size_t (before)] = true;
            }
        }
        keptValues = int (std::count (translated.begin(), translated.end(), false));
    }

    const Text& literal (int index) const { return literals[size_t (index)]; }
    int size (int literal) const { return int (this->literal (literal).size()); }
    bool isTranslatedValue (int value) const { return translated[size_t (value)]; }
    bool isNumberValue (int value) const { return number[size_t (value)]; }

    std::vector<Text> literals; ///< literals[i] before value i, the last after every value
    std::vector<bool> translated; ///< of each value, in the English order
    std::vector<bool> number; ///< of each value: it holds a whole number
    int values = 0;
    int score = 0; ///< what a reading by it recognises: its literals but the separators beside a name
    int literalLength = 0; ///< its literals, separators and all
    int keptValues = 0; ///< values kept as they stand
    std::array<std::vector<Piece>, 3> written;
    /** Of each kept value, in each language: written with the next one and
        the literal between them as in English, so that where the text is cut
        between them changes nothing. */
    std::array<std::vector<bool>, 3> joined;
};

struct Table
{
    std::vector<OwnMessages::Entry> entries;
    std::vector<Pattern> patterns;

    Table()
    {
        juce::String error;
        auto root = XmlFiles::parse (CoreResources::own_messages_xml, CoreResources::own_messages_xmlSize, error);
        jassert (root != nullptr);
        if (root == nullptr)
            return;
        auto textOf = [] (const juce::XmlElement& message, const char* language)
        {
            auto* text = message.getChildByName (language);
            return text != nullptr ? text->getAllSubText() : juce::String();
        };
        for (auto* message : root->getChildWithTagNameIterator ("MESSAGE"))
        {
            entries.push_back ({ message->getStringAttribute ("key"),
                                 { textOf (*message, "en"), textOf (*message, "fr"), textOf (*message, "es") } });
            patterns.emplace_back (entries.back());
        }
    }
};

const Table& table()
{
    static const Table loaded;
    return loaded;
}

const Pattern& patternAt (int index)
{
    return table().patterns[size_t (index)];
}

/** Reads an English text as the table's messages, nested in each other's
    {reason}s and {lines}, and writes it in another language.

    The best reading recognises the most of the table's literal text, a
    separator beside a name (": ", " (") counting for nothing, as a name may
    hold one too; then it keeps the fewest texts as they stand, so that a
    name is read whole rather than cut at a separator it holds ("/x/a: b.bww:
    no such file" is one file's problem); then it recognises the most
    separators. A {count} or a {total} is a whole number, never a name.
    Two readings that rank the same but keep other texts as they stand
    would say different things: the text stays as written (names side by
    side that the language writes in the same order, with the same text
    between them, are kept as one). So does a text
    that would take too long to read (nested deeper than our messages are,
    or read in too many ways), never a reading cut short.

    Each part of the text is read once, and the places where a name may end
    are ranked once for all the parts that end alike, so a long text is read
    in a time near its length. */
class Reader
{
public:
    Reader (const Text& english, OwnMessages::Language target)
        : text (english)
        , language (size_t (target))
        , breaks (english.size() + 1, int (english.size()))
    {
        for (auto at = int (text.size()) - 1; at >= 0; --at)
            breaks[size_t (at)] = text[size_t (at)] == '\n' ? at : breaks[size_t (at + 1)];
    }

    /** The text written in the language, or false when it stays as written. */
    bool write (Text& out)
    {
        const auto& reading = read (0, int (text.size()));
        if (gaveUp || reading.score < 0 || reading.ambiguous)
            return false;
        write (0, int (text.size()), out);
        return true;
    }

private:
    static constexpr int byLines = -1;

    /** A way of reading a part of the text, or the values of a pattern. */
    struct Reading
    {
        /** Characters of the table's literal text recognised, but the
            separators beside a name; below 0, no reading. */
        int score = -1;
        int pieces = 0; ///< texts kept as they stand
        int literal = 0; ///< characters of the table's literal text recognised, separators and all
        /** Which texts are kept as they stand: the sum of a mark of each
            one's start and of its end. */
        std::uint64_t kept = 0;
        bool ambiguous = false; ///< another reading ranks the same but keeps other texts as they stand
        int kind = byLines; ///< a pattern's index, or byLines
        std::vector<int> ends; ///< where each of the pattern's values ends

        Reading plus (const Reading& other) const
        {
            auto sum = *this;
            sum.score += other.score;
            sum.pieces += other.pieces;
            sum.literal += other.literal;
            sum.kept += other.kept;
            sum.ambiguous = ambiguous || other.ambiguous;
            return sum;
        }
    };

    /** Marks of where a text kept as it stands starts and ends. Kept texts
        never overlap, so the starts and the ends, paired in order, tell
        which they are. */
    static std::uint64_t mark (int position, bool end)
    {
        auto x = std::uint64_t (2 * position + (end ? 1 : 0)) + 0x9e3779b97f4a7c15; // splitmix64
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9;
        x = (x ^ (x >> 27)) * 0x94d049bb133111eb;
        return x ^ (x >> 31);
    }

    /** A reading that recognises nothing and keeps nothing yet. */
    static Reading none()
    {
        Reading reading;
        reading.score = 0;
        return reading;
    }

    /** A text that is no message of ours, kept as it stands. */
    static Reading asItStands (int begin, int end)
    {
        auto reading = none();
        reading.pieces = 1;
        reading.kept = mark (begin, false) + mark (end, true);
        return reading;
    }

    /** best becomes the better of best and candidate: the one that
        recognises the most, then keeps the fewest texts as they stand, then
        recognises the most separators. Two that rank the same are one
        reading when they keep the same texts (a message inside another
        inside a third, read either way), else the text is ambiguous. */
    static void keep (Reading& best, Reading candidate)
    {
        const auto rank
            = [] (const Reading& reading) { return std::make_tuple (reading.score, -reading.pieces, reading.literal); };
        if (candidate.score < 0)
            return;
        if (best.score < 0 || rank (candidate) > rank (best))
            best = std::move (candidate);
        else if (rank (candidate) == rank (best))
            best.ambiguous = best.ambiguous || candidate.ambiguous || candidate.kept != best.kept;
    }

    bool spend (int steps = 1)
    {
        budget -= steps;
        gaveUp = gaveUp || budget < 0;
        return !gaveUp;
    }

    static std::uint64_t keyOf (int begin, int end) { return (std::uint64_t (begin) << 32) | std::uint32_t (end); }

    bool holds (int position, const Text& literal) const
    {
        return text.compare (size_t (position), literal.size(), literal) == 0;
    }

    /** Every place of literal in the text, in order, found once. */
    const std::vector<int>& placesOf (const Text& literal)
    {
        auto [known, added] = places.try_emplace (&literal);
        if (added && spend (int (text.size())))
            for (auto at = text.find (literal); at != Text::npos; at = text.find (literal, at + 1))
                known->second.push_back (int (at));
        return known->second;
    }

    /** The first place of literal at or after from that ends by limit, or -1. */
    int find (const Text& literal, int from, int limit)
    {
        const auto& all = placesOf (literal);
        const auto found = std::lower_bound (all.begin(), all.end(), from);
        return found != all.end() && *found + int (literal.size()) <= limit ? *found : -1;
    }

    /** Where a whole number written from from ends (from when there is none). */
    int numberEnd (int from, int end)
    {
        auto at = from < end && text[size_t (from)] == '-' ? from + 1 : from;
        const auto digits = at;
        while (at < end && juce::CharacterFunctions::isDigit (text[size_t (at)]))
            ++at;
        return spend (at - from) && at > digits ? at : from;
    }

    int lineEnd (int from, int end) const { return std::min (breaks[size_t (from)], end); }

    const Reading& read (int begin, int end)
    {
        const auto key = keyOf (begin, end);
        if (auto known = memo.find (key); known != memo.end())
            return known->second;

        Reading best;
        gaveUp = gaveUp || ++depth > maxDepth;
        for (int i = 0; i < int (table().patterns.size()) && spend(); ++i)
            keep (best, readAs (i, begin, end));
        if (lineEnd (begin, end) < end && !gaveUp)
            keep (best, readLines (begin, end));
        --depth;
        return memo.emplace (key, std::move (best)).first->second;
    }

    /** A value's text, or a line: its reading when that recognises something, else as it stands. */
    Reading valueOf (int begin, int end)
    {
        const auto& reading = read (begin, end);
        if (reading.score <= 0)
            return asItStands (begin, end);
        auto value = reading;
        value.ends.clear();
        return value;
    }

    Reading readAs (int index, int begin, int end)
    {
        const auto& pattern = patternAt (index);
        const auto last = pattern.values;
        const auto lastBegin = end - pattern.size (last);
        if ((last == 0 ? lastBegin != begin : lastBegin < begin + pattern.size (0))
            || !holds (begin, pattern.literal (0)) || !holds (lastBegin, pattern.literal (last)))
            return {};
        auto reading = last == 0 ? none() : readValues (index, 0, begin + pattern.size (0), end);
        if (reading.score < 0)
            return {};
        if (last > 0 && !pattern.isTranslatedValue (0))
            reading.kept += mark (begin + pattern.size (0), false);
        reading.pieces += pattern.keptValues;
        reading.score += pattern.score;
        reading.literal += pattern.literalLength;
        reading.kind = index;
        return reading;
    }

    /** The pattern's values from value on, the first of them starting at
        position, the pattern's text ending at end. */
    Reading readValues (int index, int value, int position, int end)
    {
        const auto& pattern = patternAt (index);
        if (value + 1 == pattern.values)
        {
            const auto valueEnd = end - pattern.size (pattern.values);
            if (valueEnd <= position || (pattern.isNumberValue (value) && numberEnd (position, valueEnd) != valueEnd))
                return {};
            auto reading = none();
            if (pattern.isTranslatedValue (value))
                reading = valueOf (position, valueEnd);
            else
                reading.kept = mark (valueEnd, true);
            reading.ends = { valueEnd };
            return reading;
        }
        if (pattern.isNumberValue (value))
        {
            const auto at = numberEnd (position, end);
            return at > position && holds (at, pattern.literal (value + 1)) ? cut (index, value, at, end, none())
                                                                            : Reading {};
        }
        if (!pattern.isTranslatedValue (value))
            return bestCut (index, value, position, end);
        Reading best;
        const auto& next = pattern.literal (value + 1);
        for (auto at = find (next, position + 1, end); at >= 0 && spend(); at = find (next, at + 1, end))
            keep (best, cut (index, value, at, end, valueOf (position, at)));
        return best;
    }

    /** The pattern's value ending at at, read as valueReading, and the values after it. */
    Reading cut (int index, int value, int at, int end, const Reading& valueReading)
    {
        const auto& pattern = patternAt (index);
        const auto next = at + pattern.size (value + 1);
        auto rest = readValues (index, value + 1, next, end);
        if (rest.score < 0)
            return {};
        rest.ends.insert (rest.ends.begin(), at);
        if (!pattern.joined[language][size_t (value)])
        {
            if (!pattern.isTranslatedValue (value))
                rest.kept += mark (at, true);
            if (!pattern.isTranslatedValue (value + 1))
                rest.kept += mark (next, false);
        }
        return rest.plus (valueReading);
    }

    /** The places where a kept value may end, for a pattern's text that
        ends at one place: from the latest, each with the best reading of a
        cut there or later. */
    struct Cuts
    {
        int scanned = 0; ///< every place at or after this one is in places
        std::vector<std::pair<int, Reading>> places;
    };

    /** The best cut of a kept value starting at position. What a kept
        value holds changes nothing else, so the cuts are ranked once for
        every part of the text that ends where this one does. */
    Reading bestCut (int index, int value, int position, int end)
    {
        const auto from = position + 1; // a kept value holds a character at least
        const auto& separator = patternAt (index).literal (value + 1);
        auto& cuts = cutsMemo.try_emplace ({ index, value, end }, Cuts { end, {} }).first->second;
        const auto& all = placesOf (separator);
        for (auto place = std::lower_bound (all.begin(), all.end(), cuts.scanned);
             place != all.begin() && *std::prev (place) >= from && spend();)
        {
            const auto at = *--place;
            cuts.scanned = at; // what is read below starts after this place, where every place is known
            auto best = cut (index, value, at, end, none());
            if (!cuts.places.empty())
                keep (best, cuts.places.back().second);
            cuts.places.emplace_back (at, std::move (best));
        }
        const auto after = std::partition_point (cuts.places.begin(), cuts.places.end(),
                                                 [from] (const auto& place) { return place.first >= from; });
        if (after == cuts.places.begin() || gaveUp)
            return {};
        return std::prev (after)->second;
    }

    /** Each line as a message of its own, or as it stands. */
    Reading readLines (int begin, int end)
    {
        auto sum = none();
        for (auto start = begin; start <= end && spend(); start = lineEnd (start, end) + 1)
            sum = sum.plus (valueOf (start, lineEnd (start, end)));
        return sum.score > 0 ? sum : Reading {};
    }

    void write (int begin, int end, Text& out) const
    {
        const auto& reading = memo.at (keyOf (begin, end));
        if (reading.kind == byLines)
        {
            for (auto start = begin; start <= end; start = lineEnd (start, end) + 1)
            {
                const auto stop = lineEnd (start, end);
                writeValue (start, stop, out);
                if (stop < end)
                    out.push_back ('\n');
            }
            return;
        }
        // Written in one pass, so that a value holding braces stays as it is.
        const auto& pattern = patternAt (reading.kind);
        for (auto& piece : pattern.written[language])
        {
            out += piece.literal;
            if (piece.value < 0)
                continue;
            const auto valueBegin = piece.value == 0
                ? begin + pattern.size (0)
                : reading.ends[size_t (piece.value - 1)] + pattern.size (piece.value);
            const auto valueEnd = reading.ends[size_t (piece.value)];
            if (pattern.isTranslatedValue (piece.value))
                writeValue (valueBegin, valueEnd, out);
            else
                out.append (text, size_t (valueBegin), size_t (valueEnd - valueBegin));
        }
    }

    /** A value's text, or a line: as read when its reading recognises something, else as it stands. */
    void writeValue (int begin, int end, Text& out) const
    {
        if (memo.at (keyOf (begin, end)).score > 0)
            write (begin, end, out);
        else
            out.append (text, size_t (begin), size_t (end - begin));
    }

    static constexpr int maxDepth = 64; ///< parts read inside each other; our messages nest a few deep

    const Text& text;
    size_t language;
    std::vector<int> breaks; ///< where the line holding each character ends
    std::map<const Text*, std::vector<int>> places; ///< by literal of the table
    std::unordered_map<std::uint64_t, Reading> memo; ///< by part
    std::map<std::tuple<int, int, int>, Cuts> cutsMemo; ///< by pattern, value and end
    int depth = 0;
    int budget = 4000000; ///< steps of reading at most, whatever a name holds
    bool gaveUp = false;
};
} // namespace

const std::vector<OwnMessages::Entry>& OwnMessages::entries()
{
    return table().entries;
}

juce::String OwnMessages::translate (const juce::String& english, Language language)
{
    if (language == Language::english || english.isEmpty())
        return english;
    const auto text = textOf (english);
    Text written;
    if (!Reader (text, language).write (written))
        return english;
    return juce::String (juce::CharPointer_UTF32 (written.c_str()));
}

juce::String OwnMessages::inInterfaceLanguage (const juce::String& english)
{
    auto* translation = Translation::getInstance();
    const auto name = translation != nullptr ? translation->getCurrentLanguage() : juce::String();
    const auto language = name
            == juce::CharPointer_UTF8 ("fran\xc3\xa7"
                                       "ais")
        ? Language::french
        : name
            == juce::CharPointer_UTF8 ("espa\xc3\xb1"
                                       "ol")
        ? Language::spanish
        : Language::english;
    return translate (english, language);
}

juce::StringArray OwnMessages::placeholdersOf (const juce::String& text)
{
    juce::StringArray names;
    for (auto& name : cutOf (text).names)
        names.add ("{" + name + "}");
    return names;
}
