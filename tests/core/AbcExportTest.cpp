/*
 * Tests AbcExport, which writes a MIDI sequence as ABC text and, through a typesetter, as
 * PostScript that it opens in a viewer. The tests cover the header and note text, refusals of
 * tunes it cannot write, typesetter failures, the offline abc command and the tune player's
 * export. Notes are given in 64ths and turned into ticks by sequenceOf, and results are compared
 * from the key line on by bodyOf. Tests run as root hand files, folders and links to other users,
 * then check that the saved PostScript keeps the owner, mode and access list of the file it
 * replaces and is never written where a link or swapped name leads.
 */
#include <gtest/gtest.h>

#include "EngineFixtures.h"
#include "SoundFixtures.h"
#include "platform/AppFolders.h"
#include "platform/DocumentViewer.h"
#include "platform/ProgramRunner.h"
#include "support/TestSupport.h"
#include "tunes/AbcExport.h"
#include "tunes/BWWReader.h"

#include "OwnMessageBuilders.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cornavox::test
{
namespace
{
// Sixteen 64ths make a quarter, so 96 / 16 = 6 ticks each; a note starting at 16 sits at tick 96.
constexpr int ticksPer64th = 6; // 96 ticks per quarter note
// Passed to AbcExport as its time base; the refusal cases put 0 and NaN in its place.
constexpr double unitsPerTick = 1.0 / 96.0;

// A test note: a MIDI key, with start and length counted in 64ths, so { 70, 16, 16 } is key 70
// held for a quarter from the second beat.
struct Note
{
    int key;
    int start; // 64ths
    int length;
};

// Builds a channel 1 sequence: a text meta event named melody at time 0, a velocity 90 note-on for
// each note and, unless withNoteOffs is false, a note-off at its end. updateMatchedPairs then
// links each note-on to its note-off. Times are in ticks, so { 70, 16, 16 } gives a note-on at 96
// and a note-off at 192.
juce::MidiMessageSequence sequenceOf (const std::vector<Note>& notes, bool withNoteOffs = true)
{
    juce::MidiMessageSequence events;
    events.addEvent (juce::MidiMessage::textMetaEvent (3, "melody"), 0.0);
    for (auto& note : notes)
    {
        events.addEvent (juce::MidiMessage::noteOn (1, note.key, (juce::uint8)90), note.start * ticksPer64th);
        if (withNoteOffs)
            events.addEvent (juce::MidiMessage::noteOff (1, note.key), (note.start + note.length) * ticksPer64th);
    }
    events.updateMatchedPairs();
    return events;
}

// Keeps only what follows the key line, so the expected bodies leave out the header; a text
// without that line gives an empty string.
juce::String bodyOf (const juce::String& abc)
{
    return abc.fromFirstOccurrenceOf ("K:Eb\r\n", false, false);
}

// The user ids the root-only tests hand files to: scoreOwner holds the other user's files and
// scoreSaver runs the export.
constexpr uid_t scoreOwner = 1000, scoreSaver = 1001;

/** A home that another user's run can work in: they may pass through it, and
    its scratch folder is open to all as /tmp is; whether it could be made so. */
bool openToOthers (const TemporaryHome& home)
{
    // The home at 0711 lets others pass through it without listing it, and scratch at 01777 can be
    // written by all, with the sticky bit set. The result is true only if all three steps succeed,
    // taken in order.
    const auto scratch = home.folder().getChildFile ("tmp");
    return ::chmod (home.folder().getFullPathName().toRawUTF8(), 0711) == 0 && scratch.createDirectory()
        && ::chmod (scratch.getFullPathName().toRawUTF8(), 01777) == 0;
}

/** A tune of the saver's in folder, which the saver may write. */
juce::File saversTune (const juce::File& folder)
{
    // Hands the tune to scoreSaver with mode 0644 and gives back an empty File when that fails.
    const auto tune = folder.getChildFile ("tune.mid");
    writeMidiTune (tune, 4);
    return giveToUser (tune, scoreSaver, 0644) ? tune : juce::File();
}
} // namespace

TEST (AbcExport, HeaderNamesTheTuneMetreAndTempo)
{
    const auto events = sequenceOf ({ { 70, 0, 16 } });
    // The expected line Q:1/4=96 shows the tempo 96.7 written without its fraction.
    AbcExport exporter (events, unitsPerTick, 0, 96.7);

    // The fields are given in the order the later Case names them: title, composer, measure id and
    // grace threshold. The newline in the title comes out as a space in the T: line.
    const auto text = exporter.makeText ({ "Slow air\nPart two", "A. Piper", 3, 3.0f });
    ASSERT_TRUE (text.result.wasOk());
    EXPECT_EQ (text.abc,
               "X:1\r\nT:Slow air Part two\r\nC:A. Piper\r\nR:unknown rythm\r\nM:4/4\r\nL:1/16\r\n"
               "Q:1/4=96\r\nK:Eb\r\n|: B,4  :| \r\n");

    // Measure ids 1, 2 and 3 select 2/4, 3/4 and 4/4; ids 7 and 0 fall outside that set and get
    // 4/4.
    const std::pair<int, const char*> metres[]
        = { { 1, "M:2/4\r\n" }, { 2, "M:3/4\r\n" }, { 3, "M:4/4\r\n" }, { 7, "M:4/4\r\n" }, { 0, "M:4/4\r\n" } };
    for (auto& [measureId, line] : metres)
        EXPECT_TRUE (exporter.makeText ({ "t", "c", measureId, 3.0f }).abc.contains (line)) << measureId;
}

TEST (AbcExport, NotesGracesBarsAndSlurs)
{
    struct Case
    {
        const char* what;
        std::vector<Note> notes;
        int measureId;
        float graceThreshold;
        int transposition;
        const char* body;
    };
    // With L:1/16 a quarter of 16 64ths is written with length 4 and an eighth with length 2, so a
    // 4/4 bar holds 16 units; every expected body follows that scale.
    const Case cases[] = {
        { "four quarters fill a bar, a blank after the first beat",
          { { 70, 0, 16 }, { 72, 16, 16 }, { 74, 32, 16 }, { 75, 48, 16 } },
          3,
          3.0f,
          0,
          "|: B,4 C4D4E4 |  :| \r\n" },
        { "every pitch of the scale as eighths",
          { { 68, 0, 8 },
            { 70, 8, 8 },
            { 72, 16, 8 },
            { 73, 24, 8 },
            { 74, 32, 8 },
            { 75, 40, 8 },
            { 76, 48, 8 },
            { 77, 56, 8 },
            { 78, 64, 8 },
            { 79, 72, 8 },
            { 80, 80, 8 },
            { 82, 88, 8 } },
          3,
          3.0f,
          0,
          "|: A,2B,2 C2_D2=D2E2=E2F2 | _G2=G2 A2B2 :| \r\n" },
        { "a short note becomes a grace whose time goes to the melody note",
          { { 79, 0, 2 }, { 70, 2, 16 } },
          3,
          3.0f,
          0,
          "|: {G}B,4  :| \r\n" },
        { "graces group together and may lengthen the melody note's class",
          { { 79, 0, 2 }, { 80, 2, 2 }, { 70, 4, 16 } },
          3,
          3.0f,
          0,
          "|: {GA}B,6 :| \r\n" },
        { "without a threshold the short note is a melody note",
          { { 79, 0, 2 }, { 70, 2, 16 } },
          3,
          0.0f,
          0,
          "|: G/2B,4 :| \r\n" },
        { "a note over the bar line is cut and slurred",
          { { 72, 0, 48 }, { 74, 48, 32 } },
          3,
          3.0f,
          0,
          "|: C12(D4 | D4)  :| \r\n" },
        { "a note longer than a bar", { { 72, 0, 100 } }, 3, 3.0f, 0, "|: (C16 | C8) :| \r\n" },
        { "three beats a bar in 3/4",
          { { 72, 0, 16 }, { 74, 16, 16 }, { 75, 32, 16 }, { 77, 48, 16 } },
          2,
          3.0f,
          0,
          "|: C4 D4E4 | F4  :| \r\n" },
        { "two beats a bar in 2/4",
          { { 72, 0, 16 }, { 74, 16, 16 }, { 75, 32, 16 } },
          1,
          3.0f,
          0,
          "|: C4 D4 | E4  :| \r\n" },
        { "a rest lengthens the note before it", { { 70, 0, 16 }, { 72, 32, 16 } }, 3, 3.0f, 0, "|: B,8C4 :| \r\n" },
        { "two note-ons at the same tick keep the later",
          { { 70, 0, 16 }, { 74, 0, 16 } },
          3,
          3.0f,
          0,
          "|: D4  :| \r\n" },
        { "transposition is added to every key", { { 58, 0, 16 }, { 60, 16, 16 } }, 3, 3.0f, 12, "|: B,4 C4 :| \r\n" },
        { "a tune starting two bars in starts at the bar line",
          { { 70, 128, 16 }, { 72, 144, 16 } },
          3,
          3.0f,
          0,
          "|: B,4 C4 :| \r\n" },
        { "a tune starting on the last beat", { { 70, 48, 16 }, { 72, 64, 16 } }, 3, 3.0f, 0, "|: B,4 | C4  :| \r\n" },
        { "a natural after a flat of its letter in the bar gets its sign",
          { { 73, 0, 16 }, { 74, 16, 16 }, { 78, 32, 16 }, { 79, 48, 16 } },
          3,
          3.0f,
          0,
          "|: _D4 =D4_G4=G4 |  :| \r\n" },
        { "a flat E after a natural one gets its sign",
          { { 76, 0, 16 }, { 75, 16, 16 } },
          3,
          3.0f,
          0,
          "|: =E4 _E4 :| \r\n" },
        { "a sign holds to the bar line only", { { 73, 0, 64 }, { 74, 64, 16 } }, 3, 3.0f, 0, "|: _D16 | D4  :| \r\n" },
        { "the piece of a natural before the bar line is signed, the one after is not",
          { { 73, 0, 48 }, { 74, 48, 32 } },
          3,
          3.0f,
          0,
          "|: _D12(=D4 | D4)  :| \r\n" },
        { "a grace's flat holds for the melody note",
          { { 78, 0, 2 }, { 79, 2, 16 } },
          3,
          3.0f,
          0,
          "|: {_G}=G4  :| \r\n" },
    };

    // Each case gets its own exporter at tempo 80, so a transposition applies only where the case
    // sets one.
    for (auto& c : cases)
    {
        const auto events = sequenceOf (c.notes);
        AbcExport exporter (events, unitsPerTick, c.transposition, 80.0);
        const auto text = exporter.makeText ({ "t", "c", c.measureId, c.graceThreshold });
        // ASSERT ends the whole test at the first case that fails to make text, and names that
        // case.
        ASSERT_TRUE (text.result.wasOk()) << c.what;
        EXPECT_EQ (bodyOf (text.abc), juce::String (c.body)) << c.what;
    }
}

TEST (AbcExport, ANoteTheScaleCannotNameRefusesTheTuneAndSaysWhichAndWhen)
{
    // At 80 quarters a minute a quarter note lasts 0.75 s.
    struct Case
    {
        std::vector<Note> notes;
        int transposition;
        const char* says;
    };
    // Times are note starts at 80 quarters a minute: 16 64ths is 0.75 s, and the grace at 34 64ths
    // is at 34 × 0.75 / 16 ≈ 1.59 s. The transposition of -1 turns key 70 into 69 at the start.
    const Case cases[] = {
        { { { 70, 0, 16 }, { 71, 16, 16 } }, 0, "key 71 (B4) at 0.75 s" },
        { { { 81, 0, 16 }, { 72, 16, 16 } }, 0, "key 81 (A5) at 0.00 s" },
        { { { 70, 0, 16 }, { 72, 16, 16 }, { 74, 32, 16 } }, -1, "key 69 (A4) at 0.00 s" },
        { { { 72, 0, 32 }, { 79, 32, 2 }, { 100, 34, 2 }, { 72, 36, 16 } }, 0, "key 100 (E7) at 1.59 s" }, // a grace
    };
    ScratchFolder scratch;
    cornavox::test::RecordedViewer viewer;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.says);
        const auto events = sequenceOf (c.notes);
        AbcExport exporter (events, unitsPerTick, c.transposition, 80.0);
        // Default settings are given, since the refusal does not depend on any header field.
        const auto text = exporter.makeText ({});
        EXPECT_TRUE (text.result.failed());
        EXPECT_TRUE (text.result.getMessage().inEnglish().contains (c.says)) << text.result.getMessage().inEnglish();
        EXPECT_TRUE (text.abc.isEmpty());

        // exportFile refuses in the same way and writes no ABC file beside the tune.
        const auto outcome = exporter.exportFile (scratch.file ("tune.mid").getFullPathName(), {});
        EXPECT_FALSE (scratch.file ("tune.mid.abc").exists());
        cornavox::test::RecordedAlerts alerts;
        // showProblems raises exactly one alert, and that alert carries the same key and time.
        AbcExport::showProblems (outcome);
        ASSERT_EQ (alerts.texts.size(), 1);
        EXPECT_TRUE (alerts.texts[0].contains (c.says)) << alerts.texts[0];
    }
    // No refusal opens the viewer.
    EXPECT_TRUE (viewer.opened.isEmpty());
}

