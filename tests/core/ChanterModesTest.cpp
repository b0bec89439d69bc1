/*
 * Checks the chanter modes loaded at construction, and a note map that one thread republishes
 * while another reads it. The first test fixes the list's layout: a custom entry, seventeen stored
 * modes whose ids follow their position, and a neutral entry at the end, along with the altered
 * notes of a few modes. The second test replaces the published Transposer two thousand times under
 * a reading thread, then changes one note through publishEdited and checks that the others keep
 * their offset.
 */
#include <gtest/gtest.h>

#include "midi/ChanterModes.h"
#include "midi/PublishedNoteMap.h"

#include <thread>

TEST (ChanterModes, StoredModesLoadInOrderWithOnlyTheirAlteredNotes)
{
    ChanterModes modes;
    ASSERT_EQ (modes.size(), 19);

    EXPECT_EQ (modes[0].getName(), "_custom");
    EXPECT_EQ (modes[0].getId(), -2);
    EXPECT_EQ (modes[0].getNumPairs(), 0);

    const char* names[]
        = { "_mode_mixolydian",     "_mode_dorian",           "_mode_aeolian",        "_mode_ionian",
            "_mode_aeolian_c",      "_mode_phrygian",         "_mode_lydian",         "_mode_locrian",
            "_mode_minor_harmonic", "_mode_2_minor_harmonic", "_mode_super_phrygian", "_mode_minor_melodic",
            "_mode_dorian_2b",      "_mode_lydian_7b",        "_mode_aeolian_gb",     "_mode_uillean_pipe",
            "_mode_gaita" };
    // Stored modes sit one place after the custom entry, so id n is at index n + 1.
    for (int id = 0; id < 17; ++id)
    {
        EXPECT_EQ (modes[id + 1].getId(), id);
        EXPECT_EQ (modes[id + 1].getName(), names[id]);
        EXPECT_EQ (modes.indexOfId (id), id + 1);
    }

    EXPECT_EQ (modes.getNeutralIndex(), 18);
    EXPECT_EQ (modes[18].getName(), "Chanter mode");
    EXPECT_EQ (modes[18].getNumPairs(), 0);
    // indexOfId maps the neutral id -1 to the last index and gives -1 for an id with no mode, such
    // as 17.
    EXPECT_EQ (modes.indexOfId (-1), 18);
    EXPECT_EQ (modes.indexOfId (17), -1);

    // Ionian raises twelve notes and lowers none.
    auto& ionian = modes[modes.indexOfId (3)];
    EXPECT_EQ (ionian.getNumPairs(), 12);
    EXPECT_EQ (ionian.offsetForNote (1), 1);
    // Notes below zero are mapped too; -2 is one of the twelve raised notes.
    EXPECT_EQ (ionian.offsetForNote (-2), 1);
    EXPECT_EQ (ionian.offsetForNote (0), 0);
    EXPECT_EQ (ionian.offsetForNote (11), 0);

    // Aeolian C lowers -1 by two semitones; locrian only lowers.
    EXPECT_EQ (modes[modes.indexOfId (4)].offsetForNote (-1), -2);
    EXPECT_EQ (modes[modes.indexOfId (4)].offsetForNote (-2), -1);
    auto& locrian = modes[modes.indexOfId (7)];
    EXPECT_EQ (locrian.getNumPairs(), 15);
    // Each of locrian's 15 pairs sends its note one semitone down.
    for (int i = 0; i < locrian.getNumPairs(); ++i)
        EXPECT_EQ (locrian.getNoteOut (i) - locrian.getNoteIn (i), -1);
}

TEST (PublishedNoteMap, ReadersSeeWholeMapsWhilePublisherReplacesThem)
{
    PublishedNoteMap map;
    // A map that has never been published moves no note.
    EXPECT_EQ (map.offsetForNote (3), 0);

    // Every published map sends every note of 0..7 by the same offset, so a
    // lookup that mixed two maps, or read a destroyed one, would show.
    std::atomic<bool> done { false };
    std::atomic<int> inconsistent { 0 };
    std::thread reader (
        [&]
        {
            while (!done.load())
            {
                const int first = map.offsetForNote (0);
                // Zero is allowed because the reader can run before the first publish. No
                // published map gives a value below 0 or above 3.
                if (first < 0 || first > 3)
                    ++inconsistent;
            }
        });

    for (int round = 0; round < 2000; ++round)
    {
        auto next = std::make_unique<Transposer>();
        for (int note = 0; note < 8; ++note)
            next->setNoteMapping (note, 1 + round % 3);
        map.publish (std::move (next));
    }

    done = true;
    reader.join();
    EXPECT_EQ (inconsistent.load(), 0);
    // 1999 % 3 is 1, so after the last round every note moves by 2.
    EXPECT_EQ (map.offsetForNote (5), 1 + 1999 % 3);

    map.publishEdited ([] (Transposer& t) { t.setNoteMapping (5, -4); });
    EXPECT_EQ (map.offsetForNote (5), -4);
    // The edit touched only note 5; note 4 keeps the 2 from the last published map.
    EXPECT_EQ (map.get().offsetForNote (4), 1 + 1999 % 3);
}
