/*
 * Turns single words of the tune notation into calls on a TuneModel. Accidental words set a
 * letter's offset, time signatures set beatFactor, note and rest words append a note whose length
 * is 4 over its denominator, and repeat words add marks at the current note count. Dot, fermata
 * and triplet words rescale notes already appended, so they only work after the note they change.
 * Each function tests the word against its own table or prefixes and returns false without
 * touching the tune when nothing matches, so a caller can try them in turn.
 */
#include "tunes/BwwMelodyWords.h"

#include "tunes/TuneModel.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
// One accidental word, the letter it governs and the offset that addNote later adds to that
// letter's pitches.
struct Accidental
{
    const char* word;
    TuneModel::Letter letter;
    int offset;
};

// Low G has no flat or sharp word of its own: "flathg" and "sharphg" serve both Gs.
constexpr Accidental accidentals[] = {
    { "naturallg", TuneModel::letterG, 0 }, { "naturalhg", TuneModel::letterG, 0 },
    { "flathg", TuneModel::letterG, -1 },   { "sharphg", TuneModel::letterG, 1 },
    { "naturalla", TuneModel::letterA, 0 }, { "naturalha", TuneModel::letterA, 0 },
    { "flatla", TuneModel::letterA, -1 },   { "flatha", TuneModel::letterA, -1 },
    { "sharpla", TuneModel::letterA, 1 },   { "sharpha", TuneModel::letterA, 1 },
    { "naturalb", TuneModel::letterB, 0 },  { "flatb", TuneModel::letterB, -1 },
    { "sharpb", TuneModel::letterB, 1 },    { "naturalc", TuneModel::letterC, 0 },
    { "flatc", TuneModel::letterC, -1 },    { "sharpc", TuneModel::letterC, 1 },
    { "naturald", TuneModel::letterD, 0 },  { "flatd", TuneModel::letterD, -1 },
    { "sharpd", TuneModel::letterD, 1 },    { "naturale", TuneModel::letterE, 0 },
    { "flate", TuneModel::letterE, -1 },    { "sharpe", TuneModel::letterE, 1 },
    { "naturalf", TuneModel::letterF, 0 },  { "flatf", TuneModel::letterF, -1 },
    { "sharpf", TuneModel::letterF, 1 },
};

// pitch holds either a TuneModel pitch or TuneNote::rest, so one int field serves both.
struct NoteName
{
    const char* prefix;
    int pitch;
};

// Tested in this order: the first prefix a word begins with names its pitch.
constexpr NoteName noteNames[] = {
    { "LG", TuneModel::lowG },  { "LA", TuneModel::lowA },  { "B", TuneModel::b }, { "C", TuneModel::c },
    { "D", TuneModel::d },      { "E", TuneModel::e },      { "F", TuneModel::f }, { "HG", TuneModel::highG },
    { "HA", TuneModel::highA }, { "REST", TuneNote::rest },
};

/** The leading decimal number of text (sign, digits, point, exponent), 0 when there is none. */
double leadingNumber (const std::string& text)
{
    size_t i = 0;
    // Returns the index just past a run of ASCII digits starting at from, or from itself when
    // there is none.
    auto digitsFrom = [&text] (size_t from)
    {
        auto to = from;
        while (to < text.size() && text[to] >= '0' && text[to] <= '9')
            ++to;
        return to;
    };

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const auto integerEnd = digitsFrom (i);
    auto end = integerEnd;
    // A number needs digits before or after the point: "-" or "." alone gives 0, while "5." and
    // ".5" count.
    auto hasDigits = integerEnd > i;
    if (end < text.size() && text[end] == '.')
    {
        const auto fractionEnd = digitsFrom (end + 1);
        hasDigits = hasDigits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!hasDigits)
        return 0.0;

    // The exponent is taken only if digits follow the "e" and its optional sign, so "8e" still
    // reads as 8.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E'))
    {
        auto exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        const auto exponentEnd = digitsFrom (exponent);
        if (exponentEnd > exponent)
            end = exponentEnd;
    }

    // strtod sees only the checked prefix: "16abc" gives 16. "1e999" gives infinity, which
    // parseMelodyNote's finiteness test then refuses.
    return std::strtod (text.substr (0, end).c_str(), nullptr);
}
} // namespace

