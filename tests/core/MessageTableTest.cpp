#include <gtest/gtest.h>

#include "base/Message.h"
#include "params/Translation.h"

#include "OwnMessageBuilders.h"

#include <map>
#include <set>

namespace
{
using Language = MessageTable::Language;
constexpr Language languages[] = { Language::english, Language::french, Language::spanish };

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** The placeholders of a template as written in the table ("{file}"...),
    in the order they first come; choices of words aside. */
juce::StringArray placeholdersOf (const juce::String& text)
{
    juce::StringArray names;
    for (int at = text.indexOfChar ('{'); at >= 0; at = text.indexOfChar (at + 1, '{'))
        if (const auto braced = text.substring (at, text.indexOfChar (at, '}') + 1); !braced.containsChar ('|'))
            names.addIfNotAlreadyThere (braced);
    return names;
}

/** A choice of words of a template ("{count|sample|samples}"). */
struct Choice
{
    juce::String braced, name, singular, plural;
};

std::vector<Choice> choicesOf (const juce::String& text)
{
    std::vector<Choice> choices;
    for (int at = text.indexOfChar ('{'); at >= 0; at = text.indexOfChar (at + 1, '{'))
    {
        const auto braced = text.substring (at, text.indexOfChar (at, '}') + 1);
        const auto parts = juce::StringArray::fromTokens (braced.substring (1, braced.length() - 1), "|", "");
        if (parts.size() == 3)
            choices.push_back ({ braced, parts[0], parts[1], parts[2] });
    }
    return choices;
}

/** A template filled in one pass, each placeholder by its text in filling,
    each choice of words by its plural unless its count is in singular:
    written apart from the program's own writer, from the table's text. */
juce::String filled (const juce::String& text, const std::map<juce::String, juce::String>& filling,
                     const std::set<juce::String>& singular = {})
{
    juce::String out;
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] != '{')
        {
            out += text[i];
            continue;
        }
        const auto close = text.indexOfChar (i, '}');
        const auto parts = juce::StringArray::fromTokens (text.substring (i + 1, close), "|", "");
        out += parts.size() == 3 ? parts[singular.count (parts[0]) != 0 ? 1 : 2] : filling.at (parts[0]);
        i = close;
    }
    return out;
}

/** A name and how a message writes it. */
struct HostileName
{
    juce::String name, written;
};

/** The names the program may be handed: the table's own words, our
    separators, braces, line breaks, odd bytes shown, a very long path, and
    control characters that would drive a terminal (a title or colour
    sequence, a carriage return over the line's start, a forged line), which
    a message writes escaped; every other character, a backslash included,
    as it stands. */
std::vector<HostileName> hostileNames()
{
    std::vector<HostileName> names;
    for (const char* same :
         { ": it is ", "Lesson: it is hard.mid", "/home/Pipes: it is home/Cornavox/local/vorn_preferences.xml",
           "Jig: it is a folder.bww", "{file}", "{reason}: {count}", "}{", "{", "/x/\\xff\\xfe.bww",
           "\\x1B is four characters", "12 bytes", "\"a\": b (c); d", "", " ",
           // A no-break space, U+00A1, U+00FF, letters, a sign, a note: the
           // characters just past the controls stand as they are.
           "\xc2\xa0\xc2\xa1\xc3\xbf \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5 ~" })
        names.push_back ({ utf8 (same), utf8 (same) });
    const struct
    {
        const char *name, *written;
    } controls[] = {
        { "osc\x1b]0;PWNED\x07.mid", "osc\\x1B]0;PWNED\\x07.mid" },
        { "tune\x1b[31m.bww", "tune\\x1B[31m.bww" },
        { "cr.mid\rOVERWRITTEN", "cr.mid\\x0DOVERWRITTEN" },
        { "a\nb.bww", "a\\x0Ab.bww" },
        { "a\n: b\n(and 3 more)", "a\\x0A: b\\x0A(and 3 more)" },
        { "\x01tab\tunit\x1f", "\\x01tab\\x09unit\\x1F" },
        { "del\x7f.mid", "del\\x7F.mid" },
        { "\xc2\x80"
          "csi\xc2\x9b"
          "31m nel\xc2\x85.bww",
          "\\x80csi\\x9B31m nel\\x85.bww" },
    };
    for (auto& c : controls)
        names.push_back ({ utf8 (c.name), utf8 (c.written) });
    const auto path = "/" + juce::String::repeatedString ("Pipes: it is home/", 222) + "tune.bww";
    names.push_back ({ path, path });
    // Every template of the table, in each language, as one name; the line
    // breaks between them and within them are its only controls.
    juce::String all;
    for (auto& entry : MessageTable::all())
        for (auto language : languages)
            all += entry.in (language) + "\n";
    names.push_back ({ all, all.replace ("\n", "\\x0A") });
    return names;
}

