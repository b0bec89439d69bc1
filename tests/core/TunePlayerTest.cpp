/*
 * Tests for the engine's tune player (BWWReader) and MidiTuneFile, driven one audio block at a
 * time. PlayerRig wraps an EngineRig and a ScratchFolder: it writes and loads tune files, starts
 * playback through PLAYER_ISPLAYING, and records the note returned by nextNote for each block as
 * run-length text. writeMidi and the event helpers build MIDI files whose time stamps are in
 * ticks. The tests cover stepping notation and MIDI tunes, pause and seek, failed loads,
 * transposition per tune type, stored settings, reading MIDI files, the library file list,
 * audio-thread playback without allocation, and offline rendering.
 */
#include "EngineFixtures.h"
#include "engine/AudioThreadGate.h"
#include "platform/Alerts.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include "tunes/BWWReader.h"
#include "tunes/MidiTuneFile.h"

#include <gtest/gtest.h>

#include <thread>

namespace cornavox::test
{

namespace
{
/** The engine's player, fed blocks of a fixed length by the test. */
struct PlayerRig
{
    // There is one player per engine, so the state it is left in carries over between the cases of
    // a test.
    BWWReader& player() const { return rig.engine->getTunePlayer(); }

    // The parent folder is created first so the file can sit in a new subfolder; replaceWithText
    // overwrites earlier content, so the same name can be reused case after case.
    juce::File write (const juce::String& name, const juce::String& text) const
    {
        auto file = scratch.file (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // Loads by full path; whether the load worked is read afterwards through lastLoadSucceeded.
    juce::File load (const juce::String& name, const juce::String& text) const
    {
        auto file = write (name, text);
        player().loadTuneFile (file.getFullPathName());
        return file;
    }

    void play() const { rig.flag ("PLAYER_ISPLAYING").setValue (true, false); }

    /** The notes of blocks, run-length coded: "80*4 70*60". */
    juce::String steps (int blocks, double blockSeconds = 1.0 / 64.0, int candidate = -2) const
    {
        // Each block calls nextNote with the block's length in seconds and the candidate note,
        // which the test comments call the MIDI input's note (-2 means none). A run is closed when
        // the note changes. For example, notes 80, 80, 70 give "80*2 70*1".
        juce::StringArray runs;
        int last = 0, count = 0;
        for (int i = 0; i < blocks; ++i)
        {
            const int note = player().nextNote (static_cast<float> (blockSeconds), candidate);
            if (count > 0 && note != last)
            {
                runs.add (juce::String (last) + "*" + juce::String (count));
                count = 0;
            }
            last = note;
            ++count;
        }
        if (count > 0)
            runs.add (juce::String (last) + "*" + juce::String (count));
        return runs.joinIntoString (" ");
    }

    EngineRig rig;
    ScratchFolder scratch;
};

/** A MIDI file of the given tracks (events with time stamps in ticks), written by us. */
juce::File writeMidi (const juce::File& file, const std::vector<std::vector<juce::MidiMessage>>& tracks,
                      int ticksPerQuarter = 96)
{
    // Adds one track per inner vector. updateMatchedPairs links each note-on to its note-off
    // before the track is added.
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    for (auto& events : tracks)
    {
        juce::MidiMessageSequence track;
        for (auto& e : events)
            track.addEvent (e);
        track.updateMatchedPairs();
        midi.addTrack (track);
    }
    // A JUCE FileOutputStream writes after any existing content, so an old file is deleted first
    // to avoid appending to it.
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}

// Time stamps are in ticks, counted at ticksPerQuarter (96 by default) per quarter note.
juce::MidiMessage at (juce::MidiMessage message, double tick)
{
    message.setTimeStamp (tick);
    return message;
}

juce::MidiMessage tempoEvent (double bpm, double tick)
{
    // The tempo meta event takes microseconds per quarter note: 120 bpm gives 60000000 / 120 =
    // 500000.
    return at (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / bpm)), tick);
}

juce::MidiMessage playerNoteOn (int note, double tick)
{
    return at (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), tick);
}

juce::MidiMessage playerNoteOff (int note, double tick)
{
    return at (juce::MidiMessage::noteOff (1, note), tick);
}
} // namespace