TEST (AbcExport, AbcReadersPlayTheNotesTheTuneHas)
{
    // Every note of the scale in eighths, flats and naturals of one letter in
    // the same bar, read back by abc2midi: the keys it plays are the tune's,
    // an octave down (ABC's C is middle C, the chanter's B flat is key 70).
    const int keys[]
        = { 73, 74, 74, 73, 78, 79, 79, 78, 76, 75, 75, 76, 68, 70, 72, 77, 80, 82, 79, 78, 74, 73, 76, 75 };
    // Each key becomes an eighth (8 64ths) straight after the one before, so key i starts at i ×
    // 8.
    std::vector<Note> notes;
    for (int i = 0; i < (int)std::size (keys); ++i)
        notes.push_back ({ keys[i], i * 8, 8 });
    const auto events = sequenceOf (notes);
    const auto text = AbcExport (events, unitsPerTick, 0, 80.0).makeText ({});
    ASSERT_TRUE (text.result.wasOk()) << text.result.getMessage().inEnglish();

    ScratchFolder scratch;
    const auto abc = scratch.file ("tune.abc"), midi = scratch.file ("tune.mid");
    ASSERT_TRUE (abc.replaceWithText (text.abc));
    // abc2midi reads the text back, checking it with a reader other than the exporter itself; the
    // test fails if abc2midi cannot be started.
    const auto run = ProgramRunner::run ({ "abc2midi", abc.getFullPathName(), "-o", midi.getFullPathName() }, 30000);
    ASSERT_TRUE (run.started) << run.problem;
    EXPECT_FALSE (run.output.containsIgnoreCase ("error")) << run.output;

    juce::FileInputStream stream (midi);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (stream)) << run.output;
    std::vector<int> played;
    // The note-ons of every track are gathered, with 12 added back because the reader plays an
    // octave below the tune's keys.
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* event : *file.getTrack (t))
            if (event->message.isNoteOn())
                played.push_back (event->message.getNoteNumber() + 12);
    // The repeat plays the tune twice.
    ASSERT_EQ (played.size(), 2 * std::size (keys)) << text.abc;
    // Only the first pass is compared with the keys; the second pass is the repeat.
    EXPECT_EQ (std::vector<int> (played.begin(), played.begin() + (long)std::size (keys)),
               std::vector<int> (std::begin (keys), std::end (keys)))
        << text.abc;
}