/** A value of kind for a placeholder: the name for a text, a number, or a
    message holding the name. */
Message::Value valueOf (MessageTable::Kind kind, const juce::String& name)
{
    switch (kind)
    {
    case MessageTable::Kind::whole:
        return Message::Value::whole (8388608);
    case MessageTable::Kind::decimal:
        return Message::Value::decimal ({ 9.04, 1 });
    case MessageTable::Kind::message:
        return Message::Value::message (Messages::fileProblem (name, Messages::noSuchFile()));
    case MessageTable::Kind::text:
        break;
    }
    return Message::Value::text (name);
}

/** What valueOf's value of kind is written as in language. */
juce::String writtenValue (MessageTable::Kind kind, const juce::String& name, Language language)
{
    static const std::map<Language, const char*> numbers { { Language::english, "8388608" },
                                                           { Language::french,
                                                             "8\xc2\xa0"
                                                             "388\xc2\xa0"
                                                             "608" },
                                                           { Language::spanish,
                                                             "8\xc2\xa0"
                                                             "388\xc2\xa0"
                                                             "608" } };
    switch (kind)
    {
    case MessageTable::Kind::whole:
        return utf8 (numbers.at (language));
    case MessageTable::Kind::decimal:
        return language == Language::english ? "9.0" : "9,0";
    case MessageTable::Kind::message:
    {
        const auto& problem = *MessageTable::find ("file_problem");
        return filled (problem.in (language),
                       { { "file", name }, { "reason", MessageTable::find ("no_such_file")->in (language) } });
    }
    case MessageTable::Kind::text:
        break;
    }
    return name;
}
} // namespace

TEST (MessageTable, EachMessageInTheThreeLanguagesWithTheSamePlaceholders)
{
    ASSERT_GT (MessageTable::size(), 200);
    std::set<juce::String> keys;
    for (auto& entry : MessageTable::all())
    {
        SCOPED_TRACE (entry.key);
        EXPECT_TRUE (keys.insert (entry.key).second) << "a key twice";
        auto english = placeholdersOf (entry.in (Language::english));
        ASSERT_EQ (english.size(), entry.placeholderCount);
        for (int i = 0; i < entry.placeholderCount; ++i)
            EXPECT_EQ (english[i], "{" + juce::String (entry.placeholders[i].name) + "}") << "in the English order";
        english.sort (false);
        for (auto language : languages)
        {
            const auto text = entry.in (language);
            EXPECT_TRUE (text.isNotEmpty());
            EXPECT_EQ (text.trim(), text) << "starts or ends with a space";
            auto names = placeholdersOf (text);
            names.sort (false);
            EXPECT_EQ (names, english) << text;
        }
    }
}

