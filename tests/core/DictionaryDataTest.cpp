// Checks on the three dictionaries embedded in the program, read straight from
// the embedded data so they hold whatever loads them.

#include <gtest/gtest.h>

#include "CoreResources.h"

#include <juce_core/juce_core.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BuildPaths.h"

namespace
{
struct Entry
{
    juce::String label, text;
};

struct Dictionary
{
    juce::String file, language, userManual, rootTag;
    std::vector<Entry> entries;
    bool parsed = false;

    /** The text the loader keeps for label: the first non-empty one. */
    juce::String textOf (const juce::String& label) const
    {
        for (auto& e : entries)
            if (e.label == label && e.text.isNotEmpty())
                return e.text;
        return {};
    }
};

Dictionary readDictionary (const char* file, const char* data, int size)
{
    Dictionary d;
    d.file = file;
    auto root = juce::XmlDocument::parse (juce::String::fromUTF8 (data, size));
    if (root == nullptr)
        return d;
    d.parsed = true;
    d.rootTag = root->getTagName();
    d.language = root->getStringAttribute ("language");
    d.userManual = root->getStringAttribute ("user_manual");
    for (auto* child : root->getChildIterator())
        d.entries.push_back ({ child->getStringAttribute ("label"), child->getStringAttribute ("translation") });
    return d;
}

const std::vector<Dictionary>& dictionaries()
{
    static const std::vector<Dictionary> all {
        readDictionary ("dictionary_en.xml", CoreResources::dictionary_en_xml, CoreResources::dictionary_en_xmlSize),
        readDictionary ("dictionary_fr.xml", CoreResources::dictionary_fr_xml, CoreResources::dictionary_fr_xmlSize),
        readDictionary ("dictionary_es.xml", CoreResources::dictionary_es_xml, CoreResources::dictionary_es_xmlSize),
    };
    return all;
}

/** Labels in order of first appearance. */
std::vector<juce::String> labelsOf (const Dictionary& d)
{
    std::vector<juce::String> labels;
    std::set<juce::String> seen;
    for (auto& e : d.entries)
        if (seen.insert (e.label).second)
            labels.push_back (e.label);
    return labels;
}

// ---------------------------------------------------------------------------
// Labels in the sources. Every text the system shows is written in the code as
// a label beginning with "_", so a scan of the string literals finds them all,
// including those added later, without a hand-kept list.

/** String literals of one C++ source, comments, character literals and raw
    strings left out. */
std::vector<std::string> stringLiterals (const std::string& source)
{
    std::vector<std::string> literals;
    const size_t n = source.size();
    size_t i = 0;
    while (i < n)
    {
        const char c = source[i];
        if (c == '/' && i + 1 < n && source[i + 1] == '/')
        {
            i = source.find ('\n', i);
            if (i == std::string::npos)
                break;
        }
        else if (c == '/' && i + 1 < n && source[i + 1] == '*')
        {
            i = source.find ("*/", i + 2);
            if (i == std::string::npos)
                break;
            i += 2;
        }
        else if (c == '\'')
        {
            // A quote right after a digit or letter is a digit separator (1'000).
            if (i > 0 && std::isalnum (static_cast<unsigned char> (source[i - 1])))
            {
                ++i;
                continue;
            }
            for (++i; i < n && source[i] != '\''; ++i)
                if (source[i] == '\\')
                    ++i;
            ++i;
        }
        else if (c == '"' && i > 0 && source[i - 1] == 'R')
        {
            // Raw string: embedded documents, not labels.
            auto open = source.find ('(', i);
            if (open == std::string::npos)
                break;
            auto close = source.find (")" + source.substr (i + 1, open - i - 1) + "\"", open);
            if (close == std::string::npos)
                break;
            i = close + (open - i) + 1;
        }
        else if (c == '"')
        {
            std::string text;
            for (++i; i < n && source[i] != '"' && source[i] != '\n'; ++i)
            {
                if (source[i] == '\\' && i + 1 < n)
                    ++i;
                text += source[i];
            }
            ++i;
            literals.push_back (text);
        }
        else
        {
            ++i;
        }
    }
    return literals;
}

/** Literals that begin with "_" but are not labels:
    - substrings of component names that choose how the look-and-feel draws a widget;
    - the endings of embedded resource names ("builtin_chanter_07" + "_ctm");
    - "_" followed by a single letter: knob colour suffixes and flats in ABC notation. */
bool isKnownNonLabel (const std::string& text)
{
    static const std::set<std::string> componentNameMarks { "_tab",  "_red",  "_lcd",     "_ecran", "_rot", "_deg",
                                                            "_deg2", "_deg3", "_deg4",    "_blue",  "_st1", "_st12",
                                                            "_st2",  "_PCB",  "_contact", "_manual" };
    static const std::set<std::string> resourceNameEndings { "_xml",  "_ctm", "_png", "_jpg",  "_svg", "_wav", "_aif",
                                                             "_aiff", "_ttf", "_otf", "_html", "_txt", "_csv", "_zip" };
    return componentNameMarks.count (text) > 0 || resourceNameEndings.count (text) > 0 || text.size() == 2;
}

/** A literal that has the shape of a label: "_" then a letter or digit, then the
    characters labels use. A literal ending in "_" is the prefix of a label the
    code completes (a numbered family), not a label. */
bool looksLikeLabel (const std::string& text)
{
    if (text.size() < 2 || text[0] != '_' || text.back() == '_' || !std::isalnum (static_cast<unsigned char> (text[1])))
        return false;
    for (unsigned char ch : text)
        if (!(std::isalnum (ch) || ch == '_' || ch == '/' || ch == '?' || ch == '\'' || ch == ' '))
            return false;
    return !isKnownNonLabel (text);
}

/** Attribute values of an XML document (the embedded documents name the
    chanter modes, shown in the mode list, by label). */
std::vector<std::string> attributeValues (const std::string& document)
{
    std::vector<std::string> values;
    for (auto start = document.find ("=\""); start != std::string::npos; start = document.find ("=\"", start))
    {
        start += 2;
        auto end = document.find ('"', start);
        if (end == std::string::npos)
            break;
        values.push_back (document.substr (start, end - start));
        start = end + 1;
    }
    return values;
}

/** label -> first source file (relative) that names it. */
std::map<std::string, std::string> labelsInSources (const juce::File& root)
{
    static const char* folders[]
        = { "platform", "params", "engine", "effects", "midi", "tunes", "ui", "screens", "app", "tools", "offline" };
    std::map<std::string, std::string> found;
    for (auto* folder : folders)
    {
        auto dir = root.getChildFile (folder);
        if (!dir.isDirectory())
            continue;
        for (auto& entry : juce::RangedDirectoryIterator (dir, true, "*.h;*.cpp", juce::File::findFiles))
        {
            auto file = entry.getFile();
            for (auto& literal : stringLiterals (file.loadFileAsString().toStdString()))
                if (looksLikeLabel (literal))
                    found.emplace (literal, file.getRelativePathFrom (root).toStdString());
        }
    }

    // Documents embedded in the program, the dictionaries themselves aside.
    for (auto& entry : juce::RangedDirectoryIterator (root.getChildFile ("resources/core"), true, "*.xml;*.ctm",
                                                      juce::File::findFiles))
    {
        auto file = entry.getFile();
        if (file.getParentDirectory().getFileName() == "dictionaries")
            continue;
        for (auto& value : attributeValues (file.loadFileAsString().toStdString()))
            if (looksLikeLabel (value))
                found.emplace (value, file.getRelativePathFrom (root).toStdString());
    }
    return found;
}
} // namespace