//==============================================================================
// Tempo 60 and articulation 64: a quarter note is 64 blocks, a grace note 4.
TEST (TunePlayer, StepsNotationTunesWithGraceNotesTakingTimeFromTheNextMelodyNote)
{
    struct Case
    {
        const char* name;
        const char* music;
        const char* expected;
        int blocks;
    };
    // Tracing the first case: one load block; the gg grace (79 + 1 = 80) sounds for 4 blocks; low
    // A (70) gets 64 - 4 = 60 blocks; B gets 64; then 3 silent blocks and 2 of MIDI input, 134
    // blocks in all. In the second case, B_32 lasts 8 blocks but the three grace notes need 12. B
    // (72) never sounds, and C gives up the other 4 blocks: 1 + 64 + 12 + 60 + 3 + 2 = 142. A rest
    // is reported as note 256.
    const Case cases[] = {
        // A load silences one block. Pitches sound a semitone up (the notation transposition);
        // the tune ends with a silent block, the next one rewinds and is silent too, then
        // the MIDI input (-2, nothing) plays again.
        { "first entry a grace note", "& gg LA_4 B_4", "-1*1 80*4 70*60 72*64 -1*3 -2*2", 134 },
        { "graces longer than the melody note after them", "& LA_4 dg eg fg B_32 C_4",
          "-1*1 70*64 75*4 77*4 78*4 73*60 -1*3 -2*2", 142 },
        { "rest", "& LA_4 REST_4 B_4", "-1*1 70*64 256*64 72*64 -1*3 -2*2", 198 },
    };
    PlayerRig p;
    for (auto& c : cases)
    {
        // Every case reuses the same file name and the same player, so each load must replace the
        // previous tune.
        p.load ("tune.bww", c.music);
        ASSERT_TRUE (p.player().lastLoadSucceeded()) << c.name;
        p.play();
        EXPECT_EQ (p.steps (c.blocks).toStdString(), c.expected) << c.name;
        // The player is expected to clear PLAYER_ISPLAYING by itself once the tune has ended.
        EXPECT_FALSE (p.rig.flag ("PLAYER_ISPLAYING").getValue()) << c.name;
    }
}

TEST (TunePlayer, PlayingTimeMatchesTheDurationWhateverTheTimeSignature)
{
    // A signature over 8 plays twice as many quarter notes per beat, one over 2 half as many.
    const struct
    {
        const char* signature;
        double seconds;
    } cases[] = { { "4_4", 8.0 }, { "6_8", 4.0 }, { "2_2", 16.0 } };
    PlayerRig p;
    for (auto& c : cases)
    {
        // Eight quarter notes at the default tempo: 8 s in 4/4, 4 s in 6/8 and 16 s in 2/2.
        p.load ("tune.bww", juce::String ("& ") + c.signature + " LA_4 B_4 C_4 D_4 E_4 F_4 HG_4 HA_4");
        p.play();
        p.steps (1); // the load's silent block
        EXPECT_NEAR (p.rig.number ("PLAYER_DURATION").getValue(), c.seconds, 0.01) << c.signature;
        int blocks = 0;
        // Steps in 0.01 s blocks until nextNote returns -1, the end silence. The 100000-block cap
        // keeps the test from hanging if the tune never ends. The position must reach about 8
        // quarter notes whatever the signature.
        while (p.player().nextNote (0.01f, -2) != -1 && blocks < 100000)
            ++blocks;
        EXPECT_NEAR (p.rig.number ("PLAYER_POSITION_SEC").getValue(), c.seconds, 0.011) << c.signature;
        EXPECT_NEAR (p.rig.number ("PLAYER_POSITION").getValue(), 8.0, 0.05) << c.signature;
    }
}