TEST (MessageTable, FrenchAndSpanishAreWrittenInTheirOwnWords)
{
    // A text copied from the English, or a term left in it, shows an English
    // word; the interface calls a preset an instrument in every language. The
    // names of a document's parts (FILE, NOTE) stay as the document has them.
    auto words = [] (const juce::String& text)
    {
        auto literal = text;
        for (auto& name : placeholdersOf (text))
            literal = literal.replace (name, " ");
        for (auto& choice : choicesOf (text))
            literal = literal.replace (choice.braced, " " + choice.singular + " " + choice.plural + " ");
        return juce::StringArray::fromTokens (literal, " /,.;:!?()\"'\n", "");
    };
    for (auto& entry : MessageTable::all())
        for (auto language : { Language::french, Language::spanish })
        {
            const auto written = words (entry.in (language));
            for (juce::String english : { "the", "could", "not", "is", "file", "preset", "presets", "chanter", "drone",
                                          "folder", "cannot", "no" })
                if (language == Language::french || english != "no")
                    EXPECT_FALSE (written.contains (english)
                                  || written.contains (english.substring (0, 1).toUpperCase() + english.substring (1)))
                        << entry.key << ": " << entry.in (language);
        }
}

TEST (Message, AnyNameComesOutByteForByteThroughEveryPlaceholderInEachLanguage)
{
    // A name is a value the message holds apart from its words: whatever it
    // holds (the table's own words and separators, braces, line breaks, a
    // path of 4,000 characters), each message writes it whole where its
    // template puts it, in each language, through every placeholder of
    // every message, as a text of its own or inside a nested reason; its
    // control characters escaped, so that it never drives a terminal nor
    // forges a line.
    const auto hostile = hostileNames();
    int written = 0;
    for (int index = 0; index < MessageTable::size(); ++index)
    {
        const auto& entry = MessageTable::at (index);
        // The message's own words above all, in each language.
        auto names = hostile;
        for (auto language : languages)
            names.push_back ({ entry.in (language), entry.in (language).replace ("\n", "\\x0A") });
        for (int held = 0; held < entry.placeholderCount; ++held)
        {
            const auto heldKind = entry.placeholders[held].kind;
            if (heldKind != MessageTable::Kind::text && heldKind != MessageTable::Kind::message)
                continue;
            for (auto& [name, writtenName] : names)
            {
                std::vector<Message::Value> values;
                for (int i = 0; i < entry.placeholderCount; ++i)
                    values.push_back (valueOf (entry.placeholders[i].kind, i == held ? name : "<other>"));
                const auto message = Message::ofEntry (index, values);
                ASSERT_FALSE (message.isEmpty()) << entry.key;
                for (auto language : languages)
                {
                    std::map<juce::String, juce::String> filling;
                    for (int i = 0; i < entry.placeholderCount; ++i)
                        filling[entry.placeholders[i].name]
                            = writtenValue (entry.placeholders[i].kind, i == held ? writtenName : "<other>", language);
                    const auto text = message.in (language);
                    ASSERT_EQ (text, filled (entry.in (language), filling))
                        << entry.key << " {" << entry.placeholders[held].name << "} holding " << name.substring (0, 80);
                    ASSERT_TRUE (text.contains (writtenName));
                    ++written;
                }
            }
        }
    }
    EXPECT_GT (written, 10000);
}

