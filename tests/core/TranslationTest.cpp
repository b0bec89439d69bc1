/*
 * Tests Translation and NotationManager against a fresh model, mostly by selecting items of the
 * global LANGUAGE and NOTATION enum parameters and reading the text that results. The embedded
 * dictionaries are checked word by word, and listener notifications are counted per change. A
 * Translation built from XML strings shows which documents and entries are kept. One thread
 * translates while another switches languages, and note names are traced in all three notations,
 * with "-" outside 0 to 127.
 */
#include <gtest/gtest.h>

#include "params/NotationManager.h"
#include "params/Translation.h"
#include "params/VornEnumParameter.h"
#include "params/VornParameterManager.h"
#include "platform/AppFolders.h"
#include "support/ParameterProbes.h"

#include <atomic>
#include <thread>

namespace cornavox::test
{

namespace
{
// Each test changes the language through this parameter, and the checks show that the selection
// reaches Translation.
VornEnumParameter& languageList()
{
    return VornParameterManager::requireGlobalParameter<VornEnumParameter> ("LANGUAGE");
}
} // namespace

TEST (Translation, EmbeddedDictionariesInEveryLanguage)
{
    FreshModel fresh;
    auto* translation = Translation::getInstance();
    // The names hold letters outside ASCII, so they pass through fromUTF8.
    juce::StringArray expected { "english", juce::String::fromUTF8 ("français"), juce::String::fromUTF8 ("español") };
    EXPECT_EQ (translation->getLanguages(), expected);

    struct Case
    {
        int languageId;
        const char* label;
        const char* text;
    };
    // Ids follow getLanguages from 1: 1 english, 2 français, 3 español. An unknown label comes
    // back as it stands, an empty label gives an empty string, and "_ERROR" shows that lookup is
    // case-sensitive.
    const Case cases[] = {
        { 1, "_error", "Error" },
        { 2, "_error", "Erreur" },
        { 3, "_error", "Error" },
        { 1, "_factory_preset_cant_be_deleted", "Factory instrument can't be deleted" },
        { 2, "_factory_preset_cant_be_deleted", "Un instrument usine ne peut être effacé" },
        { 3, "_factory_preset_cant_be_deleted", "Los ajustes predefinidos no se pueden eliminar" },
        { 3, "_do_you_want_to_delete_the_preset", "¿ Quieres eliminar el instrumento ?" },
        { 2, "_Overwrite_confirmation", "Confirmation d'écrasement" },
        { 3, "_file_already_exists", "El archivo ya existe" },
        { 1, "_language", "LANGUAGE" },
        { 2, "_language", "LANGUE" },
        { 3, "_1/2_tone", "1/2 tono" },
        { 1, "_no_such_label", "_no_such_label" },
        { 2, "", "" },
        { 1, "_ERROR", "_ERROR" },
    };
    for (auto& c : cases)
    {
        languageList().selectId (c.languageId, false);
        EXPECT_EQ (Translation::translate (c.label), juce::String::fromUTF8 (c.text))
            << c.label << " in " << c.languageId;
    }

    // Back to English, so the manual path is the English one.
    languageList().selectId (1, false);
    EXPECT_EQ (translation->getUserManualPath(),
               AppFolders::getLibraryFolder().getFullPathName() + "/manuals/manual_en.pdf");
    // getItemText takes an index from zero, so 1 is the item with id 2.
    EXPECT_EQ (languageList().getItemText (1), juce::String::fromUTF8 ("français"));
}

TEST (Translation, LanguageChangesNotifyOnce)
{
    FreshModel fresh;
    auto* translation = Translation::getInstance();
    // delivered() reports the notifications since its last reading, which is why the same
    // selection repeated reads 0.
    ListenerProbe listener (*translation);

    languageList().selectId (2, false);
    EXPECT_EQ (translation->getCurrentLanguage(), juce::String::fromUTF8 ("français"));
    EXPECT_EQ (listener.delivered(), 1);
    languageList().selectId (2, false);
    EXPECT_EQ (listener.delivered(), 0);
    languageList().selectId (-1, false); // no item: the language stays
    EXPECT_EQ (translation->getCurrentLanguage(), juce::String::fromUTF8 ("français"));
    EXPECT_EQ (listener.delivered(), 0);

    // An unknown name leaves the language as it is, yet one notification still goes out.
    translation->setLanguage ("klingon");
    EXPECT_EQ (translation->getCurrentLanguage(), juce::String::fromUTF8 ("français"));
    EXPECT_EQ (listener.delivered(), 1);

    translation->setLanguage (juce::String::fromUTF8 ("español"));
    // setLanguage moves the parameter's selection as well, to id 3.
    EXPECT_EQ (languageList().getSelectedId(), 3);
    EXPECT_EQ (listener.delivered(), 1);
    translation->setLanguage (juce::String::fromUTF8 ("español"));
    EXPECT_EQ (listener.delivered(), 0);
}

TEST (Translation, LoadingRulesOfDictionaries)
{
    juce::StringArray documents;
    for (auto* document :
         { "<DICTIONNAIRE language=\"english\" user_manual=\"m/en.pdf\">"
           "<MOT label=\"_a\" translation=\"A\"/><WORD label=\"_b\" translation=\"B\"/>"
           "<MOT label=\"_a\" translation=\"second A\"/><MOT label=\"_c\"/></DICTIONNAIRE>",
           "<DICTIONNAIRE user_manual=\"none.pdf\"><MOT label=\"_a\" translation=\"nameless\"/></DICTIONNAIRE>",
           "<DICTIONNAIRE language=\"broken\"><MOT label=\"_a\" translation=\"x\"/>",
           "<DICTIONNAIRE language=\"español\"><MOT label=\"_a\" translation=\"AA\"/>"
           "<MOT label=\"_r\" translation=\"R\"/><MOT label=\"_r\" translation=\"\"/></DICTIONNAIRE>" })
        documents.add (juce::String::fromUTF8 (document));
    // Of the four documents, the one without a language attribute and the one never closed are
    // dropped.
    Translation translation (documents);

    juce::StringArray expected { "english", juce::String::fromUTF8 ("español") };
    EXPECT_EQ (translation.getLanguages(), expected);
    EXPECT_EQ (translation.getCurrentLanguage(), "english");
    // Of the two "_a" entries, the first one is kept.
    EXPECT_EQ (translation.getText ("_a"), "A");
    EXPECT_EQ (translation.getText ("_b"), "B"); // any child element is an entry
    EXPECT_EQ (translation.getText ("_c"), "_c"); // no text: no entry
    EXPECT_EQ (translation.getText ("_r"), "_r"); // only the other language has it
    // The manual path is taken relative to the library folder.
    EXPECT_EQ (translation.getUserManualPath(), AppFolders::getLibraryFolder().getFullPathName() + "/m/en.pdf");

    translation.setLanguage (juce::String::fromUTF8 ("español"));
    // The index counts from zero, in the order the documents were kept.
    EXPECT_EQ (translation.getCurrentLanguageIndex(), 1);
    // The empty second "_r" makes no entry, so the first one stands.
    EXPECT_EQ (translation.getText ("_r"), "R");
    // "_b" exists only in the English document; with no entry the label comes back.
    EXPECT_EQ (translation.getText ("_b"), "_b");

    // With no documents, no language is current and every label comes back unchanged.
    Translation empty ({});
    EXPECT_EQ (empty.getCurrentLanguageIndex(), -1);
    EXPECT_EQ (empty.getText ("_a"), "_a");
    EXPECT_EQ (empty.getCurrentLanguage(), "");
}

TEST (Translation, TranslatesOnAnyThreadWhileTheLanguageChanges)
{
    FreshModel fresh;
    std::atomic<bool> stop { false };
    std::atomic<int> wrong { 0 };
    std::thread reader (
        [&]
        {
            while (!stop.load())
            {
                auto text = Translation::translate ("_language");
                // Any other result, such as a label or a blend of two dictionaries, counts as
                // wrong.
                if (text != "LANGUAGE" && text != "LANGUE" && text != "IDIOMA")
                    ++wrong;
            }
        });
    for (int i = 0; i < 300; ++i)
        languageList().selectId (1 + i % 3, false);
    stop.store (true);
    reader.join();
    EXPECT_EQ (wrong.load(), 0);
}

TEST (NotationManager, NamesNotesInEachNotation)
{
    FreshModel fresh;
    auto& notation = VornParameterManager::requireGlobalParameter<VornEnumParameter> ("NOTATION");
    EXPECT_EQ (notation.getSelectedId(), 1);
    EXPECT_EQ (notation.getItemText (2), "Scottish"); // the item shows its label's English text

    struct Case
    {
        int notationId;
        int note;
        const char* name;
    };
    // In notation 1 the octave is note / 12 - 2, so 69 gives A3 (69 / 12 = 5, minus 2 is 3) and 0
    // gives C-2. Notation 2 uses solfège with "b" for flats. Notation 3 names 68 to 83 on their
    // own, while 67 and 84 fall back to a letter and an octave.
    const Case cases[] = {
        { 1, 69, "A3" },  { 1, 70, "Bb3" },   { 1, 59, "B2" },   { 1, 12, "C-1" },     { 1, 0, "C-2" },
        { 1, 127, "G8" }, { 2, 60, "Do3" },   { 2, 67, "Sol3" }, { 2, 71, "Si3" },     { 2, 61, "Reb3" },
        { 3, 67, "G3" },  { 3, 68, "Low G" }, { 3, 72, "B" },    { 3, 83, "High A#" }, { 3, 84, "C5" },
        { 1, -1, "-" },   { 2, 128, "-" },    { 3, -1, "-" },
    };
    for (auto& c : cases)
    {
        notation.selectId (c.notationId, false);
        EXPECT_EQ (NotationManager::getNoteName (c.note), c.name) << c.note << " in " << c.notationId;
    }
}
} // namespace cornavox::test
