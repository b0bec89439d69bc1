#include <gtest/gtest.h>

#include "params/OwnMessages.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace
{
using Language = OwnMessages::Language;
constexpr Language languages[] = { Language::english, Language::french, Language::spanish };

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

bool holdsANumber (const juce::String& placeholder)
{
    return placeholder == "{count}" || placeholder == "{total}";
}

/** What stands for a placeholder: "<file>" for "{file}"..., a number for those that hold one. */
juce::String standIn (const juce::String& placeholder)
{
    return holdsANumber (placeholder) ? "12" : "<" + placeholder.removeCharacters ("{}") + ">";
}

/** The template with each placeholder filled by its stand-in. */
juce::String filled (const juce::String& text)
{
    auto result = text;
    for (auto& name : OwnMessages::placeholdersOf (text))
        result = result.replace (name, standIn (name));
    return result;
}

juce::StringArray sorted (juce::StringArray names)
{
    names.sort (false);
    return names;
}

const OwnMessages::Entry& entryOf (const char* key)
{
    for (auto& entry : OwnMessages::entries())
        if (entry.key == key)
            return entry;
    throw std::runtime_error (std::string ("no message ") + key);
}

/** The template's texts between two placeholders. */
juce::StringArray betweenPlaceholders (const juce::String& text)
{
    juce::StringArray between;
    const auto placeholders = OwnMessages::placeholdersOf (text);
    for (int i = 0; i + 1 < placeholders.size(); ++i)
        between.add (text.fromFirstOccurrenceOf (placeholders[i], false, false)
                         .upToFirstOccurrenceOf (placeholders[i + 1], false, false));
    between.removeEmptyStrings();
    return between;
}

bool isTranslated (const juce::String& placeholder)
{
    return placeholder.startsWith ("{reason") || placeholder == "{lines}";
}

/** The template with its placeholders filled in one pass, so that a value
    holding braces stays as it is: each by its value in values, else by
    reason for a message's placeholder, else by its stand-in. */
juce::String filledWith (const juce::String& text, const std::map<juce::String, juce::String>& values,
                         const juce::String& reason = {})
{
    juce::String result;
    for (int i = 0; i < text.length(); ++i)
    {
        const auto close = text[i] == '{' ? text.indexOfChar (i, '}') : -1;
        if (close < 0)
        {
            result += text[i];
            continue;
        }
        const auto name = text.substring (i + 1, close);
        const auto value = values.find (name);
        const auto translated = isTranslated ("{" + name + "}") && reason.isNotEmpty();
        result += value != values.end() ? value->second : translated ? reason : standIn ("{" + name + "}");
        i = close;
    }
    return result;
}
} // namespace

TEST (OwnMessages, EachMessageInTheThreeLanguagesWithTheSamePlaceholders)
{
    ASSERT_GT (OwnMessages::entries().size(), 100u);
    std::set<juce::String> keys, englishTexts;
    for (auto& entry : OwnMessages::entries())
    {
        SCOPED_TRACE (entry.key);
        EXPECT_TRUE (keys.insert (entry.key).second) << "a key twice";
        EXPECT_TRUE (englishTexts.insert (entry.in (Language::english)).second) << "an English text twice";
        const auto english = entry.in (Language::english);
        for (auto language : languages)
        {
            const auto& text = entry.in (language);
            EXPECT_TRUE (text.isNotEmpty());
            EXPECT_EQ (sorted (OwnMessages::placeholdersOf (text)), sorted (OwnMessages::placeholdersOf (english)))
                << text;
            EXPECT_EQ (text.trim(), text) << "starts or ends with a space";
        }

        // Read back from the English: each placeholder is text between literal
        // words, never beside another, and never the whole message.
        auto literal = english;
        for (auto& name : OwnMessages::placeholdersOf (english))
        {
            EXPECT_FALSE (english.contains (name + "{")) << "two placeholders side by side";
            literal = literal.replace (name, "");
        }
        EXPECT_TRUE (literal.trim().isNotEmpty()) << "no words of its own";
    }
}

