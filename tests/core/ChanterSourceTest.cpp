/*
 * Exercises VornChanterSource on the test library's chanter. It covers the harmony tables and how
 * they feed the second-voice list, how fitNoteToScale finds a harmony note and folds it by octaves
 * onto the chanter, and how melody notes, parameter edits and presets drive the selected note and
 * the custom table. Most tests go through ChanterRig and make edits through the shared
 * EngineParameters by key. The last two tests check the console message printed when no note is
 * selected, and that a transposition made on another thread moves the notes at once but reaches
 * the lists only through the message thread.
 */
#include "VoiceFixtures.h"
#include "engine/VornChanterSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornStringEnumParameter.h"

#include <gtest/gtest.h>

#include <thread>

namespace cornavox::test
{

namespace
{
/** The test library's chanter: notes 68, 70, 72, 74, 75, 77, 79, 80, 82 with
    the fundamental at index 1 (70). */
struct ChanterRig
{
    // The instrument is added before its voice loads. loadSecondVoice (nullptr) then puts the
    // second voice on its defaults (inactive, harmony list id 10), which the tests start from.
    ChanterRig()
    {
        chanter.addInstrument ("TestChanter.CHT", library.pipes);
        EXPECT_TRUE (chanter.loadVoice (library.voice (true)));
        chanter.loadSecondVoice (nullptr);
    }

    // Shorthands that fetch a parameter of the given type by key from this rig's parameters.
    VornStringEnumParameter& list (const char* key) { return parameters.get<VornStringEnumParameter> (key); }
    VornNoteEnumParameter& notes (const char* key) { return parameters.get<VornNoteEnumParameter> (key); }
    VornDoubleParameter& number (const char* key) { return parameters.get<VornDoubleParameter> (key); }
    VornBoolParameter& flag (const char* key) { return parameters.get<VornBoolParameter> (key); }

    // Declared before chanter, so the manager exists when chanter is built from it.
    EngineParameters parameters;
    TestLibrary library;
    VornChanterSource chanter { *parameters.manager };
};
} // namespace

TEST (ChanterSource, HarmonyTablesAreTheStoredOnesAfterTheCustomTable)
{
    EngineParameters parameters;
    VornChanterSource chanter (*parameters.manager);
    auto& tables = chanter.getHarmonyTables();
    ASSERT_EQ (tables.size(), 11);
    EXPECT_EQ (tables[0].getId(), -2);
    EXPECT_EQ (tables[0].getNumPairs(), 0);

    // Stored table ids skip 2 to 10, and the pair counts show how many notes each table maps.
    const int ids[] = { 0, 1, 11, 12, 13, 14, 15, 16, 17, 18 };
    const int pairs[] = { 36, 35, 20, 20, 20, 20, 20, 20, 20, 20 }; // "Simple tierce" drops 16>16
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (tables[i + 1].getId(), ids[i]);
        EXPECT_EQ (tables[i + 1].getNumPairs(), pairs[i]) << tables[i + 1].getName();
    }
    EXPECT_EQ (tables[1].getName(), "Simple quinte/5th");
    EXPECT_EQ (tables[10].getName(), "Sixte/6th Inf");
    EXPECT_EQ (tables[10].mappedNote (6), 3);

    auto& harmony = parameters.get<VornStringEnumParameter> ("CHANTER_SECOND_HARMONY");
    // List ids are the table id plus 10, with 8 for the custom table. The default 10 selects table
    // id 0, whose 36 pairs fill the working map.
    EXPECT_EQ (harmony.getItemIds(), juce::Array<int> ({ 8, 10, 11, 21, 22, 23, 24, 25, 26, 27, 28 }));
    EXPECT_EQ (harmony.getSelectedId(), 10);
    EXPECT_EQ (chanter.getWorkingMap().getNumPairs(), 36);
}