TEST (Message, ACountedNounTakesTheSingularOrThePluralAsItsLanguageDoes)
{
    // Each count of the table's messages at 0, 1 and 2, in each language:
    // English and Spanish put one thing in the singular, French zero or one.
    // The words as each language has them, # standing for the count.
    using Forms = const char* const[3][2];
    Forms bytes = { { "# byte", "# bytes" }, { "# octet", "# octets" }, { "# byte", "# bytes" } };
    Forms samples = { { "# sample", "# samples" },
                      { "# \xc3\xa9"
                        "chantillon",
                        "# \xc3\xa9"
                        "chantillons" },
                      { "# muestra", "# muestras" } };
    Forms channels = { { "# channel", "# channels" }, { "# canal", "# canaux" }, { "# canal", "# canales" } };
    Forms presets
        = { { "# preset", "# presets" }, { "# instrument", "# instruments" }, { "# instrumento", "# instrumentos" } };
    Forms semitones
        = { { "# semitone", "# semitones" }, { "# demi-ton", "# demi-tons" }, { "# semitono", "# semitonos" } };
    Forms levels
        = { { "more than # deep", "more than # deep" }, { "# niveau", "# niveaux" }, { "# nivel", "# niveles" } };
    Forms most = { { "first # is listed", "first # are listed" },
                   { "les premiers, # au plus", "les premiers, # au plus" },
                   { "los primeros, # como mucho", "los primeros, # como mucho" } };
    Forms more = { { "(and # more)", "(and # more)" },
                   { "(et # autre)", "(et # autres)" },
                   { "(y # m\xc3\xa1s)", "(y # m\xc3\xa1s)" } };
    Forms bits = { { "# bit at", "# bits at" }, { "# bit \xc3\xa0", "# bits \xc3\xa0" }, { "# bit a", "# bits a" } };
    Forms notes
        = { { "has # note", "has # notes" }, { "qui en a #", "qui en a #" }, { "tiene # nota", "tiene # notas" } };
    Forms side = { { "# pixel a side", "# pixels a side" },
                   { "# pixel de c\xc3\xb4t\xc3\xa9", "# pixels de c\xc3\xb4t\xc3\xa9" },
                   { "# p\xc3\xadxel de lado", "# p\xc3\xadxeles de lado" } };
    Forms pixels = { { "# pixel in all", "# pixels in all" },
                     { "# pixel en tout", "# pixels en tout" },
                     { "# p\xc3\xadxel en total", "# p\xc3\xadxeles en total" } };
    Forms scans = { { "# scan", "# scans" }, { "# passe", "# passes" }, { "# pasada", "# pasadas" } };
    Forms tracks = { { "# track", "# tracks" }, { "# piste", "# pistes" }, { "# pista", "# pistas" } };
    Forms frames = { { "# frame per", "# frames per" },
                     { "# image par", "# images par" },
                     { "# fotograma por", "# fotogramas por" } };
    Forms bars = { { "# bar", "# bars" }, { "# mesure", "# mesures" }, { "# comp\xc3\xa1s", "# compases" } };
    const struct
    {
        const char* key;
        const char* counted; // at 0, 1 and 2; any other whole number is 5
        Forms& forms;
    } cases[] = {
        { "larger_than", "count", bytes },
        { "xml_too_deep", "count", levels },
        { "device_settings_too_many_channels", "count", channels },
        { "preset_lists_left_out", "count", bytes },
        { "preset_lists_left_out", "total", bytes },
        { "list_too_large", "count", bytes },
        { "lists_too_large", "count", bytes },
        { "list_more_than_announced", "count", bytes },
        { "folder_too_many_presets", "count", presets },
        { "folder_too_many_presets", "most", most },
        { "folder_full", "count", presets },
        { "library_file_too_large", "count", bytes },
        { "and_more", "count", more },
        { "wav_writer_refused", "bits", bits },
        { "sample_file_too_short", "count", samples },
        { "start_past_end", "count", samples },
        { "fundamental_not_a_note", "count", notes },
        { "chunk_too_large", "count", bytes },
        { "chunk_too_large_for_kind", "count", bytes },
        { "audio_channels", "count", channels },
        { "audio_too_long", "count", samples },
        { "audio_shorter_than_claimed", "count", samples },
        { "audio_shorter_than_claimed", "bytes", bytes },
        { "entry_too_large_bytes", "count", bytes },
        { "picture_too_large", "side", side },
        { "picture_too_large", "pixels", pixels },
        { "jpeg_too_many_scans", "count", scans },
        { "midi_larger_than", "count", bytes },
        { "midi_track_count", "count", tracks },
        { "midi_smpte_rate", "rate", frames },
        { "abc_too_long", "bars", bars },
        { "note_pairs_refused", "most", semitones },
        { "fingering_entries_refused", "most", semitones },
    };

    // words stand in text as words of their own, not inside longer ones.
    auto holds = [] (const juce::String& text, const juce::String& words)
    {
        for (int at = text.indexOf (words); at >= 0; at = text.indexOf (at + 1, words))
        {
            const auto end = at + words.length();
            if ((at == 0 || !juce::CharacterFunctions::isLetterOrDigit (text[at - 1]))
                && (end == text.length() || !juce::CharacterFunctions::isLetterOrDigit (text[end])))
                return true;
        }
        return false;
    };
    std::set<juce::String> covered;
    for (auto& c : cases)
    {
        covered.insert (juce::String (c.key) + " {" + c.counted + "}");
        const auto* entry = MessageTable::find (c.key);
        ASSERT_NE (entry, nullptr) << c.key;
        for (juce::int64 count : { 0, 1, 2 })
        {
            std::vector<Message::Value> values;
            for (int i = 0; i < entry->placeholderCount; ++i)
                values.push_back (
                    entry->placeholders[i].kind == MessageTable::Kind::whole
                        ? Message::Value::whole (juce::String (c.counted) == entry->placeholders[i].name ? count : 5)
                        : valueOf (entry->placeholders[i].kind, "x"));
            const auto message = Message::ofEntry (static_cast<int> (entry - MessageTable::all().begin()), values);
            ASSERT_FALSE (message.isEmpty()) << c.key;
            for (int language = 0; language < 3; ++language)
            {
                const bool singular = count == 1 || (count == 0 && languages[language] == Language::french);
                const auto text = message.in (languages[language]);
                const auto expected = utf8 (c.forms[language][singular ? 0 : 1]).replace ("#", juce::String (count));
                const auto other = utf8 (c.forms[language][singular ? 1 : 0]).replace ("#", juce::String (count));
                EXPECT_TRUE (holds (text, expected)) << c.key << " {" << c.counted << "} " << count << ": " << text;
                if (other != expected)
                    EXPECT_FALSE (holds (text, other)) << c.key << " {" << c.counted << "} " << count << ": " << text;
            }
        }
    }

    // Every count the table's words are chosen by is among the cases.
    std::set<juce::String> chosen;
    for (auto& entry : MessageTable::all())
        for (auto language : languages)
            for (auto& choice : choicesOf (entry.in (language)))
                chosen.insert (juce::String (entry.key) + " {" + choice.name + "}");
    EXPECT_EQ (chosen, covered);
}