TEST (TunePlayer, PauseResumesTheSameNoteAndSeekRestartsArmed)
{
    PlayerRig p;
    p.load ("tune.bww", "& gg LA_4 B_4");
    p.play();
    EXPECT_EQ (p.steps (10).toStdString(), "-1*1 80*4 70*5");

    // Paused: one silent block, then the MIDI input plays.
    p.rig.flag ("PLAYER_ISPLAYING").setValue (false, false);
    // While paused, the candidate 74 is given, and after one silent block the MIDI input's note
    // comes through.
    EXPECT_EQ (p.steps (3, 1.0 / 64.0, 74).toStdString(), "-1*1 74*2");
    p.play();
    // Resuming continues the same low A: 5 blocks before the pause plus 55 now makes the 60 blocks
    // it had left after the grace note, then B follows.
    EXPECT_EQ (p.steps (55).toStdString(), "70*55");
    EXPECT_EQ (p.steps (1).toStdString(), "72*1");

    // A seek to 0 re-arms the leading grace note; the seek's block itself advances nothing.
    p.rig.number ("PLAYER_POSITION").setValueQuantised (0.0, false);
    EXPECT_NEAR (p.rig.number ("PLAYER_POSITION_SEC").getValue(), 0.0, 1e-9);
    EXPECT_EQ (p.steps (6).toStdString(), "80*5 70*1");

    // A seek into the second note, and the rewind button.
    p.rig.number ("PLAYER_POSITION").setValueQuantised (1.5, false);
    EXPECT_NEAR (p.rig.number ("PLAYER_POSITION_SEC").getValue(), 1.5, 1e-6);
    EXPECT_EQ (p.steps (1).toStdString(), "72*1");
    // stop rewinds the position to 0 and ends play: one silent block follows, then the MIDI
    // input's 74.
    p.player().stop();
    EXPECT_EQ (p.rig.number ("PLAYER_POSITION").getValue(), 0.0);
    EXPECT_EQ (p.steps (2, 1.0 / 64.0, 74).toStdString(), "-1*1 74*1");
}

TEST (TunePlayer, LoadsByExtensionAndReportsFailedLoads)
{
    RecordedAlerts alerts;
    PlayerRig p;
    // The MIDI file is written once, and the cases with empty text copy it under their own name.
    const auto midiFile = writeMidi (p.scratch.file ("a.mid"), { { playerNoteOn (69, 0), playerNoteOff (69, 96) } });

    struct Case
    {
        const char* name;
        juce::String text; // empty: a copy of a MIDI file
        bool midi, succeeds;
        const char* type;
    };
    // The extension decides the reader, in any letter case; ".midi" is read as notation. "no
    // notes.bww" fails for lack of notes, and the two fake .mid files fail as MIDI.
    const Case cases[] = {
        { "tune.mid", {}, true, true, "MID" },
        { "TUNE.MID", {}, true, true, "MID" },
        { "tune.midi", "& LA_4", false, true, "BWW" },
        { "no notes.bww", "\"Title only\"\n", false, false, "BWW" },
        { "garbage.mid", "MThd but not really", true, false, "" },
        { "empty.mid", " ", true, false, "" },
    };
    for (auto& c : cases)
    {
        // Warnings are cleared each time so the count checks only this load.
        alerts.warnings.clear();
        const auto file = p.scratch.file (c.name);
        if (c.text.isEmpty())
            midiFile.copyFileTo (file);
        else
            file.replaceWithText (c.text);
        // PLAYER_COMMENT_VERSION must go up by one on every load, whether it succeeds or not.
        const double version = p.rig.number ("PLAYER_COMMENT_VERSION").getValue();
        p.player().loadTuneFile (file.getFullPathName());

        EXPECT_EQ (p.player().isMidiTune(), c.midi) << c.name;
        EXPECT_EQ (p.player().lastLoadSucceeded(), c.succeeds) << c.name;
        EXPECT_EQ (p.rig.flag ("PLAYER_ISPLAYING").isEnabled(), c.succeeds) << c.name;
        // A failed load hides the last-file entry and disables play; articulation is enabled only
        // after a successful notation load.
        EXPECT_EQ (p.rig.parameters().findParameter ("PLAYER_LAST_FILE")->isHidden(), !c.succeeds) << c.name;
        EXPECT_EQ (p.rig.number ("PLAYER_ARTICULATION").isEnabled(), c.succeeds && !c.midi) << c.name;
        EXPECT_EQ (p.rig.text ("PLAYER_LAST_FILE"), file.getFullPathName()) << c.name;
        EXPECT_EQ (p.rig.number ("PLAYER_COMMENT_VERSION").getValue(), version + 1) << c.name;
        EXPECT_EQ (alerts.warnings.size(), c.succeeds ? 0 : 1) << c.name;
        if (c.succeeds)
            EXPECT_EQ (p.rig.text ("PLAYER_TYPE"), c.type) << c.name;
        else
            EXPECT_TRUE (alerts.warnings[0].contains (file.getFullPathName())) << c.name;
    }
    // The warnings were cleared in each pass, so this one comes from the last case, the empty
    // .mid.
    EXPECT_TRUE (alerts.warnings[0].startsWith ("MIDI file corrupted")) << alerts.warnings[0];

    // A failed load leaves an empty tune: playing it stops at once.
    p.play();
    EXPECT_EQ (p.steps (4).toStdString(), "-1*3 -2*1");

    // Missing files and empty paths change nothing.
    const auto last = p.rig.text ("PLAYER_LAST_FILE");
    // A missing file or an empty path must leave PLAYER_LAST_FILE as it was.
    p.player().loadTuneFile (p.scratch.file ("missing.bww").getFullPathName());
    p.player().loadTuneFile ({});
    EXPECT_EQ (p.rig.text ("PLAYER_LAST_FILE"), last);
}