TEST (ChanterSource, TableZeroFoldsByOctaveAndKeepsIntervalsUnderTransposition)
{
    ChanterRig rig;
    auto& chanter = rig.chanter;
    // The fundamental 70 is the chanter's note at index 1.
    ASSERT_EQ (rig.parameters.get<VornNoteParameter> ("FONDAMENTAL").getValue(), 70);

    // Melody -> second voice with "Simple quinte/5th" on the fundamental 70.
    const std::pair<int, int> quinte[] = { { 74, 77 }, { 77, 70 }, { 89, 82 }, { 68, 77 }, { 80, 70 }, { 82, 77 } };
    // Octave folding, worked: 89 is 77 an octave up, 77 maps to 70, so 89 gives 82.
    for (auto [melody, expected] : quinte)
        EXPECT_EQ (chanter.fitNoteToScale (melody), expected) << melody;

    // "Simple tierce/3rd": 82 -> 86, which the chanter lacks: an octave lower.
    chanter.selectHarmony (1);
    EXPECT_EQ (chanter.fitNoteToScale (82), 74);
    // selectHarmony (1) shows as list id 11, that is table id 1 plus 10.
    EXPECT_EQ (rig.list ("CHANTER_SECOND_HARMONY").getSelectedId(), 11);

    // The second-voice list holds the same notes as fitNoteToScale.
    auto& second = rig.notes ("CHANTER_SECOND_NOTE");
    ASSERT_EQ (second.getNumItems(), 9);
    // List ids start at 1, so id i + 1 holds played note i.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (second.getNoteForId (i + 1), chanter.fitNoteToScale (chanter.getPlayedNote (i)));

    // Transposed by 2, every harmony is 2 higher: the table's intervals stay.
    chanter.selectHarmony (0);
    std::vector<int> before;
    for (int i = 0; i < chanter.getNumNotes(); ++i)
        before.push_back (chanter.fitNoteToScale (chanter.getPlayedNote (i)));
    chanter.setTransposition (2);
    // Transposing by 2 raises FONDAMENTAL to 72. 76 (74 + 2) now gets 79 (77 + 2).
    EXPECT_EQ (rig.parameters.get<VornNoteParameter> ("FONDAMENTAL").getValue(), 72);
    EXPECT_EQ (chanter.fitNoteToScale (76), 79);
    // Played notes and harmonies both move by 2, so each harmony is its earlier value plus 2.
    for (int i = 0; i < chanter.getNumNotes(); ++i)
        EXPECT_EQ (chanter.fitNoteToScale (chanter.getPlayedNote (i)), before[(size_t)i] + 2) << i;
}

TEST (ChanterSource, MelodyNotesSelectTheNoteAndStartTheirHarmony)
{
    ChanterRig rig;
    auto& chanter = rig.chanter;
    chanter.prepareToPlay (256, 48000.0);
    chanter.start (true);

    // Note 74 is chanter index 3, so the note list shows id 4 and channel 0 requests index 3.
    // Channel 1 requests the index of the harmony 77, which the detune reports as 3 semitones.
    chanter.noteOn (74, 0);
    EXPECT_EQ (rig.notes ("CHANTER_NOTE").getSelectedId(), 4);
    EXPECT_EQ (chanter.getChannel (0).getRequestedNote(), 3);
    EXPECT_EQ (chanter.getChannel (1).getRequestedNote(), chanter.indexOfNote (77));
    EXPECT_EQ (rig.notes ("CHANTER_SECOND_NOTE").getSelectedId(), 4);
    EXPECT_EQ (rig.number ("CHANTER_SECOND_DETUNE").getValue(), 3.0);
    // CHANTER_TUNING follows the selected note: its value is that note's natural frequency and its
    // maximum 1.1 times that.
    EXPECT_NEAR (rig.number ("CHANTER_TUNING").getValue(), chanter.getNaturalFrequency (3), 1.0e-6);
    EXPECT_NEAR (rig.number ("CHANTER_TUNING").getMaximum(), 1.1 * chanter.getNaturalFrequency (3), 1.0e-6);
    EXPECT_EQ (rig.list ("CHANTER_SAMPLE").getSelectedId(), 4);

    // A melody note-off only clears the selection: the melody keeps sounding.
    chanter.noteOff (74, 0);
    EXPECT_EQ (rig.notes ("CHANTER_NOTE").getSelectedId(), -1);
    EXPECT_EQ (rig.notes ("CHANTER_SECOND_NOTE").getSelectedId(), -1);
    EXPECT_TRUE (chanter.isSounding());
}