TEST (Message, ValuesOfTheWrongKindOrNumberMakeNoMessage)
{
    const auto index = static_cast<int> (MessageTable::find ("larger_than") - MessageTable::all().begin());
    EXPECT_FALSE (Message::ofEntry (index, { Message::Value::whole (3) }).isEmpty());
    EXPECT_TRUE (Message::ofEntry (index, { Message::Value::text ("3") }).isEmpty());
    EXPECT_TRUE (Message::ofEntry (index, {}).isEmpty());
    EXPECT_TRUE (Message::ofEntry (MessageTable::size(), {}).isEmpty());
    EXPECT_TRUE (Message::ofEntry (-1, {}).isEmpty());
}

TEST (Message, ReasonsNestAndLinesFollowEachOtherInEachLanguage)
{
    const auto path = utf8 ("/home/é/Cornavox/local/vorn_preferences.xml");
    const auto notRead = Messages::preferencesNotRead (Messages::fileProblem (path, Messages::documentCutShort()));
    EXPECT_EQ (notRead.inEnglish(),
               "Your preferences could not be read (" + path
                   + ": the document is cut short). They start from their defaults; a copy of the file is kept when "
                     "they are next saved.");
    EXPECT_EQ (notRead.in (Language::french),
               utf8 ("Vos préférences n'ont pas pu être lues (/home/é/Cornavox/local/vorn_preferences.xml\xc2\xa0: le "
                     "document est tronqué). Elles reprennent leurs valeurs par défaut\xc2\xa0; une copie du fichier "
                     "sera gardée à leur prochain enregistrement."));
    EXPECT_EQ (notRead.getKey(), "preferences_not_read");
    EXPECT_EQ (notRead.getValues().at (0).getMessage().getValues().at (0).getText(), path);

    const auto lines
        = Message::lines ({ Messages::fileProblem ("/x/a.PST", Messages::listTooLarge (9000)), Messages::andMore (3) });
    EXPECT_EQ (lines.inEnglish(), "/x/a.PST: 9000 bytes, more than a list may hold\n(and 3 more)");
    EXPECT_EQ (lines.in (Language::spanish),
               utf8 ("/x/a.PST: 9000 bytes, más de lo que puede ocupar una lista\n(y 3 más)"));

    // What the window does to a name too long for it, and only to names.
    const auto shortened = notRead.in (Language::spanish, [] (const juce::String& text) { return "[" + text + "]"; });
    EXPECT_TRUE (shortened.contains ("([" + path + "]: el documento"));
    EXPECT_EQ (notRead, Messages::preferencesNotRead (Messages::fileProblem (path, Messages::documentCutShort())));
    EXPECT_NE (notRead,
               Messages::preferencesNotRead (Messages::fileProblem (path + "x", Messages::documentCutShort())));
}

