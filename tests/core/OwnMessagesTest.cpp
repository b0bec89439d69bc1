#include <gtest/gtest.h>

#include "params/OwnMessages.h"

#include <set>

namespace
{
using Language = OwnMessages::Language;
constexpr Language languages[] = { Language::english, Language::french, Language::spanish };

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** The template with each placeholder filled: "{file}" by "<file>"... */
juce::String filled (const juce::String& text)
{
    auto result = text;
    for (auto& name : OwnMessages::placeholdersOf (text))
        result = result.replace (name, "<" + name.removeCharacters ("{}") + ">");
    return result;
}

juce::StringArray sorted (juce::StringArray names)
{
    names.sort (false);
    return names;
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