TEST (AbcExport, TunesWithoutNotesOrEndsStillGiveAWholeFile)
{
    // An empty sequence, one holding only the melody text event, one without note-offs and one
    // ending on a grace each still get both repeat bars.
    const std::pair<juce::MidiMessageSequence, const char*> cases[] = {
        { juce::MidiMessageSequence(), "|:  :| \r\n" },
        { sequenceOf ({}), "|:  :| \r\n" },
        // Without any note-off the last note has no end and is left out.
        { sequenceOf ({ { 70, 0, 16 }, { 72, 16, 16 } }, false), "|: B,4  :| \r\n" },
        // A grace group still open at the end is closed.
        { sequenceOf ({ { 70, 0, 16 }, { 79, 16, 2 } }), "|: B,4 {G} :| \r\n" },
    };
    for (auto& [events, body] : cases)
    {
        const auto text = AbcExport (events, unitsPerTick, 0, 80.0).makeText ({});
        ASSERT_TRUE (text.result.wasOk()) << body;
        EXPECT_EQ (bodyOf (text.abc), juce::String (body));
    }
}

TEST (AbcExport, UnwritableTunesFailClearly)
{
    const auto events = sequenceOf ({ { 70, 0, 16 } });
    // The second note starts maxBars + 1 bars in, at 64 64ths to a 4/4 bar, which is beyond the
    // length the exporter will write.
    const auto endless = sequenceOf ({ { 70, 0, 16 }, { 72, 64 * (AbcExport::maxBars + 1), 16 } });
    // Out of order, the tune goes over the same half of the limit twice.
    juce::MidiMessageSequence zigzag;
    // In ticks: 64 × 6 ticks make a bar, taken maxBars / 2 + 1 times. Going out that far and back
    // to 0 adds up to more than the limit, even though no note lies beyond it.
    const double halfTheLimit = 64.0 * ticksPer64th * (AbcExport::maxBars / 2 + 1);
    const std::pair<int, double> zigzagNotes[] = { { 70, 0.0 }, { 72, halfTheLimit }, { 74, 0.0 } };
    // Every note-on is added at time 0 and then restamped in place, so the sequence keeps the
    // order 0, halfTheLimit, 0, which addEvent would have sorted.
    for (auto& note : zigzagNotes)
        zigzag.addEvent (juce::MidiMessage::noteOn (1, note.first, (juce::uint8)90), 0.0);
    for (int i = 0; i < 3; ++i)
        zigzag.getEventPointer (i)->message.setTimeStamp (zigzagNotes[i].second);
    // Only key 74 gets a note-off.
    zigzag.addEvent (juce::MidiMessage::noteOff (1, 74), halfTheLimit);

    // Each exporter comes with a word its refusal must contain: an out-of-order tune, a zero or
    // NaN time base, a NaN tempo, and a tune beyond maxBars.
    const std::pair<AbcExport, const char*> cases[] = {
        { AbcExport (zigzag, unitsPerTick, 0, 80.0), "too long" },
        { AbcExport (events, 0.0, 0, 80.0), "time base" },
        { AbcExport (events, std::nan (""), 0, 80.0), "time base" },
        { AbcExport (events, unitsPerTick, 0, std::nan ("")), "tempo" },
        { AbcExport (endless, unitsPerTick, 0, 80.0), "too long" },
    };
    for (auto& [exporter, reason] : cases)
    {
        const auto text = exporter.makeText ({});
        EXPECT_TRUE (text.result.failed()) << reason;
        EXPECT_TRUE (text.result.getMessage().inEnglish().contains (reason)) << text.result.getMessage().inEnglish();
        EXPECT_TRUE (text.abc.isEmpty());
    }
}