TEST (TunePlayer, TranspositionFollowsTheTuneType)
{
    PlayerRig p;
    // A MIDI load shows the MIDI transposition (0) in PLAYER_DETUNE. Setting it to 5 changes only
    // that transposition, so note 60 plays as 65 and the notation transposition stays 1.
    writeMidi (p.scratch.file ("a.mid"), { { playerNoteOn (60, 0), playerNoteOff (60, 96) } });
    p.player().loadTuneFile (p.scratch.file ("a.mid").getFullPathName());
    EXPECT_EQ (p.rig.number ("PLAYER_DETUNE").getValue(), 0.0);
    p.rig.number ("PLAYER_DETUNE").setValueQuantised (5.0, false);
    EXPECT_EQ (p.player().getMidiTransposition(), 5);
    EXPECT_EQ (p.player().getBwwTransposition(), 1);
    p.play();
    EXPECT_EQ (p.steps (2).toStdString(), "-1*1 65*1");

    p.load ("tune.bww", "& LA_4");
    // A notation load shows the notation transposition (1) instead, and changing it to -2 leaves
    // the MIDI one at 5.
    EXPECT_EQ (p.rig.number ("PLAYER_DETUNE").getValue(), 1.0);
    p.rig.number ("PLAYER_DETUNE").setValueQuantised (-2.0, false);
    EXPECT_EQ (p.player().getBwwTransposition(), -2);
    EXPECT_EQ (p.player().getMidiTransposition(), 5);
}

TEST (TunePlayer, SettingsRoundTripThroughTheMusicReaderElement)
{
    PlayerRig p;
    // Without stored settings the player starts as a bare element leaves it (checked at the end).
    const int freshMidi = p.player().getMidiTransposition(), freshBww = p.player().getBwwTransposition();

    // Articulation 64.5 is expected back as 64.0. LastFile is not checked on load but must come
    // back from saveSettings.
    auto element = juce::parseXML (
        "<MUSICREADER articulation=\"64.5\" bwwTransposition=\"3\" MIDITransposition=\"-4\" LastFile=\"/x/y.bww\"/>");
    p.player().loadSettings (*element);
    EXPECT_EQ (p.rig.number ("PLAYER_ARTICULATION").getValue(), 64.0);
    EXPECT_EQ (p.player().getBwwTransposition(), 3);
    EXPECT_EQ (p.player().getMidiTransposition(), -4);

    juce::XmlElement preferences ("PREFS");
    p.player().saveSettings (preferences);
    // saveSettings adds a MUSICREADER child to the element it is given.
    auto* saved = preferences.getChildByName ("MUSICREADER");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("bwwTransposition"), 3);
    EXPECT_EQ (saved->getIntAttribute ("MIDITransposition"), -4);
    EXPECT_EQ (saved->getStringAttribute ("LastFile"), "/x/y.bww");

    // Defaults for a bare element.
    p.player().loadSettings (juce::XmlElement ("MUSICREADER"));
    EXPECT_EQ (p.rig.number ("PLAYER_ARTICULATION").getValue(), 64.0);
    EXPECT_EQ (p.player().getBwwTransposition(), 1);
    EXPECT_EQ (p.player().getMidiTransposition(), 0);
    EXPECT_EQ (freshBww, 1);
    EXPECT_EQ (freshMidi, 0);

    // A transposition beyond 127 semitones (or beyond int) is added to every
    // note the player sends: it is refused with a warning, the default kept.
    RecordedAlerts alerts;
    // Both values are refused, each with its own warning, hence two titles, and both
    // transpositions keep their defaults.
    element = juce::parseXML (R"(<MUSICREADER bwwTransposition="2147483647" MIDITransposition="-128"/>)");
    p.player().loadSettings (*element);
    EXPECT_EQ (p.player().getBwwTransposition(), 1);
    EXPECT_EQ (p.player().getMidiTransposition(), 0);
    EXPECT_EQ (alerts.titles, juce::StringArray ({ "Player settings refused", "Player settings refused" }));
}