TEST (ChanterSource, DetuneEditSelectsTheCustomTableAndIsSavedWithThePreset)
{
    ChanterRig rig;
    auto& chanter = rig.chanter;
    rig.notes ("CHANTER_NOTE").selectId (4, false); // MIDI note 74
    rig.flag ("PRESET_MODIFIED").setValue (false, true);

    // Detuning the selected note 74 by 5 makes 79 its harmony and switches to the custom table
    // (list id 8). The custom table keeps table 0's pairs for the other notes.
    rig.number ("CHANTER_SECOND_DETUNE").setValue (5.0, false);
    EXPECT_EQ (rig.list ("CHANTER_SECOND_HARMONY").getSelectedId(), 8);
    EXPECT_EQ (chanter.fitNoteToScale (74), 79);
    EXPECT_EQ (rig.notes ("CHANTER_SECOND_NOTE").getNoteForId (4), 79);
    EXPECT_EQ (chanter.fitNoteToScale (72), 77); // the other notes keep table 0's harmony
    // An edit made through the parameter marks the preset as modified.
    EXPECT_TRUE (rig.flag ("PRESET_MODIFIED").getValue());

    // A harmony that no octave can place gives -1.
    rig.notes ("CHANTER_NOTE").selectId (2, false); // MIDI note 70
    // 70 - 1 is 69, which no octave of the chanter holds.
    rig.number ("CHANTER_SECOND_DETUNE").setValue (-1.0, false);
    EXPECT_EQ (chanter.fitNoteToScale (70), -1);
    EXPECT_EQ (rig.notes ("CHANTER_SECOND_NOTE").getNoteForId (2), -1);

    juce::XmlElement preset ("PRESET");
    // The custom map is saved relative to the fundamental 70: 74 is written as noteIn 4 and 79 as
    // noteOut 9, and HARMONY holds the custom id -2.
    chanter.saveToXml (preset);
    auto* second = preset.getChildByName ("SECOND_VOICE");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getIntAttribute ("HARMONY"), -2);
    auto* map = second->getChildByName ("Transposer");
    ASSERT_NE (map, nullptr);
    bool found = false;
    for (auto* note : map->getChildIterator())
        found = found || (note->getIntAttribute ("noteIn") == 4 && note->getIntAttribute ("noteOut") == 9);
    EXPECT_TRUE (found);

    // Another chanter that loads the preset plays the same custom harmony.
    VornChanterSource other (*rig.parameters.manager);
    other.addInstrument ("TestChanter.CHT", rig.library.pipes);
    // The other chanter shares the parameter manager. Loading the saved VOICE and SECOND_VOICE
    // puts it on the custom table, at index 0.
    ASSERT_TRUE (other.loadVoice (*preset.getChildByName ("VOICE")));
    other.loadSecondVoice (second);
    EXPECT_EQ (other.fitNoteToScale (74), 79);
    EXPECT_EQ (other.getSelectedTableIndex(), 0);
}

TEST (ChanterSource, SecondVoiceElementDefaultsAndUnknownHarmony)
{
    ChanterRig rig;
    juce::XmlElement element ("SECOND_VOICE");
    element.setAttribute ("ACTIVE", "1");
    // 13 is a stored table id, so the list selects 13 + 10 = 23.
    element.setAttribute ("HARMONY", 13);
    element.setAttribute ("PRESENCE", 0.5);
    rig.chanter.loadSecondVoice (&element);
    EXPECT_TRUE (rig.flag ("CHANTER_SECOND_ACTIVE").getValue());
    EXPECT_NEAR (rig.number ("CHANTER_SECOND_PRESENCE").getValue(), 0.5, 1.0e-6);
    EXPECT_EQ (rig.list ("CHANTER_SECOND_HARMONY").getSelectedId(), 23);
    EXPECT_EQ (rig.chanter.fitNoteToScale (70), 75); // "Quarte/4th sup": 0 -> 5

    {
        RecordedAlerts alerts;
        // Id 5 names no table: one alert is raised, the list shows no selection, and the previous
        // harmony stays.
        element.setAttribute ("HARMONY", 5);
        rig.chanter.loadSecondVoice (&element);
        EXPECT_EQ (alerts.texts, juce::StringArray ("Chanter harmony not found"));
        EXPECT_EQ (rig.list ("CHANTER_SECOND_HARMONY").getSelectedId(), -1);
        EXPECT_EQ (rig.chanter.fitNoteToScale (70), 75);
    }

    // Without an element, every second-voice setting returns to its default, and 70 again gets
    // table 0's 77.
    rig.chanter.loadSecondVoice (nullptr);
    EXPECT_FALSE (rig.flag ("CHANTER_SECOND_ACTIVE").getValue());
    EXPECT_NEAR (rig.number ("CHANTER_SECOND_PRESENCE").getValue(), 0.316228, 1.0e-6);
    EXPECT_EQ (rig.list ("CHANTER_SECOND_HARMONY").getSelectedId(), 10);
    EXPECT_EQ (rig.chanter.fitNoteToScale (70), 77);
}