TEST (AbcExport, WritesBesideTheTuneTypesetsAndOpensThePostScript)
{
    ScratchFolder scratch;
    cornavox::test::RecordedViewer viewer;
    // A name that a shell would read as more commands must stay a file name.
    const auto tunePath = scratch.file ("my tune; touch hacked $(touch hacked2) 'x'.mid").getFullPathName();
    const juce::File abcFile (tunePath + ".abc"),
        psFile (scratch.file ("my tune; touch hacked $(touch hacked2) 'x'.mid.ps"));
    // An older ABC file already stands at the name, and the startsWith check below shows that it
    // was replaced.
    ASSERT_TRUE (abcFile.replaceWithText ("old export"));

    const auto events = sequenceOf ({ { 70, 0, 16 }, { 72, 16, 16 }, { 74, 32, 16 }, { 75, 48, 16 } });
    const auto outcome = AbcExport (events, unitsPerTick, 0, 80.0).exportFile (tunePath, { "Tune", "", 3, 3.0f });

    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getMessage().inEnglish();
    EXPECT_EQ (outcome.abcFile, abcFile);
    EXPECT_EQ (outcome.postScriptFile, psFile);
    EXPECT_TRUE (abcFile.loadFileAsString().startsWith ("X:1\r\nT:Tune\r\n"));
    EXPECT_TRUE (psFile.loadFileAsString().startsWith ("%!PS"));
    EXPECT_TRUE (outcome.viewer.wasOk());
    ASSERT_EQ (viewer.opened.size(), 1);
    EXPECT_EQ (viewer.opened[0], psFile);
    // The shell syntax in the name started no command, neither in the scratch folder nor in the
    // working directory.
    EXPECT_FALSE (scratch.file ("hacked").exists());
    EXPECT_FALSE (scratch.file ("hacked2").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("hacked2").exists());

    cornavox::test::RecordedAlerts alerts;
    AbcExport::showProblems (outcome);
    EXPECT_TRUE (alerts.texts.isEmpty());

    // No viewer is no failure of the export, but the user hears of it.
    viewer.answer = Status::fail (Messages::systemError ("no viewer"));
    const auto unviewed = AbcExport (events, unitsPerTick, 0, 80.0).exportFile (tunePath, {});
    EXPECT_TRUE (unviewed.result.wasOk());
    EXPECT_TRUE (unviewed.viewer.failed());
    EXPECT_TRUE (psFile.existsAsFile());
    AbcExport::showProblems (unviewed);
    ASSERT_EQ (alerts.texts.size(), 1);
    // The single alert names both the PostScript file and the viewer's reason.
    EXPECT_TRUE (alerts.texts[0].contains (psFile.getFullPathName()) && alerts.texts[0].contains ("no viewer"))
        << alerts.texts[0];
}