bool BwwMelodyWords::parseAccidental (TuneModel& tune, const juce::String& word)
{
    for (auto& accidental : accidentals)
    {
        if (word == accidental.word)
        {
            tune.setAccidental (accidental.letter, accidental.offset);
            return true;
        }
    }
    return false;
}

bool BwwMelodyWords::parseTimeSignature (TuneModel& tune, const juce::String& word)
{
    static const juce::StringArray eighths { "2_8", "3_8",  "4_8",  "5_8",  "6_8",  "7_8",  "8_8",
                                             "9_8", "10_8", "11_8", "12_8", "15_8", "18_8", "21_8" };
    static const juce::StringArray sixteenths { "2_16", "3_16", "4_16",  "5_16",  "6_16", "7_16",
                                                "8_16", "9_16", "10_16", "11_16", "12_16" };
    static const juce::StringArray halves { "2_2", "3_2", "C_" };

    // The second argument turns off case folding, so "c_" is refused. For example, "6_8" gives 2,
    // "2_16" gives 4 and "C_" gives 0.5. A refused word leaves beatFactor as it was.
    if (eighths.contains (word, false))
        tune.beatFactor = 2.0f;
    else if (sixteenths.contains (word, false))
        tune.beatFactor = 4.0f;
    else if (halves.contains (word, false))
        tune.beatFactor = 0.5f;
    else if (word == "C")
        tune.beatFactor = 1.0f;
    else
        return false;
    return true;
}

bool BwwMelodyWords::parseMelodyNote (TuneModel& tune, const juce::String& word)
{
    const NoteName* name = nullptr;
    for (auto& candidate : noteNames)
    {
        if (word.startsWith (candidate.prefix))
        {
            name = &candidate;
            break;
        }
    }
    if (name == nullptr)
        return false;

    // Without an underscore, the whole word is read as the length: "LA" reads as 0, and 4 / 0 is
    // infinite, so it is accepted but adds no note.
    const auto underscore = word.indexOfChar ('_');
    const auto durationText = (underscore < 0 ? word : word.substring (underscore + 1)).trim();
    // "LA_" ends here: it is accepted and adds nothing.
    if (durationText.isEmpty())
        return true;

    // "LA_8" gives 0.5 and "LA_16" gives 0.25. "LA_0" (infinite) and "LA_-4" (-1) fail the test
    // below.
    const auto length = 4.0f / static_cast<float> (leadingNumber (durationText.toStdString()));
    if (std::isfinite (length) && length > 0.0f)
        tune.addNote (name->pitch, length, false);
    return true;
}

bool BwwMelodyWords::parseRepeatMark (TuneModel& tune, const juce::String& word, const juce::String& previousWord)
{
    if (word == "I!''")
        tune.addMark (TuneMark::repeatStart);
    else if (word == "''!I")
        tune.addMark (TuneMark::repeatEnd);
    else if (word == "'1")
        tune.addMark (TuneMark::firstEnding);
    else if (word == "'2")
        tune.addMark (TuneMark::secondEnding);
    else if (word == "_'")
    {
        // Only the word just before is checked: "^te _'" closes a tie, and any other "_'" closes
        // an ending.
        if (previousWord != "^te")
            tune.addMark (TuneMark::endingEnd);
    }
    else
        return false;
    return true;
}

bool BwwMelodyWords::parseDurationModifier (TuneModel& tune, const juce::String& word)
{
    // These are tested before "'", which would otherwise scale the last note for them.
    if (word.startsWith ("'intro") || word.startsWith ("'bis"))
        return true;
    // "''" is tested before "'" because every "''" word also begins with "'". A 1.0 note becomes
    // 1.75 with "''" and 1.5 with "'".
    if (word.startsWith ("''"))
        tune.scaleLastDuration (1.75f);
    else if (word.startsWith ("'"))
        tune.scaleLastDuration (1.5f);
    else if (word.startsWith ("fermat"))
        tune.scaleLastDuration (1.75f);
    else if (word.startsWith ("^3s"))
        return true;
    else if (word.startsWith ("^3"))
        tune.makeTriplet();
    else
        return false;
    return true;
}