TEST (OwnMessages, FrenchAndSpanishAreWrittenInTheirOwnWords)
{
    // A text copied from the English, or a term left in it, shows an English
    // word; the interface calls a preset an instrument in every language. The
    // names of a document's parts (FILE, NOTE) stay as the document has them.
    auto words = [] (const juce::String& text)
    {
        auto literal = text;
        for (auto& name : OwnMessages::placeholdersOf (text))
            literal = literal.replace (name, " ");
        return juce::StringArray::fromTokens (literal, " /,.;:!?()\"'\n", "");
    };
    for (auto& entry : OwnMessages::entries())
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

TEST (OwnMessages, EachMessageIsFoundWithItsPlaceholdersTexts)
{
    // Every template filled with texts that are not messages comes out as
    // the same template in each language, filled with the same texts.
    for (auto& entry : OwnMessages::entries())
        for (auto language : languages)
            EXPECT_EQ (OwnMessages::translate (filled (entry.in (Language::english)), language),
                       filled (entry.in (language)))
                << entry.key;
}

TEST (OwnMessages, NamesAndSystemWordsStayInsideTheTranslatedSentence)
{
    struct Case
    {
        const char* english;
        Language language;
        const char* expected;
    };
    const Case cases[] = {
        // A problem inside a problem inside the warning, the file name kept.
        { "Your preferences could not be read (/home/é/Cornavox/local/vorn_preferences.xml: the document is cut "
          "short). They start from their defaults; a copy of the file is kept when they are next saved.",
          Language::french,
          "Vos préférences n'ont pas pu être lues (/home/é/Cornavox/local/vorn_preferences.xml : le document est "
          "tronqué). Elles reprennent leurs valeurs par défaut ; une copie du fichier sera gardée à leur prochain "
          "enregistrement." },
        { "Your preset list /tmp/a (1).PST could not be read (the document is cut short). A copy of it will be "
          "kept when presets are next saved.",
          Language::spanish,
          "No se ha podido leer tu lista de instrumentos /tmp/a (1).PST (el documento está truncado). Se guardará "
          "una copia la próxima vez que se guarden los instrumentos." },
        // The kind of file is translated, the system's words are kept.
        { "/x/tune.bww: a named pipe, not a regular file", Language::french,
          "/x/tune.bww : un tube nommé, pas un fichier ordinaire" },
        { "Could not write /x/y.xml: it is a socket; it was left alone", Language::spanish,
          "No se ha podido escribir /x/y.xml: es un socket; se ha dejado como estaba" },
        { "Your preferences could not be saved. Could not write /x/p.xml: Permission denied", Language::french,
          "Vos préférences n'ont pas pu être enregistrées. Impossible d'écrire /x/p.xml : Permission denied" },
        // A file name that looks like a message's end is still a name.
        { "/x/a: no such file: no such file", Language::spanish, "/x/a: no such file: el archivo no existe" },
        // A count is a number: a file name is not read as part of one.
        { "/x/a.PST: 9000 bytes, more than a list may hold", Language::french,
          "/x/a.PST : 9000 octets, plus qu'une liste ne peut en contenir" },
        // The exit code may end at either "): ": read either way, the
        // message would say something else, so it stays as written.
        { "abcm2ps wrote no PostScript (exit code /x/a): b): none", Language::french,
          "abcm2ps wrote no PostScript (exit code /x/a): b): none" },
        // Line by line, with the count of the lines left out.
        { "/x/\\xff\n(and 3 more)", Language::french, "/x/\\xff\n(et 3 autres)" },
        // What is no message of ours stays as it is, in every language.
        { "Erreur", Language::french, "Erreur" },
        { "Input/output error", Language::spanish, "Input/output error" },
        { "{file}: {reason}", Language::english, "{file}: {reason}" },
        { "", Language::french, "" },
    };
    for (auto& c : cases)
        EXPECT_EQ (OwnMessages::translate (utf8 (c.english), c.language), utf8 (c.expected)) << c.english;
}

TEST (OwnMessages, EnglishStaysAsWritten)
{
    const auto text = utf8 ("Your preset list /x could not be read (the document is cut short). A copy of it will "
                            "be kept when presets are next saved.");
    EXPECT_EQ (OwnMessages::translate (text, Language::english), text);
    // Without a translation (cornavox-offline, the console) the interface's language is English.
    EXPECT_EQ (OwnMessages::inInterfaceLanguage (text), text);
}

TEST (OwnMessages, ANameComesOutAsItStandsWhateverItHolds)
{
    // Whichever placeholder of whichever message holds it, a name comes out
    // byte for byte in French and Spanish, though it holds the table's own
    // separators (": ", " (", a quote), a line break, braces, or a message of
    // the table's, and its message's reason is itself a message. A name that
    // holds the text between its placeholder and the next one may end at
    // either: that message cannot be read with confidence, and stays as written.
    const char* const names[]
        = { "/x/a: b.bww",      "a (1).bww", "/x/a (b: c).PST", "/x/a): b", "a\nb.bww", "a\n: b",
            "{file}: {reason}", "}{",        "no such file",    "a folder", "\"a\": b", "a: no, b" };
    const auto& reason = entryOf ("no_such_file");
    for (auto& entry : OwnMessages::entries())
        for (auto& placeholder : OwnMessages::placeholdersOf (entry.in (Language::english)))
        {
            if (isTranslated (placeholder) || holdsANumber (placeholder))
                continue;
            const auto held = placeholder.removeCharacters ("{}");
            const auto between = betweenPlaceholders (entry.in (Language::english));
            for (auto* name : names)
            {
                const auto english = filledWith (entry.in (Language::english), { { held, utf8 (name) } },
                                                 reason.in (Language::english));
                const bool ambiguous = std::any_of (between.begin(), between.end(),
                                                    [&] (auto& text) { return utf8 (name).contains (text); });
                for (auto language : { Language::french, Language::spanish })
                {
                    const auto translated = OwnMessages::translate (english, language);
                    if (!ambiguous || translated != english)
                        EXPECT_EQ (translated,
                                   filledWith (entry.in (language), { { held, utf8 (name) } }, reason.in (language)))
                            << entry.key << " " << placeholder << " holding " << name;
                }
            }
        }
}

TEST (OwnMessages, ALongMessageIsReadWhole)
{
    // However many lines or however long a name, the message is read to its
    // end: each name comes out as it stands inside its sentence, translated.
    auto written = [] (const char* key, Language language, const std::map<juce::String, juce::String>& values)
    { return filledWith (entryOf (key).in (language), values); };
    auto aFileProblem = [&] (const juce::String& name, const char* key, Language language,
                             const std::map<juce::String, juce::String>& values = {}) {
        return written ("file_problem", language, { { "file", name }, { "reason", written (key, language, values) } });
    };

    juce::StringArray names;
    for (int i = 0; i < 200; ++i)
        names.add ("/lib/a: " + juce::String (i) + ".PST");
    const auto colons = "/x/" + juce::String::repeatedString ("a: ", 1333) + "b.bww";
    const auto bare = "/x/" + juce::String::repeatedString (": ", 2000) + "b.bww";
    for (auto language : languages)
    {
        const auto listsLeftOut = [&] (Language in)
        {
            juce::StringArray linesIn;
            for (auto& name : names)
                linesIn.add (aFileProblem (name, "list_too_large", in, { { "count", "9000" } }));
            return written ("preset_lists_left_out", in,
                            { { "count", "8000" }, { "total", "64000" }, { "lines", linesIn.joinIntoString ("\n") } });
        };
        EXPECT_EQ (OwnMessages::translate (listsLeftOut (Language::english), language), listsLeftOut (language));

        for (auto& name : { colons, bare })
        {
            const auto notRead = [&] (Language in) {
                return written ("preferences_not_read", in, { { "reason", aFileProblem (name, "no_such_file", in) } });
            };
            EXPECT_EQ (OwnMessages::translate (notRead (Language::english), language), notRead (language));
            const auto notWritten = [&] (Language in)
            {
                const auto aFolder = written ("it_is", in, { { "reason", written ("kind_folder", in, {}) } });
                return written ("could_not_write", in, { { "file", name }, { "reason", aFolder } });
            };
            EXPECT_EQ (OwnMessages::translate (notWritten (Language::english), language), notWritten (language));
        }
    }
}

TEST (OwnMessages, AMessageNestedDeeperThanOursStaysAsWritten)
{
    // Never a reading cut short: what would take too long to read is shown as it is.
    const auto deep = juce::String::repeatedString ("it is ", 2000) + "a folder";
    EXPECT_EQ (OwnMessages::translate (deep, Language::french), deep);
}
