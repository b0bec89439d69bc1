/*
 * Checks the BWW reader word by word: each case runs a line of words through notesOfWords and
 * compares the notes it yields. Notes are written as pitch:length, with "r" for a rest and a "g"
 * prefix for a grace note. Other tests run whole lines through readBww to see that unrecognized
 * words are collected and leave the tune and its accidentals alone. One test runs a measure
 * through interpretMeasure to see which time signature sets the beat factor, and another checks
 * that a tie end is not taken for the end of an ending.
 */
#include <gtest/gtest.h>

#include "TuneFixtures.h"
#include "tunes/BwwFileReader.h"

namespace
{
// One line of words and the notes it must produce, both space-separated. An empty notes string
// means the words add nothing, as "LA_" does.
struct WordsCase
{
    const char* words;
    // Lengths count quarter notes (LA_8 gives 0.5, HG_1 gives 4). A grace note shows a length only
    // when the word gives it one, as in g79:-1.5.
    const char* notes;
};

// Pitch codes: LG 67, LA 69, B 71, C 72, D 74, E 76, F 77, HG 79, HA 81.
const WordsCase melodyCases[] = {
    { "LA_8", "69:0.5" },
    { "REST_4", "r:1" },
    { "LA_", "" },
    { "LAr_8 HG_1 HA_2 E_32", "69:0.5 79:4 81:2 76:0.125" },
    { "C_16", "72:0.25" },
    // Lengths that are no finite positive number add nothing.
    { "LA_x B_0 C_-4 D_1e-45 LA_4", "69:1" },
    { "sharpf F_4 HG_4", "78:1 79:1" },
    { "flathg LG_4 naturalhg LG_4", "66:1 67:1" },
    { "sharpla LA_4 HA_4 REST_4", "70:1 82:1 r:1" },
    // Dots and fermatas act on the last note, a grace note included.
    { "LA_8 gg E_8 'e", "69:0.5 g79 76:0.75" },
    { "LA_8 gg E_8 ''e", "69:0.5 g79 76:0.875" },
    { "LA_8 gg E_8 fermate", "69:0.5 g79 76:0.875" },
    { "E_8 gg 'g", "76:0.5 g79:-1.5" },
    { "'intro LA_4 'bis", "69:1" },
    // A dot or triplet before any note changes nothing.
    { "'la ^3e fermatb LA_4", "69:1" },
    { "^3s LA_8 gg B_8 C_8 ^3e", "69:0.3333 g79 71:0.3333 72:0.3333" },
    { "LA_8 B_16 C_16 ^3e", "69:0.1667 71:0.1667 72:0.1667" },
    { "LA_8 B_8 ^3e", "69:0.3333 71:0.3333" },
    // A triplet word after a grace note still takes the last melody note's length.
    { "LA_8 B_8 C_8 gg ^3e", "69:0.3333 71:0.3333 72:0.3333 g79" },
};

// Embellishment words expand into runs of grace notes. Piobaireachd words also split the note
// before them: LA_4 pl turns the quarter into 0.75 and adds a closing 76 of 0.25, so the beat
// still totals 1. An accidental set earlier carries into an ornament's notes, so after sharpc the
// C grace is 73.
const WordsCase graceCases[] = {
    { "ag tg strhg", "g69 g81 g79" },
    { "db thg dlg", "g74 g71 g81 g79 g74 g67" },
    { "dbd", "g79 g74 g76" },
    { "hdbf", "g77 g79" },
    { "dbha", "g81 g79" },
    { "tdblg", "g81 g67 g74" },
    { "gstla", "g79 g69 g67" },
    { "ltstd", "g81 g74 g72" },
    { "hstd", "g74 g67" },
    { "lhstd", "g74 g72" },
    { "tst2hg", "g81 g79 g77 g79 g77" },
    { "st2d", "g67 g74 g67" },
    { "dbstf dbsthg", "g77 g79 g77 g79 g81 g79" },
    { "gst3e", "g79 g76 g69 g76 g69 g76 g69" },
    { "st3la", "g67 g69 g67 g69 g67" },
    { "hst3ha", "g81 g79 g81 g79 g81 g79" },
    { "tar", "g67 g74 g67 g76" },
    { "gbr", "g79 g69 g67 g69 g67" },
    { "hhvthrd", "g74 g67 g72" },
    { "pella", "g79 g69 g76 g69 g67" },
    { "lhpeld", "g74 g76 g74 g72" },
    { "tpelf", "g81 g77 g79 g77 g76" },
    { "hpelhg", "g81 g77 g81 g77 g76" },
    { "grp hgrp deda", "g67 g74 g67 g74 g67 g67 g76 g67" },
    { "genbain", "g79 g69 g67 g74 g67" },
    { "potro", "g71 g67 g74 g67" },
    { "tgrpd", "g81 g74 g81 g74 g67" },
    { "tadeda", "g81 g74 g81 g76 g67" },
    { "padeda", "g74 g67 g76 g67" },
    { "ggrpdb", "g79 g74 g67 g71 g67" },
    { "hgrpf", "g77 g67 g77 g67" },
    { "tgrphg", "g81 g79 g67 g77 g67" },
    { "sharpc cg", "g73" },
    { "sharpc tgrpc", "g81 g73 g67 g74 g67" },
    { "echod dg", "g74:-2 g74" },
    { "echoha", "g81:-2" },
    // Compound ornaments and cadences.
    { "tra", "g67:-2 g74 g72" },
    { "cade", "g76:-4" },
    { "fcade", "g76:-4" },
    { "cadged", "g79 g76:-4 g74" },
    { "darodo16", "g67:-2 g74 g67 g72 g67:-2" },
    { "chelalho", "g77:-3 g74 g76" },
    { "din", "g67:-1.5" },
    { "pendari", "g76 g69 g77 g69" },
    { "tchechere", "g81 g79 g76 g81 g76" },
    { "hcrunllabrea", "g74 g69 g76 g69 g77 g69" },
    // Piobaireachd words reshape the note before them.
    { "LA_4 pl", "g79 69:0.75 g67 g74 g67 76:0.25" },
    { "HG_4 pc", "g81 79:0.75 g67 g74 g67 g76 g69 g77 g69 76:0.25" },
    { "C_4 pc", "72:0.75 g67 g74 g67 g76 g69 g77 g69 76:0.25" },
    { "LA_4 pcbrea", "g79 69:1 g67 g74 g67 g76 g69 g77 g69" },
    { "LA_4 phllabrea", "69:1 g74 g69" },
    { "B_4 phtlabrea", "g79 71:1 g74 g69 g76" },
    { "D_2 ptlg", "g79 74:0.75 g67 g74 g67 g76 67:0.25" },
    { "sharpla LA_4 pl", "70:0.75 g67 g74 g67 76:0.25" },
    // Before any note a piobaireachd word still adds its ornament.
    { "pt", "g67 g74 g67 g76 69:0.25" },
    { "plb", "g79 g67 g71 g67 76:0.25" },
};

// Worked lengths: a dot multiplies by 1.5 (E_8 'e goes from 0.5 to 0.75), and a double dot or
// fermata by 1.75 (0.875). A triplet gives each of its notes two thirds of the last melody note's
// length (C_16 gives 0.25 × 2/3 ≈ 0.1667). An accidental holds for later notes of that letter in
// either octave, so sharpla raises both LA and HA.
TEST (BwwWords, MelodyWordsAddTheirNotes)
{
    // Every case shares one test, so the streamed word line tells which case failed.
    for (auto& c : melodyCases)
        EXPECT_EQ (notesOfWords (c.words), c.notes) << c.words;
}

TEST (BwwWords, EmbellishmentsAddTheirNotes)
{
    for (auto& c : graceCases)
        EXPECT_EQ (notesOfWords (c.words), c.notes) << c.words;
}

TEST (BwwWords, WordsOutsideTheTablesReachNoInterpreter)
{
    // Near misses of real words: wrong case, ornaments the pipes lack, signatures over 4.
    const juce::StringArray words { "gsthg", "tdbhg", "strha", "flatlg", "sharplg", "hstha", "2_4",  "6_4",
                                    "dbHg",  "Gg",    "echo",  "pel",    "^te",     "gstha", "thha", "cadef" };
    TuneModel tune;
    juce::StringArray unknown;
    // One real note comes before the near misses. readBww must still succeed and list each
    // unrecognized word in unknown.
    ASSERT_TRUE (readBww (tune, "& LA_4 " + words.joinIntoString (" "), &unknown).wasOk());
    // Only LA_4 remains, so none of the near misses added a note or an ornament.
    EXPECT_EQ (describeNotes (tune), "69:1");
    // The collected list equals the input, so each word is reported once and in order.
    EXPECT_EQ (unknown, words);
    // Neither G nor A ends with an accidental, so flatlg, sharplg and the rest set none.
    for (auto letter : { TuneModel::letterG, TuneModel::letterA })
        EXPECT_EQ (tune.getAccidental (letter), 0);
}

TEST (BwwWords, TimeSignaturesSetTheBeatFactor)
{
    // In these cases the factor is the denominator over 4: 6_8 and 21_8 give 2, 12_16 gives 4 and
    // 3_2 gives 0.5. 2_4 is not a recognized word, so 6_8's factor of 2 stays. In "2_8 C" the
    // later C leaves 1.
    const struct
    {
        const char* words;
        float beatFactor;
    } cases[] = { { "6_8", 2.0f }, { "6_8 2_4", 2.0f }, { "21_8", 2.0f },  { "12_16", 4.0f },
                  { "3_2", 0.5f }, { "C_", 0.5f },      { "2_8 C", 1.0f }, { "4_4", 1.0f } };
    for (auto& c : cases)
    {
        TuneModel tune;
        // Each case builds a fresh tune so no factor carries over; the words follow "! " as one
        // measure.
        BwwFileReader (tune).interpretMeasure (juce::String ("! ") + c.words);
        EXPECT_EQ (tune.beatFactor, c.beatFactor) << c.words;
    }
}

TEST (BwwWords, TieEndIsNotAnEndingEnd)
{
    TuneModel tune;
    // The notes are LA (index 0), B (1), C (2) and D (3). '1 comes before B, one _' sits between
    // ^te and C, and another comes before D.
    ASSERT_TRUE (readBww (tune, "! LA_4 '1 B_4 ^te _' C_4\n! _' D_4 ''!I\n").wasOk());
    std::vector<std::pair<int, int>> marks;
    for (auto& mark : tune.getMarks())
        marks.push_back ({ mark.kind, mark.noteIndex });
    const std::vector<std::pair<int, int>> expected { { TuneMark::firstEnding, 1 },
                                                      { TuneMark::endingEnd, 3 },
                                                      { TuneMark::repeatEnd, 4 } };
    EXPECT_EQ (marks, expected);
}
} // namespace