TEST (DictionaryData, EachParsesWithItsLanguageAndManual)
{
    struct Expected
    {
        const char *language, *manual, *hints;
    };
    const Expected expected[] = { { "english", "manuals/manual_en.pdf", "evolutions_en.html" },
                                  { "français", "manuals/manuel_fr.pdf", "evolutions_fr.html" },
                                  { "español", "manuals/manual_es.pdf", "evolutions_en.html" } };
    ASSERT_EQ (dictionaries().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        auto& d = dictionaries()[i];
        SCOPED_TRACE (d.file);
        ASSERT_TRUE (d.parsed);
        EXPECT_EQ (d.rootTag, "DICTIONNAIRE");
        EXPECT_EQ (d.language, juce::String::fromUTF8 (expected[i].language));
        EXPECT_EQ (d.userManual, expected[i].manual);
        EXPECT_EQ (d.textOf ("_hints"), expected[i].hints);
        EXPECT_GT (d.entries.size(), 400u);
    }
}

TEST (DictionaryData, AllLanguagesCarryTheSameLabelsInTheSameOrder)
{
    auto english = labelsOf (dictionaries()[0]);
    EXPECT_EQ (english.size(), dictionaries()[0].entries.size()) << "a label appears twice in English";
    for (auto& d : dictionaries())
    {
        auto labels = labelsOf (d);
        for (size_t i = 0; i < std::max (labels.size(), english.size()); ++i)
        {
            ASSERT_LT (i, labels.size()) << d.file << " lacks " << english[i];
            ASSERT_LT (i, english.size()) << d.file << " has an extra label " << labels[i];
            ASSERT_EQ (labels[i], english[i]) << d.file << " at entry " << i;
        }
    }
}