//==============================================================================
TEST (MidiTuneFile, TakesTempoSignatureAndTrackAsTheFileGivesThem)
{
    ScratchFolder scratch;
    struct Case
    {
        const char* name;
        std::vector<std::vector<juce::MidiMessage>> tracks;
        float tempo;
        double unitsPerTick;
        int firstNote, numEvents;
    };
    const auto melody
        = std::vector<juce::MidiMessage> { playerNoteOn (62, 0), playerNoteOff (62, 96), playerNoteOn (64, 96), playerNoteOff (64, 192) };
    // "6/8 at 120" is expected to give tempo 60 and 1/192 units per tick instead of 1/96. With no
    // tempo event the tempo is 60. The tempo is taken from the earliest tempo event in any track
    // (80 at tick 0, not 100 at 480), while the notes come from one track, the first among equals.
    const Case cases[] = {
        { "6/8 at 120",
          { { tempoEvent (120, 0), at (juce::MidiMessage::timeSignatureMetaEvent (6, 8), 0), playerNoteOn (60, 0),
              playerNoteOff (60, 96) } },
          60.0f,
          1.0 / 192,
          60,
          4 },
        { "no tempo or signature", { melody }, 60.0f, 1.0 / 96, 62, 4 },
        { "conductor track then melody", { { tempoEvent (90, 0) }, melody }, 90.0f, 1.0 / 96, 62, 4 },
        { "earliest tempo in a later track",
          { { tempoEvent (100, 480), playerNoteOn (70, 0), playerNoteOff (70, 1) }, { tempoEvent (80, 0) } },
          80.0f,
          1.0 / 96,
          70,
          3 },
        { "equal tracks: the first",
          { { playerNoteOn (65, 0), playerNoteOff (65, 9) }, { playerNoteOn (66, 0), playerNoteOff (66, 9) } },
          60.0f,
          1.0 / 96,
          65,
          2 },
    };
    for (auto& c : cases)
    {
        // The same name is reused in every case, and writeMidi deletes the old file first. The
        // title is the file name without its extension.
        const auto file = writeMidi (scratch.file ("slow air.mid"), c.tracks);
        MidiTuneFile tune;
        ASSERT_TRUE (tune.read (file).wasOk()) << c.name;
        EXPECT_NEAR (tune.tempo, c.tempo, 0.001) << c.name;
        EXPECT_DOUBLE_EQ (tune.unitsPerTick, c.unitsPerTick) << c.name;
        EXPECT_EQ (tune.title, "slow air") << c.name;
        ASSERT_NE (tune.events, nullptr);
        // The writer adds an end-of-track event to every track.
        EXPECT_EQ (tune.events->getNumEvents(), c.numEvents + 1) << c.name;
        // The first note-on identifies which track was chosen as the tune.
        int first = -1;
        for (auto* e : *tune.events)
            if (e->message.isNoteOn())
            {
                first = e->message.getNoteNumber();
                break;
            }
        EXPECT_EQ (first, c.firstNote) << c.name;
    }
}

TEST (MidiTuneFile, RefusesWhatIsNoMidiFile)
{
    ScratchFolder scratch;
    // Empty, a bare header tag, a header without tracks, another format.
    const std::string contents[]
        = { std::string(), "MThd", std::string ("MThd\0\0\0\6\0\1\0\0\0\0", 14), "RIFF....WAVEfmt " };
    for (auto& content : contents)
    {
        auto file = scratch.file ("bad.mid");
        file.replaceWithData (content.data(), content.size());
        MidiTuneFile tune;
        EXPECT_TRUE (tune.read (file).failed()) << content.size();
        // On failure, events must stay null.
        EXPECT_EQ (tune.events, nullptr);
    }
    MidiTuneFile tune;
    EXPECT_TRUE (tune.read (scratch.file ("missing.mid")).failed());
}