TEST (AbcExport, TypesetterFailuresAreReportedAndNothingIsOpened)
{
    ScratchFolder scratch;
    cornavox::test::RecordedViewer viewer;
    const auto tunePath = scratch.file ("tune.mid").getFullPathName();
    const auto events = sequenceOf ({ { 70, 0, 16 } });

    // Typesetters that write a page and complain as abcm2ps does about text it cannot read.
    const auto script = [&scratch] (const char* name, int exitCode)
    {
        const auto file = scratch.file (name);
        // Each script writes a PostScript header to its third argument, reports an error naming
        // its first argument on standard error, and exits with the given code.
        file.replaceWithText (
            "#!/bin/sh\necho '%!PS-Adobe-3.0' > \"$3\"\necho \"$1:6:3: error: Bad character\" >&2\nexit "
                + juce::String (exitCode) + "\n",
            false, false, "\n");
        file.setExecutePermission (true);
        return file.getFullPathName();
    };
    const auto hanging = scratch.file ("hangs");
    // Writes the start of a page and then replaces itself with a 30-second sleep, so only the
    // timeout ends it.
    hanging.replaceWithText ("#!/bin/sh\necho '%!PS-Adobe-3.0' > \"$3\"\nexec sleep 30\n", false, false, "\n");
    hanging.setExecutePermission (true);
    // The cases are a program that cannot be found, one stopped at its deadline, false exiting 1
    // without output, and two scripts that report errors, exiting 1 or 0.
    const std::pair<juce::String, const char*> cases[] = {
        { "cornavox-no-such-typesetter", "could not be started" },
        // Stopped at its deadline; the page it began is not the score.
        { hanging.getFullPathName(), "did not finish within 0.3 s and was stopped" },
        { "false", "wrote no PostScript (exit code 1)" }, // a stale PostScript must not pass for a new one
        { script ("complains", 1), "reported errors (exit code 1)" },
        { script ("complains-quietly", 0), "Bad character" },
    };
    for (auto& [program, reason] : cases)
    {
        // The stale PostScript is put back before each case, so finding it unchanged afterwards
        // shows that nothing took its place.
        ASSERT_TRUE (scratch.file ("tune.mid.ps").replaceWithText ("%!PS stale"));
        AbcExport exporter (events, unitsPerTick, 0, 80.0);
        exporter.setTypesetter (program);
        // A deadline only the hanging one reaches, however busy the machine.
        exporter.setTypesetterTimeout (program == hanging.getFullPathName() ? 300 : 30000);
        const auto outcome = exporter.exportFile (tunePath, {});
        EXPECT_TRUE (outcome.result.failed()) << program;
        // What it wrote, a page begun or one with errors, is not the score: the file there stays as it was.
        EXPECT_EQ (scratch.file ("tune.mid.ps").loadFileAsString(), "%!PS stale") << program;
        EXPECT_TRUE (outcome.result.getMessage().inEnglish().contains (reason))
            << outcome.result.getMessage().inEnglish();
        // The ABC file is written before the typesetter runs, so it stays whatever the typesetter
        // does.
        EXPECT_TRUE (scratch.file ("tune.mid.abc").existsAsFile()) << program;

        cornavox::test::RecordedAlerts alerts;
        AbcExport::showProblems (outcome);
        ASSERT_EQ (alerts.texts.size(), 1);
        EXPECT_TRUE (alerts.texts[0].contains (reason)) << alerts.texts[0];
    }
    EXPECT_TRUE (viewer.opened.isEmpty());

    // An empty tune path fails before anything is typeset or opened.
    const auto nowhere = AbcExport (events, unitsPerTick, 0, 80.0).exportFile ("", {});
    EXPECT_TRUE (nowhere.result.failed());
    EXPECT_TRUE (viewer.opened.isEmpty());
}

TEST (AbcExport, OfflineCommandExportsAMidiFile)
{
    ScratchFolder scratch;
    struct Case
    {
        int denominator;
        const char* tempoLine;
        const char* body;
    };
    const Case cases[] = {
        { 4, "Q:1/4=120\r\n", "|: B,4 C4D4E4 |  :| \r\n" },
        // In 6/8 the tune unit is the eighth, so a quarter note lasts two units.
        { 8, "Q:1/4=60\r\n", "|: B,2C2 D2E2 :| \r\n" },
    };
    for (auto& c : cases)
    {
        const auto midi = scratch.file ("reel " + juce::String (c.denominator) + ".mid");
        // writeMidiTune is given the metre's denominator, 4 or 8 here.
        cornavox::test::writeMidiTune (midi, c.denominator);
        juce::String output;
        // runOffline gives the command's exit status, 0 on success. --composer fills the C: line,
        // and the title comes from the file name without .mid.
        ASSERT_EQ (cornavox::test::runOffline ({ "abc", midi.getFullPathName(), "--composer", "Trad" }, output), 0)
            << output;
        const auto abc = juce::File (midi.getFullPathName() + ".abc").loadFileAsString();
        EXPECT_TRUE (abc.contains ("T:reel " + juce::String (c.denominator) + "\r\nC:Trad\r\n")) << abc;
        EXPECT_TRUE (abc.contains (c.tempoLine)) << abc;
        EXPECT_EQ (bodyOf (abc), juce::String (c.body));
        EXPECT_TRUE (juce::File (midi.getFullPathName() + ".ps").loadFileAsString().startsWith ("%!PS"));
    }

    // A file that starts like a MIDI header but is not one fails with status 1 and leaves no ABC
    // file.
    const auto junk = scratch.file ("junk.mid");
    ASSERT_TRUE (junk.replaceWithText ("MThd but not really"));
    juce::String output;
    EXPECT_EQ (cornavox::test::runOffline ({ "abc", junk.getFullPathName() }, output), 1);
    EXPECT_TRUE (output.contains ("not a standard MIDI file")) << output;
    EXPECT_FALSE (juce::File (junk.getFullPathName() + ".abc").exists());

    // The transposition is added to every key: one beyond 127 semitones is refused.
    const auto reel = scratch.file ("reel 4.mid");
    // Each value is out of range: above 127, below -127, or too large for a 32-bit int.
    for (auto* transposition : { "2147483647", "-128", "99999999999" })
    {
        EXPECT_EQ (cornavox::test::runOffline ({ "abc", reel.getFullPathName(), "--transpose", transposition }, output),
                   1)
            << transposition;
        EXPECT_TRUE (output.contains ("--transpose takes semitones from -127 to 127")) << output;
    }
}