TEST (DictionaryData, NoEntryIsEmpty)
{
    for (auto& d : dictionaries())
    {
        std::set<juce::String> seen;
        for (auto& e : d.entries)
        {
            EXPECT_TRUE (e.label.isNotEmpty()) << d.file;
            // The only empty text allowed is a later Spanish duplicate, which the
            // loader skips so that the label keeps its first text.
            const bool fallsBack = d.language == juce::String::fromUTF8 ("español") && seen.count (e.label) > 0;
            EXPECT_TRUE (e.text.isNotEmpty() || fallsBack) << d.file << ": " << e.label;
            if (e.text.isNotEmpty())
                seen.insert (e.label);
        }
    }
}

TEST (DictionaryData, TermsStayInTheirLanguage)
{
    // The interface calls a preset an instrument in every language, and French
    // and Spanish name the parts of the pipe in their own words.
    auto hasWord = [] (const juce::String& text, const juce::String& word)
    {
        auto words = juce::StringArray::fromTokens (text.toLowerCase(), " /,.;:!?()'", "");
        return words.contains (word) || words.contains (word + "s");
    };
    for (size_t i = 0; i < 3; ++i)
    {
        auto& d = dictionaries()[i];
        for (auto& e : d.entries)
        {
            EXPECT_FALSE (hasWord (e.text, "preset")) << d.file << ": " << e.label;
            if (i > 0)
                for (auto* english : { "chanter", "drone", "reed", "tuning" })
                    EXPECT_FALSE (hasWord (e.text, english)) << d.file << ": " << e.label << " " << e.text;
        }
    }
}

TEST (DictionaryData, GivenRowsAreExact)
{
    struct Row
    {
        const char *label, *en, *fr, *es;
    };
    const Row rows[] = {
        { "_error", "Error", "Erreur", "Error" },
        { "_factory_preset_cant_be_deleted", "Factory instrument can't be deleted",
          "Un instrument usine ne peut être effacé", "Los ajustes predefinidos no se pueden eliminar" },
        { "_do_you_want_to_delete_the_preset", "Do you want to delete this instrument ?",
          "Voulez vous effacer cet instrument ?", "¿ Quieres eliminar el instrumento ?" },
        { "_Overwrite_confirmation", "Overwrite confirmation", "Confirmation d'écrasement", "Confirmar sobreescribir" },
        { "_file_already_exists", "File already exists", "Le fichier existe déjà", "El archivo ya existe" },
        { "_language", "LANGUAGE", "LANGUE", "IDIOMA" },
        { "_1/2_tone", "1/2 tone", "1/2 ton", "1/2 tono" },
    };
    for (auto& row : rows)
    {
        EXPECT_EQ (dictionaries()[0].textOf (row.label), juce::String::fromUTF8 (row.en));
        EXPECT_EQ (dictionaries()[1].textOf (row.label), juce::String::fromUTF8 (row.fr));
        EXPECT_EQ (dictionaries()[2].textOf (row.label), juce::String::fromUTF8 (row.es));
    }
}

TEST (DictionaryData, SourceScanFindsLabelsOnly)
{
    const std::string source = R"cpp(
        // "_in_a_comment" is not code
        /* nor "_in_a_block" */
        auto a = translate ("_yes");
        VornBoolParameter p ("KEY", "_drone_on", "_drones", false);
        char q = '"'; int big = 1'000;
        auto name = "vornLabel_lcd"; auto mark = "_lcd"; auto flat = "_B"; auto res = "_ctm";
        auto family = "_sensor_" + juce::String (3);
        auto quoted = "_You_can't_make_a_copy_of_a_preset_with_the_same_name";
    )cpp";
    std::vector<std::string> labels;
    for (auto& literal : stringLiterals (source))
        if (looksLikeLabel (literal))
            labels.push_back (literal);
    EXPECT_EQ (labels,
               (std::vector<std::string> { "_yes", "_drone_on", "_drones",
                                           "_You_can't_make_a_copy_of_a_preset_with_the_same_name" }));

    const std::string document = "<VORN_GAMME>\n  <TRANSPOSER name=\"_mode_dorian\" id=\"0\">\n"
                                 "    <NOTE noteIn=\"-12\" noteOut=\"-12\"/>\n  </TRANSPOSER>\n</VORN_GAMME>\n";
    labels.clear();
    for (auto& value : attributeValues (document))
        if (looksLikeLabel (value))
            labels.push_back (value);
    EXPECT_EQ (labels, std::vector<std::string> { "_mode_dorian" });
}

TEST (DictionaryData, EveryLabelInTheSourcesHasATextInEachLanguage)
{
    juce::File root (CORNAVOX_SOURCE_DIR);
    ASSERT_TRUE (root.getChildFile ("resources/core/dictionaries").isDirectory()) << root.getFullPathName();

    for (auto& [label, file] : labelsInSources (root))
        for (auto& d : dictionaries())
            EXPECT_TRUE (d.textOf (juce::String::fromUTF8 (label.c_str())).isNotEmpty())
                << d.file << " has no text for " << label << " (named in " << file << ")";
}
