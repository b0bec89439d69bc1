/*
 * Tests for TuneModel. Accidentals shift notes as they are added, a note can be inserted before
 * the last one, and edits to the last note do nothing on an empty tune. Lengths are clamped at the
 * float range. updateDuration writes the tune's length into the player parameters, and
 * formatPlayerTime formats seconds. The TuneDuration fixture builds a parameter manager from
 * buildSoundParameters and keeps references to the tempo, position and duration parameters that
 * updateDuration writes.
 */
#include <gtest/gtest.h>

#include "TuneFixtures.h"
#include "params/SoundParameterSet.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"

#include <limits>

namespace
{
TEST (TuneModel, AccidentalsShiftEveryNoteOfTheirLetter)
{
    TuneModel tune;
    // F and C are raised and G lowered. In the expected text, f becomes 78, the c grace becomes
    // 73, and both low G and high G drop to 66 and 78, so an accidental affects every octave of
    // its letter. The rest and e (76) are unchanged.
    tune.setAccidental (TuneModel::letterF, 1);
    tune.setAccidental (TuneModel::letterC, 1);
    tune.setAccidental (TuneModel::letterG, -1);
    tune.addNote (TuneModel::f, 1.0f, false);
    tune.addNote (TuneModel::c, -1.0f, true);
    tune.addNote (TuneNote::rest, 1.0f, false);
    tune.addNote (TuneModel::lowG, -1.0f, true);
    tune.addNote (TuneModel::highG, 0.5f, false);
    tune.addNote (TuneModel::e, 0.5f, false);
    EXPECT_EQ (describeNotes (tune), "78:1 g73 r:1 g66 78:0.5 76:0.5");

    // After the reset, a new f keeps its plain pitch, while notes already added keep their shifted
    // pitches.
    tune.resetAccidentals();
    tune.addNote (TuneModel::f, 1.0f, false);
    EXPECT_EQ (tune.getNotes().back().pitch, TuneModel::f);
}

TEST (TuneModel, InsertBeforeLastPutsTheNoteInFrontOfTheLastOne)
{
    TuneModel tune;
    tune.addNote (TuneModel::highG, -1.0f, true, true); // empty list: appended
    tune.addNote (TuneModel::lowA, 1.0f, false);
    // high A goes in front of the last note, low A, after the first grace note, which gives "g79
    // g81 69:1".
    tune.addNote (TuneModel::highA, -1.0f, true, true);
    EXPECT_EQ (describeNotes (tune), "g79 g81 69:1");

    TuneModel empty;
    // Each of these edits targets the last note, and on an empty tune they must leave the list
    // empty instead of touching a note that does not exist.
    empty.setLastDuration (0.75f);
    empty.scaleLastDuration (1.5f);
    empty.makeTriplet();
    EXPECT_TRUE (empty.getNotes().empty());
}

TEST (TuneModel, DurationLengthensNeverPastTheFloatRange)
{
    TuneModel tune;
    tune.addNote (TuneModel::lowA, 3.0e38f, false);
    // 3.0e38 × 1.75 is past the largest float (about 3.4e38), and the test expects the duration to
    // stay 3.0e38 instead of becoming infinite.
    tune.scaleLastDuration (1.75f);
    EXPECT_EQ (tune.getNotes().back().duration, 3.0e38f);
}

class TuneDuration : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so parameters must come before the references
    // taken from it.
    std::unique_ptr<VornParameterManager> parameters = VornParameterManager::createWith (buildSoundParameters);
    VornDoubleParameter& tempo = parameters->requireParameter<VornDoubleParameter> ("PLAYER_TEMPO");
    VornDoubleParameter& position = parameters->requireParameter<VornDoubleParameter> ("PLAYER_POSITION");
    VornDoubleParameter& duration = parameters->requireParameter<VornDoubleParameter> ("PLAYER_DURATION");
};

TEST_F (TuneDuration, CountsMelodyNotesAndRestsAtTheTempoAndBeatFactor)
{
    // The tune holds four quarter-note low As, so its length is 4. Seconds = 4 × 60 / tempo /
    // beatFactor. For example, factor 1 at 60 gives 4 s, factor 2 gives 2 s, factor 0.5 at 120
    // gives 4 s, and tempo 1 gives 240 s, shown as "4:00.0".
    const struct
    {
        float beatFactor;
        double tempo, seconds;
        const char* text;
    } cases[] = { { 1.0f, 60.0, 4.0, "0:04.0" },
                  { 2.0f, 60.0, 2.0, "0:02.0" },
                  { 0.5f, 120.0, 4.0, "0:04.0" },
                  { 1.0f, 1.0, 240.0, "4:00.0" } };

    for (auto& c : cases)
    {
        TuneModel tune;
        for (int i = 0; i < 4; ++i)
        {
            tune.addNote (TuneModel::highG, -1.0f, true);
            tune.addNote (TuneModel::lowA, 1.0f, false);
            // Grace notes and this zero-length b add nothing to totalLength, so only the four low
            // As count.
            tune.addNote (TuneModel::b, 0.0f, false);
        }
        tune.beatFactor = c.beatFactor;
        tempo.setValue (c.tempo, true);
        // Position starts at 2 so the test can see updateDuration reset it to 0.
        position.setValue (2.0, true);

        tune.updateDuration (*parameters);
        EXPECT_EQ (tune.totalLength, 4.0f);
        EXPECT_EQ (position.getValue(), 0.0);
        EXPECT_EQ (position.getMaximum(), 4.0);
        // The position slider spans the tune's length in quarter notes, in steps of 0.001.
        EXPECT_EQ (position.getInterval(), 0.001);
        EXPECT_DOUBLE_EQ (duration.getValue(), c.seconds) << c.beatFactor;
        EXPECT_EQ (parameters->getStringValue ("PLAYER_DURATION_MIN"), c.text);
        EXPECT_EQ (parameters->getStringValue ("PLAYER_POSITION_MIN"), "0:00.0");
    }
}

TEST_F (TuneDuration, LongTunesStopAtTheHour)
{
    TuneModel tune;
    // Two 3.0e38 notes add up past the float range: totalLength stops at float max, and the
    // duration shown stops at 3600 s.
    tune.addNote (TuneModel::lowA, 3.0e38f, false);
    tune.addNote (TuneModel::lowA, 3.0e38f, false);
    tune.updateDuration (*parameters);
    EXPECT_EQ (tune.totalLength, std::numeric_limits<float>::max());
    EXPECT_EQ (duration.getValue(), 3600.0);
    EXPECT_EQ (parameters->getStringValue ("PLAYER_DURATION_MIN"), "60:00.0");
}

TEST (TuneModel, PlayerTimeTruncatesEachPart)
{
    // Each part is truncated, not rounded: 65.37 gives "1:05.3", and 59.96 gives "0:59.9" rather
    // than "1:00.0". NaN is expected to show as "0:00.0".
    const std::pair<double, const char*> cases[]
        = { { 65.37, "1:05.3" }, { 0.0, "0:00.0" },     { 3600.0, "60:00.0" },
            { 59.96, "0:59.9" }, { 600.05, "10:00.0" }, { std::numeric_limits<double>::quiet_NaN(), "0:00.0" } };
    for (auto& [seconds, text] : cases)
        EXPECT_EQ (TuneModel::formatPlayerTime (seconds), text) << seconds;
}
} // namespace