TEST (AbcExport, ThePlayerExportsItsMidiTuneAndNothingElse)
{
    cornavox::test::EngineRig rig;
    ScratchFolder scratch;
    cornavox::test::RecordedViewer viewer;
    cornavox::test::RecordedAlerts alerts;
    auto& player = rig.engine->getTunePlayer();

    // A .bww tune is not a MIDI tune, so its export fails with one alert and writes no ABC file.
    const auto notation = scratch.file ("tune.bww");
    ASSERT_TRUE (notation.replaceWithText ("& LA_4 B_4"));
    player.loadTuneFile (notation.getFullPathName());
    EXPECT_TRUE (player.exportAbc ("t", "c", 3, 3.0f).result.failed());
    EXPECT_FALSE (juce::File (notation.getFullPathName() + ".abc").exists());
    ASSERT_EQ (alerts.texts.size(), 1);
    EXPECT_TRUE (alerts.texts[0].contains ("MIDI tune")) << alerts.texts[0];

    const auto midi = scratch.file ("reel.mid");
    cornavox::test::writeMidiTune (midi, 4);
    player.loadTuneFile (midi.getFullPathName());
    // The player's transposition and tempo are the ones written.
    rig.number ("PLAYER_DETUNE").setValueQuantised (-2.0, false);
    rig.number ("PLAYER_TEMPO").setValueQuantised (90.0, false);
    const auto outcome = player.exportAbc ("Reel", "Trad", 2, 3.0f);
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getMessage().inEnglish();
    const auto abc = juce::File (midi.getFullPathName() + ".abc").loadFileAsString();
    EXPECT_TRUE (abc.contains ("T:Reel\r\nC:Trad\r\nR:unknown rythm\r\nM:3/4\r\nL:1/16\r\nQ:1/4=90\r\n")) << abc;
    EXPECT_EQ (bodyOf (abc), juce::String ("|: A,4 B,4C4 | _D4  :| \r\n"));
    EXPECT_TRUE (juce::File (midi.getFullPathName() + ".ps").existsAsFile());
    ASSERT_EQ (viewer.opened.size(), 1);
    // The one alert is still the one from the refused notation tune; the MIDI export adds none.
    EXPECT_EQ (alerts.texts.size(), 1);
}

// The typeset copy is saved as every other file: a file at its name keeps its
// owner, permissions and list, and is written in place where it is another
// user's.
TEST (AbcExport, TheTypesetCopyKeepsWhatTheFileItReplacesHad)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's, or run as one";
    // Each case sets the previous PostScript's owner, mode and access list, and the export run as
    // scoreSaver must leave all three as they were.
    const struct
    {
        const char* what;
        uid_t owner;
        mode_t mode; // the group bits are the list's mask
        const char* list;
    } cases[] = {
        { "the saver's, shared with one other user through its list", scoreSaver, 0640,
          "u::rw-,u:1000:r--,g::---,m::r--,o::---" },
        { "another user's that its list lets the saver write", scoreOwner, 0660,
          "u::rw-,u:1001:rw-,g::---,m::rw-,o::---" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome home;
        ASSERT_TRUE (openToOthers (home));
        const auto folder = home.folder().getChildFile ("shared");
        // The shared folder belongs to root and is open to all.
        ASSERT_TRUE (folder.createDirectory() && giveToUser (folder, 0, 0777));
        const auto tune = saversTune (folder);
        const juce::File ps (tune.getFullPathName() + ".ps");
        // This is the file the export will replace, handed to the case's owner.
        ASSERT_TRUE (ps.replaceWithText ("%!PS the previous score") && giveToUser (ps, c.owner, c.mode));
        ASSERT_TRUE (setAccessList (ps, c.list));
        struct stat before
        {
        };
        ASSERT_EQ (::lstat (ps.getFullPathName().toRawUTF8(), &before), 0);

        juce::String output;
        // The abc command runs as scoreSaver.
        EXPECT_EQ (runOfflineAsUser (scoreSaver, { "abc", tune.getFullPathName() }, output), 0) << output;

        struct stat now
        {
        };
        ASSERT_EQ (::lstat (ps.getFullPathName().toRawUTF8(), &now), 0);
        EXPECT_EQ (now.st_uid, c.owner);
        EXPECT_EQ (now.st_mode, before.st_mode) << std::oct << now.st_mode;
        EXPECT_EQ (accessListOf (ps), c.list);
        // A file of another user's must be written in place and keep its inode; the saver's own
        // file may be replaced by a new one.
        if (c.owner != scoreSaver)
            EXPECT_EQ (now.st_ino, before.st_ino) << "written in place";
        // Read back as its owner, which must find the new score and none of the old text.
        const auto score = readAsUser (c.owner, ps);
        EXPECT_TRUE (score.startsWith ("%!PS") && !score.contains ("the previous score")) << score.substring (0, 40);
        // The save leaves no temporary file in the folder.
        EXPECT_EQ (temporariesUnder (folder).size(), 0);
    }
}

