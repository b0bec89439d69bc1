// The embedded dictionaries as the interface sees them: through Translation,
// in each language, and through the developer tool.

#include <gtest/gtest.h>

#include "params/Translation.h"
#include "support/TestSupport.h"

namespace
{
/** The shared Translation for one test, switched to a language. */
struct SharedTranslation
{
    SharedTranslation() { Translation::acquire(); }
    ~SharedTranslation() { Translation::release(); }

    void use (const char* language) { Translation::getInstance()->setLanguage (juce::String::fromUTF8 (language)); }
};

juce::String nbsp (const char* before, const char* after)
{
    return juce::String::fromUTF8 (before) + juce::String::charToString (0xa0) + juce::String::fromUTF8 (after);
}
} // namespace

TEST (TranslationTexts, EachLanguageSpeaksItsOwnTerms)
{
    struct Case
    {
        const char* language;
        const char* label;
        juce::String text;
    };
    const Case cases[] = {
        { "english", "_drone_1", "BASS" },
        { "english", "_preset_name", "Instrument name:" },
        { "english", "_whats_new", nbsp ("What's new", "?") },
        { "english", "_player", "SCORE PLAYER & RECORDER" },
        { "english", "_hints", "evolutions_en.html" },
        { "français", "_chanter", juce::String::fromUTF8 ("CHALUMEAU") },
        { "français", "_drone_1", juce::String::fromUTF8 ("GRAND BOURDON") },
        { "français", "_harmony", juce::String::fromUTF8 ("HARMONIE") },
        { "français", "_Do_you_want_to_overwrite_the_preset?", nbsp ("Voulez-vous écraser cet instrument", "?") },
        { "français", "_hints", "evolutions_fr.html" },
        { "español", "_chanter", "PUNTERO" },
        { "español", "_drones", "RONCONES" },
        { "español", "_harmony", juce::String::fromUTF8 ("ARMONÍA") },
        { "español", "_tuning", juce::String::fromUTF8 ("AFINACIÓN") },
        { "español", "_hints", "evolutions_en.html" },
    };

    SharedTranslation translation;
    for (auto& c : cases)
    {
        translation.use (c.language);
        EXPECT_EQ (Translation::translate (c.label), c.text) << c.language << " " << c.label;
    }
}

TEST (TranslationTexts, UnitsAndUnknownLabels)
{
    SharedTranslation translation;
    for (auto* language : { "english", "français", "español" })
    {
        translation.use (language);
        EXPECT_EQ (Translation::translate ("dB"), "dB") << language;
        EXPECT_EQ (Translation::translate ("sec"), "s") << language;
        EXPECT_EQ (Translation::translate ("_no_such_label"), "_no_such_label") << language;
        EXPECT_EQ (Translation::translate ({}), juce::String()) << language;
    }
    translation.use ("español");
    EXPECT_EQ (Translation::translate ("bpm"), "ppm");
}

TEST (TranslationTexts, OfflineToolPrintsEveryLanguage)
{
    juce::String output;
    ASSERT_EQ (
        cornavox::test::runOffline ({ "translate", "_error", "_drone_1",
                                      "_note_you_will_be_able_to choose_another_chanter_or_fingering", "_nothing" },
                                    output),
        0)
        << output;

    auto lines = juce::StringArray::fromLines (output.trimEnd());
    ASSERT_EQ (lines.size(), 4) << output;
    EXPECT_EQ (lines[0], "_error\tError\tErreur\tError");
    EXPECT_EQ (lines[1], juce::String::fromUTF8 ("_drone_1\tBASS\tGRAND BOURDON\tRONCÓN BAJO"));
    EXPECT_TRUE (
        lines[2].startsWith ("_note_you_will_be_able_to choose_another_chanter_or_fingering\tYou'll be able later"));
    EXPECT_EQ (juce::StringArray::fromTokens (lines[2], "\t", "").size(), 4);
    EXPECT_EQ (lines[3], "_nothing\t_nothing\t_nothing\t_nothing");

    EXPECT_NE (cornavox::test::runOffline ({ "translate" }, output), 0);
}