TEST (TunePlayer, StepsMidiTunesAtTheFileTempoWithPitchBend)
{
    PlayerRig p;
    // 6/8 at 120 quarter notes a minute: PLAYER_TEMPO 60, a quarter note (96 ticks) in 0.5 s.
    const auto file = writeMidi (p.scratch.file ("jig.mid"),
                                 { { tempoEvent (120, 0), at (juce::MidiMessage::timeSignatureMetaEvent (6, 8), 0),
                                     playerNoteOn (60, 0), playerNoteOff (60, 96), playerNoteOn (62, 96),
                                     at (juce::MidiMessage::pitchWheel (1, 16383), 100), playerNoteOff (62, 192) } });
    p.player().loadTuneFile (file.getFullPathName());
    p.player().loadSettings (juce::XmlElement ("MUSICREADER")); // MIDI transposition 0
    ASSERT_TRUE (p.player().lastLoadSucceeded());
    EXPECT_EQ (p.rig.number ("PLAYER_TEMPO").getValue(), 60.0);
    EXPECT_NEAR (p.rig.number ("PLAYER_DURATION").getValue(), 1.0, 0.01);
    EXPECT_EQ (p.rig.text ("PLAYER_TITLE"), "jig");

    p.play();
    // 12 ticks a block. Between note-ons the block's own choice (-2, no change) holds
    // the note: note-offs are not silence.
    EXPECT_EQ (p.steps (9, 0.0625, -2).toStdString(), "-1*1 60*1 -2*7");
    EXPECT_EQ (p.steps (1, 0.0625, -2).toStdString(), "62*1");
    // Nine blocks of 12 ticks reach tick 108, and the position is 108 × 1/192. The wheel at 16383
    // (tick 100) has been passed, and the bend is expected as a frequency ratio of one semitone
    // up, 2^(1/12).
    EXPECT_NEAR (p.rig.number ("PLAYER_POSITION").getValue(), 108.0 / 192.0, 1e-6);
    EXPECT_NEAR (p.rig.number ("PLAYER_POSITION_SEC").getValue(), 9 * 0.0625, 1e-6);
    EXPECT_NEAR (p.rig.number ("PITCHBEND").getValue(), std::pow (2.0, 1.0 / 12.0), 1e-4);
    EXPECT_EQ (p.steps (12, 0.0625, -2).toStdString(), "-2*8 -1*2 -2*2");
}

TEST (TunePlayer, FileListOffersNotationThenMidiFilesOfTheLibrary)
{
    PlayerRig p;
    const auto library = p.rig.engine->getLibraryFolder();
    // File::create makes the missing "tunes" folder before the text is written.
    library.getChildFile ("tunes/b.BWW").create();
    library.getChildFile ("tunes/b.BWW").replaceWithText ("& LA_4 B_4");
    library.getChildFile ("a.bww").replaceWithText ("& B_4");
    writeMidi (library.getChildFile ("tunes/deeper/c.MID"), { { playerNoteOn (60, 0), playerNoteOff (60, 96) } });
    library.getChildFile ("notes.txt").replaceWithText ("x");

    auto& list = p.rig.list ("PLAYER_FILE_LIST");
    p.player().refreshParameterList (&list);
    // Files are searched in subfolders and matched by extension in any letter case; notes.txt is
    // left out. Notation files come before MIDI ones, and item ids start at 2, so id 3 is b.BWW.
    ASSERT_EQ (list.getNumItems(), 3);
    EXPECT_EQ (list.getItemText (0), "a.bww");
    EXPECT_EQ (list.getItemText (1), "b.BWW");
    EXPECT_EQ (list.getItemText (2), "c.MID");
    EXPECT_EQ (list.getItemId (0), 2);

    // Selecting a list item loads that file into the player.
    list.selectId (3, false);
    EXPECT_EQ (p.rig.text ("PLAYER_LAST_FILE"), library.getChildFile ("tunes/b.BWW").getFullPathName());
    p.play();
    EXPECT_EQ (p.steps (2).toStdString(), "-1*1 70*1");

    // A new look keeps the tune loaded from the list selected.
    p.player().refreshParameterList (&list);
    EXPECT_EQ (list.getSelectedId(), 3);
    EXPECT_TRUE (p.player().lastLoadSucceeded());
}