// Another user who puts a link at the typeset copy's name while the export
// runs (once the ABC file appears) never has it write where the link leads.
TEST (AbcExport, ALinkPutAtTheTypesetCopysNameMeanwhileNeverSteersIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a link another user's, or run as one";
    // Runs repeat until ten links have been put, for at most three minutes.
    constexpr int linksPut = 10;
    const struct
    {
        const char* what;
        uid_t folderOwner;
        mode_t folderMode;
    } cases[] = {
        { "in the other user's folder, open to the saver", scoreOwner, 0777 },
        { "in a sticky folder", 0, 01777 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome home;
        ASSERT_TRUE (openToOthers (home));
        const auto own = home.folder().getChildFile ("own"), folder = home.folder().getChildFile ("shared");
        ASSERT_TRUE (own.createDirectory() && giveToUser (own, scoreSaver, 0755));
        ASSERT_TRUE (folder.createDirectory() && giveToUser (folder, c.folderOwner, c.folderMode));
        // precious belongs to scoreSaver with mode 0600 and lies outside the shared folder, so
        // only a write made as the saver through a link could change it.
        const auto precious = own.getChildFile ("precious.txt");
        ASSERT_TRUE (precious.replaceWithText ("precious") && giveToUser (precious, scoreSaver, 0600));
        const auto tune = saversTune (folder);
        const auto abcPath = tune.getFullPathName() + ".abc", psPath = tune.getFullPathName() + ".ps";

        int runs = 0, put = 0, refused = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (3);
        while (put < linksPut && std::chrono::steady_clock::now() < deadline)
        {
            ::unlink (abcPath.toRawUTF8());
            ::unlink (psPath.toRawUTF8());
            // stop tells the other user's thread to give up, and linked records whether it made
            // its link.
            std::atomic<bool> stop { false }, linked { false };
            std::thread other (
                [&]
                {
                    // Acting as scoreOwner, the thread waits until the ABC file appears, then puts
                    // a link to precious at the PostScript's name.
                    const FilesAsUser as (scoreOwner);
                    struct stat info
                    {
                    };
                    while (!stop.load() && ::lstat (abcPath.toRawUTF8(), &info) != 0)
                    {
                    }
                    linked
                        = !stop.load() && ::symlink (precious.getFullPathName().toRawUTF8(), psPath.toRawUTF8()) == 0;
                });
            juce::String output;
            // Meanwhile the export runs as scoreSaver.
            const auto status = runOfflineAsUser (scoreSaver, { "abc", tune.getFullPathName() }, output);
            stop = true;
            other.join();
            ++runs;
            // Whatever the race does, precious keeps its text.
            EXPECT_EQ (precious.loadFileAsString(), "precious") << output;
            // A run where the link came too late is not counted.
            if (!linked)
                continue;
            // A link put there before the copy was in place: the export fails, the link left as it is.
            ++put;
            refused += status == 1 ? 1 : 0;
            EXPECT_EQ (status, 1) << output;
            EXPECT_TRUE (juce::File (psPath).isSymbolicLink());
        }
        // Every link put must have made its export fail.
        EXPECT_EQ (put, linksPut) << "of " << runs << " runs";
        EXPECT_EQ (refused, put);
        ::testing::Test::RecordProperty (std::string (c.what) + ": runs", runs);
        ::testing::Test::RecordProperty (std::string (c.what) + ": links put", put);
    }
}

// A typesetter may write more than the page it was asked for: the private
// folder it wrote into goes with all it left there.
TEST (AbcExport, ATypesetterThatWritesMoreThanItsPageLeavesNoFolderBehind)
{
    TemporaryHome home;
    ScratchFolder scratch;
    const auto typesetter = scratch.file ("typesetter");
    // Besides the page at its third argument, the script writes a second page and a fonts folder
    // with a cache file into the same folder.
    typesetter.replaceWithText ("#!/bin/sh\nfolder=$(dirname \"$3\")\necho '%!PS-Adobe-3.0' > \"$3\"\n"
                                "echo '%!PS-Adobe-3.0' > \"$folder/score-2.ps\"\n"
                                "mkdir \"$folder/fonts\" && echo 'cached' > \"$folder/fonts/cache\"\n",
                                false, false, "\n");
    ASSERT_TRUE (typesetter.setExecutePermission (true));
    const auto events = sequenceOf ({ { 70, 0, 16 } });
    AbcExport exporter (events, unitsPerTick, 0, 80.0);
    exporter.setTypesetter (typesetter.getFullPathName());
    const auto outcome = exporter.exportFile (scratch.file ("tune.mid").getFullPathName(), {}, false);
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getMessage().inEnglish();
    EXPECT_TRUE (outcome.postScriptFile.loadFileAsString().startsWith ("%!PS"));
    juce::StringArray left;
    // Afterwards the application's temporary folder must be empty, with even the fonts folder
    // gone.
    for (const auto& entry :
         AppFolders::getTemporaryFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        left.add (entry.getFileName());
    EXPECT_TRUE (left.isEmpty()) << left.joinIntoString (" ");
}

// The command names a file as written only when it was: an ABC file it could
// not save is not named, one saved before the typesetting failed is.
TEST (AbcExport, TheCommandNamesOnlyTheFilesItWrote)
{
    ScratchFolder scratch;
    const auto tune = scratch.file ("tune.mid");
    writeMidiTune (tune, 4);
    const juce::File abc (tune.getFullPathName() + ".abc"), ps (tune.getFullPathName() + ".ps");
    // Each file the command names appears on its own line: a kind, a tab, then the path.
    const auto abcLine = "abc\t" + abc.getFullPathName() + "\n", psLine = "postscript\t" + ps.getFullPathName() + "\n";
    const struct
    {
        const char* what;
        bool pipeAtTheAbcName; // a named pipe stands where the ABC file goes: it is refused
        const char* typesetter;
        int status;
        bool abcNamed, psNamed;
    } cases[] = {
        { "both written", false, "abcm2ps", 0, true, true },
        { "the ABC file refused", true, "abcm2ps", 1, false, false },
        { "the ABC file written, the typesetting failed", false, "false", 1, true, false },
    };
    // abcm2ps typesets the first two cases, while false exits 1 once the ABC file has been saved.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        abc.deleteFile();
        ps.deleteFile();
        // A named pipe at the ABC name is refused as a place to save.
        if (c.pipeAtTheAbcName)
            ASSERT_EQ (::mkfifo (abc.getFullPathName().toRawUTF8(), 0644), 0);
        juce::String output, errors;
        // runOfflineApart keeps standard output and standard error apart, so the named files are
        // looked for in the output only.
        EXPECT_EQ (runOfflineApart ({ "abc", tune.getFullPathName(), "--typesetter", c.typesetter }, output, errors),
                   c.status)
            << output << errors;
        EXPECT_EQ (output.contains (abcLine), c.abcNamed) << output;
        EXPECT_EQ (output.contains (psLine), c.psNamed) << output;
        // No abc line may appear other than the expected one.
        EXPECT_EQ (output.contains ("abc\t"), c.abcNamed) << output;
        if (c.pipeAtTheAbcName)
            EXPECT_TRUE (errors.contains (abc.getFullPathName())) << errors;
    }
}

// Another user who exchanges the typeset copy's name with a file of a third
// user's that the saver may write, while the typesetter runs, never has the
// copy written into that file: the copy goes only into the file that stood
// there when the export began, and the export fails saying the name changed.
TEST (AbcExport, TheTypesetCopyGoesOnlyIntoTheFileFoundWhenTheExportBegan)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's, or run as one";
    // The owner of the decoy, a third user besides owner and saver.
    constexpr uid_t thirdUser = 1002;
    constexpr int runsEach = 3;
    const juce::String decoyBytes = "%!PS the third user's own", previous = "%!PS the previous score";
    const struct
    {
        const char* what;
        bool group; // the saver may write it through its group (0664), else through its list (0644)
    } decoys[] = {
        { "a file of the third user's that the saver's group may write", true },
        { "a file of the third user's whose list lets the saver write", false },
    };
    for (auto& d : decoys)
    {
        SCOPED_TRACE (d.what);
        TemporaryHome home;
        ASSERT_TRUE (openToOthers (home));
        const auto folder = home.folder().getChildFile ("shared");
        ASSERT_TRUE (folder.createDirectory() && giveToUser (folder, 0, 0777));
        const auto tune = saversTune (folder);
        const juce::File abc (tune.getFullPathName() + ".abc"), ps (tune.getFullPathName() + ".ps");
        const auto decoyName = folder.getChildFile ("other.ps"), exchanged = folder.getChildFile ("exchanged");
        // The typesetter writes its page once the names are exchanged.
        const auto typesetter = folder.getChildFile ("typesetter");
        // The typesetter waits for the exchanged marker, so its page is written only after the
        // names have been swapped.
        typesetter.replaceWithText ("#!/bin/sh\nwhile [ ! -e '" + exchanged.getFullPathName()
                                        + "' ]; do sleep 0.01; done\necho '%!PS-Adobe-3.0' > \"$3\"\n",
                                    false, false, "\n");
        ASSERT_TRUE (typesetter.setExecutePermission (true));

        for (int run = 0; run < runsEach; ++run)
        {
            abc.deleteFile();
            exchanged.deleteFile();
            // Before each run the previous score belongs to scoreSaver and can be read by all.
            ASSERT_TRUE (ps.replaceWithText (previous) && giveToUser (ps, scoreSaver, 0644));
            // The decoy belongs to thirdUser and is writable by scoreSaver either through group
            // 1001 with mode 0664, or with mode 0644 and an access list.
            ASSERT_TRUE (
                decoyName.replaceWithText (decoyBytes)
                && ::chown (decoyName.getFullPathName().toRawUTF8(), thirdUser, d.group ? scoreSaver : thirdUser) == 0
                && ::chmod (decoyName.getFullPathName().toRawUTF8(), d.group ? 0664 : 0644) == 0);
            if (!d.group)
                ASSERT_TRUE (setAccessList (decoyName, "u::rw-,u:1001:rw-,g::r--,m::rw-,o::r--"));
            // The descriptors held open keep both original files reachable under whatever names
            // they end up with, so their contents can be checked after the swap.
            const int heldDecoy = ::open (decoyName.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
            const int heldPrevious = ::open (ps.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE (heldDecoy, 0);
            ASSERT_GE (heldPrevious, 0);

            std::atomic<bool> stop { false }, swapped { false };
            std::thread other (
                [&]
                {
                    {
                        const FilesAsUser as (scoreOwner);
                        while (!stop.load() && !abc.exists())
                            std::this_thread::yield();
                        // Once the ABC file exists, the other user exchanges the PostScript's name
                        // with the decoy's in a single renameat2 call.
                        swapped = !stop.load()
                            && ::renameat2 (AT_FDCWD, ps.getFullPathName().toRawUTF8(), AT_FDCWD,
                                            decoyName.getFullPathName().toRawUTF8(), RENAME_EXCHANGE)
                                == 0;
                    }
                    // The marker is made after the FilesAsUser scope has ended, and it releases
                    // the typesetter.
                    if (swapped)
                        exchanged.create();
                });
            juce::String output;
            const auto status = runOfflineAsUser (
                scoreSaver, { "abc", tune.getFullPathName(), "--typesetter", typesetter.getFullPathName() }, output);
            stop = true;
            other.join();

            // Reads up to 4096 bytes from the start of a held file and closes it; a failed read
            // gives an empty string.
            const auto bytesOf = [] (int fd)
            {
                std::string bytes (4096, '\0');
                const auto n = ::pread (fd, bytes.data(), bytes.size(), 0);
                bytes.resize (n > 0 ? static_cast<size_t> (n) : 0);
                ::close (fd);
                return juce::String (bytes);
            };
            EXPECT_TRUE (swapped.load());
            // Neither original file, under its new name, received the typeset page.
            EXPECT_EQ (bytesOf (heldDecoy), decoyBytes) << output;
            EXPECT_EQ (bytesOf (heldPrevious), previous) << output;
            EXPECT_EQ (status, 1) << output;
            EXPECT_TRUE (output.contains ("changed while it was being saved")) << output;
            EXPECT_EQ (temporariesUnder (folder).size(), 0);
            ::unlink (decoyName.getFullPathName().toRawUTF8());
        }
    }
}
} // namespace cornavox::test