TEST (MessageTable, NumbersAsEachLanguageWritesThem)
{
    struct Case
    {
        double number;
        int places; // -1: a whole number
        const char *english, *french; // Spanish writes them as French does
        int significant = 0; // above zero: the shortest form of at most so many digits
    } cases[] = {
        { 8388608, -1, "8388608",
          "8\xc2\xa0"
          "388\xc2\xa0"
          "608" },
        { 4000, -1, "4000", "4000" },
        { 12345, -1, "12345",
          "12\xc2\xa0"
          "345" },
        { -1234567, -1, "-1234567",
          "-1\xc2\xa0"
          "234\xc2\xa0"
          "567" },
        { 0, -1, "0", "0" },
        { 9.04, 1, "9.0", "9,0" },
        { 2.95, 2, "2.95", "2,95" },
        { 1234567.25, 2, "1234567.25",
          "1\xc2\xa0"
          "234\xc2\xa0"
          "567,25" },
        { -0.5, 1, "-0.5", "-0,5" },
        { 466.16376, 0, "466.164", "466,164", 6 },
        { 100, 0, "100", "100", 6 },
        { 12345.5, 0, "12345.5",
          "12\xc2\xa0"
          "345,5",
          15 },
        { -1.5e20, 0, "-1.5e+20", "-1,5e+20", 15 },
    };
    for (auto& c : cases)
        for (auto language : languages)
        {
            const auto written = c.significant > 0 ? MessageTable::shortestNumber (c.number, c.significant, language)
                : c.places < 0 ? MessageTable::wholeNumber (static_cast<juce::int64> (c.number), language)
                               : MessageTable::decimalNumber (c.number, c.places, language);
            EXPECT_EQ (written, utf8 (language == Language::english ? c.english : c.french)) << c.english;
        }
    EXPECT_EQ (Messages::largerThan (8388608).in (Language::french),
               utf8 ("plus de 8\xc2\xa0"
                     "388\xc2\xa0"
                     "608 octets"));
}

TEST (Message, ADictionarysTextIsWrittenInTheLanguageAsked)
{
    const auto error = Message::interfaceText ("_error");
    EXPECT_EQ (error.inEnglish(), "_error") << "without dictionaries, the label";
    const Translation::Hold translation;
    EXPECT_EQ (error.inEnglish(), "Error");
    EXPECT_EQ (error.in (Language::french), "Erreur");
    EXPECT_EQ (error.getLabel(), "_error");
    EXPECT_EQ (Message::interfaceText ("_no_such_label").in (Language::spanish), "_no_such_label");
}

TEST (Status, AFailureHoldsItsMessage)
{
    EXPECT_TRUE (Status::ok().wasOk());
    EXPECT_FALSE (Status::ok().failed());
    EXPECT_TRUE (Status::ok().getMessage().isEmpty());
    const auto failed = Status::fail (Messages::noSuchFile());
    EXPECT_TRUE (failed.failed());
    EXPECT_EQ (failed.getMessage().inEnglish(), "no such file");
}