//==============================================================================
TEST (TunePlayer, PlaysThroughTheEngineWithoutAllocatingOnTheAudioThread)
{
    PlayerRig p;
    // At tempo 240 in eighth notes there are enough note changes within 200 blocks.
    const auto bww
        = p.write ("tune.bww", "TuneTempo,240\n& gg LA_8 dg B_8 grp C_8 D_8 E_8 F_8 HG_8 HA_8 REST_8 LA_8\n");
    const auto mid = writeMidi (
        p.scratch.file ("tune.mid"),
        { { playerNoteOn (68, 0), playerNoteOff (68, 24), playerNoteOn (70, 24), at (juce::MidiMessage::pitchWheel (1, 9000), 30),
            playerNoteOff (70, 48), playerNoteOn (72, 48), playerNoteOff (72, 192) } });

    for (auto& file : { bww, mid })
    {
        p.player().loadTuneFile (file.getFullPathName());
        ASSERT_TRUE (p.player().lastLoadSucceeded());
        p.play();
        // Runs pending message-thread work from the load and play before the audio thread starts.
        EngineRig::runMessages();

        long allocations = -1;
        int notesHeard = 0;
        // Blocks are rendered on their own thread, as audio would be; the first block stays
        // outside the counter since it may allocate while setting up.
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, p.rig.blockSize);
                juce::AudioSourceChannelInfo region (&buffer, 0, p.rig.blockSize);
                p.rig.engine->getNextAudioBlock (region); // the first block may set up
                auto& currentNote = p.rig.note ("CURRENT_NOTE");
                // AllocationCounter counts allocations while it lives, and the test expects none
                // over 200 blocks.
                AllocationCounter counter;
                int previous = -1;
                for (int i = 0; i < 200; ++i)
                {
                    p.rig.engine->getNextAudioBlock (region);
                    const int note = currentNote.getValue();
                    // Counts each change to a sounding note; at least 3 shows that the tune really
                    // played.
                    notesHeard += note != previous && note >= 0 ? 1 : 0;
                    previous = note;
                }
                // The count is read inside the thread before the counter is destroyed.
                allocations = counter.count();
            });
        audio.join();
        EXPECT_EQ (allocations, 0) << file.getFileName();
        EXPECT_GE (notesHeard, 3) << file.getFileName();
        // The position text is written on the message thread.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return p.rig.text ("PLAYER_POSITION_MIN") != "0:00.0"; }))
            << file.getFileName();
    }
}

TEST (TunePlayer, OfflineRenderPlaysATuneFile)
{
    PlayerRig p;
    const auto tune = p.write ("render.bww", "TuneTempo,120\n& LA_4 B_4 D_4\n");
    const auto wav = p.scratch.file ("out.wav");
    const auto log = p.scratch.file ("out.tsv");
    juce::String output;
    ASSERT_EQ (runOffline ({ "render", "--library", p.rig.engine->getLibraryPath(), "--tune", tune.getFullPathName(),
                             "--out", wav.getFullPathName(), "--log", log.getFullPathName() },
                           output),
               0)
        << output;
    juce::StringArray notes;
    for (auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
    {
        // The note is the second tab field of each log line. The header (CURRENT_NOTE) and blank
        // lines are skipped, and repeats are collapsed, so LA, B and D show as 70, 72 and 75,
        // framed by silence.
        const auto note = line.fromFirstOccurrenceOf ("\t", false, false).upToFirstOccurrenceOf ("\t", false, false);
        if (line.isNotEmpty() && note != "CURRENT_NOTE" && (notes.isEmpty() || notes[notes.size() - 1] != note))
            notes.add (note);
    }
    EXPECT_EQ (notes.joinIntoString (" "), "-1 70 72 75 -1");

    juce::String refused;
    // A file without notes must make the render fail with "no tune" in its output.
    EXPECT_NE (runOffline ({ "render", "--library", p.rig.engine->getLibraryPath(), "--tune",
                             p.write ("empty.bww", "\"nothing\"").getFullPathName(), "--out", wav.getFullPathName() },
                           refused),
               0);
    EXPECT_TRUE (refused.contains ("no tune")) << refused;
}
} // namespace cornavox::test