TEST (ChanterSource, PublishedListsAndEditsOfTheSelectedNote)
{
    ChanterRig rig;
    auto& chanter = rig.chanter;
    // The rig added a single instrument, so the chanter list holds only id 1.
    EXPECT_EQ (rig.list ("CHANTER_LIST").getItemIds(), juce::Array<int> ({ 1 }));
    EXPECT_EQ (rig.list ("CHANTER_LIST").getSelectedId(), 1);
    EXPECT_EQ (rig.list ("CHANTER_SAMPLE").getNumItems(), 9);
    auto& noteList = rig.notes ("CHANTER_NOTE");
    ASSERT_EQ (noteList.getNumItems(), 9);
    EXPECT_EQ (noteList.getNoteForId (1), 68);
    EXPECT_EQ (noteList.getNoteForId (9), 82);
    // After loading, the first note is selected.
    EXPECT_EQ (noteList.getSelectedId(), 1);

    // CHANTER_SIDE is a percentage: 10 % makes the top note 1.1 and the bottom 0.9 times its gain.
    rig.number ("CHANTER_SIDE").setValue (10.0, false);
    // The side factor and range position must be set on both channels alike.
    for (int c = 0; c < 2; ++c)
    {
        auto* top = chanter.getNote (c, 8);
        auto* bottom = chanter.getNote (c, 0);
        EXPECT_FLOAT_EQ ((top->getSideFactor() * top->getRangePosition() + 1.0f), 1.1f);
        EXPECT_FLOAT_EQ ((bottom->getSideFactor() * bottom->getRangePosition() + 1.0f), 0.9f);
    }

    // Gain and tuning of the selected note, on both channels.
    noteList.selectId (3, false);
    rig.number ("CHANTER_GAIN").setValue (0.5, false);
    rig.number ("CHANTER_TUNING").setValue (chanter.getBaseFrequency (2) * 1.02, false);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FLOAT_EQ (chanter.getNote (c, 2)->getGain(), 0.5f);
        EXPECT_NEAR (chanter.getNote (c, 2)->getPitch(), 1.02, 1.0e-5);
    }

    // Another sample for the selected note keeps its MIDI note.
    rig.list ("CHANTER_SAMPLE").selectId (1, false);
    EXPECT_EQ (chanter.getNote (1, 2)->getSampleName(), "LowG");
    EXPECT_EQ (chanter.getPlayedNote (2), 72);
    EXPECT_EQ (rig.list ("CHANTER_SAMPLE").getSelectedId(), 1);
}

// A sample chosen while no note is selected changes nothing and says so on
// the standard output, its French letters written as UTF-8.
TEST (ChanterSource, ASampleChosenWithNoNoteSelectedSaysSoInUtf8)
{
    ChanterRig rig;
    // Id -1 clears the note selection.
    rig.notes ("CHANTER_NOTE").selectId (-1, false);
    const auto before = rig.chanter.getNote (1, 0)->getSampleName();
    ::testing::internal::CaptureStdout();
    rig.list ("CHANTER_SAMPLE").selectId (2, false);
    const auto printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ (printed,
               "pas de note s\xc3\xa9lectionn\xc3\xa9"
               "e\n");
    // Note 0's sample is unchanged.
    EXPECT_EQ (rig.chanter.getNote (1, 0)->getSampleName(), before);
}

TEST (ChanterSource, ATranspositionFromAnotherThreadRepublishesOnTheMessageThread)
{
    ChanterRig rig;
    // setTransposition runs on a thread other than the message thread and is joined before the
    // checks.
    std::thread audio ([&rig] { rig.chanter.setTransposition (3); });
    audio.join();

    // The notes follow at once; the lists once the message thread runs.
    EXPECT_EQ (rig.chanter.getPlayedNote (0), 71);
    EXPECT_TRUE (rig.chanter.hasNote (85));
    // The list still shows 68, because it is republished only through the message thread.
    EXPECT_EQ (rig.notes ("CHANTER_NOTE").getNoteForId (1), 68);
    // Messages are pumped until the list changes. It then shows 71, and the fundamental is 70 + 3
    // = 73.
    pumpMessagesUntil ([&rig] { return rig.notes ("CHANTER_NOTE").getNoteForId (1) != 68; });
    EXPECT_EQ (rig.notes ("CHANTER_NOTE").getNoteForId (1), 71);
    EXPECT_EQ (rig.parameters.get<VornNoteParameter> ("FONDAMENTAL").getValue(), 73);
}
} // namespace cornavox::test
