/*
 * Tests the drone source in three areas: the item-id scheme that names an instrument's sample,
 * what loading a voice publishes into the numbered DRONE_* parameters, and how edits to those
 * parameters reach the playing notes and set PRESET_MODIFIED. Each test builds a DroneRig, which
 * loads the test library's drones into a prepared source and then clears the modified flag. Any
 * later true value of that flag therefore comes from the edit under test.
 */
#include "VoiceFixtures.h"
#include "engine/VornDroneSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornStringEnumParameter.h"

#include <gtest/gtest.h>

namespace cornavox::test
{

namespace
{
/** The test library's drones (Tenor 58, Tenor 58, Bass 46), polyphonic. */
struct DroneRig
{
    // The modified flag is cleared only after loading and preparing, so a test that later finds it
    // true has seen its own edit mark the preset.
    DroneRig()
    {
        drones.addInstrument ("TestDrones.DRO", library.pipes);
        EXPECT_TRUE (drones.loadVoice (library.voice (false)));
        drones.prepareToPlay (256, 48000.0);
        modified().setValue (false, true);
    }

    VornBoolParameter& modified() { return parameters.get<VornBoolParameter> ("PRESET_MODIFIED"); }
    // Builds the key from a name and a 1-based drone number, e.g. ("DRONE_ON", 2) reads
    // DRONE_ON_2.
    template <typename T> T& drone (const char* key, int n)
    {
        return parameters.get<T> ((juce::String (key) + "_" + juce::String (n)).toRawUTF8());
    }

    // Declared before drones, which is built from parameters.manager. Members are initialised in
    // declaration order, so moving this below drones would hand the source an unbuilt manager.
    EngineParameters parameters;
    TestLibrary library;
    VornDroneSource drones { *parameters.manager };
};
} // namespace

TEST (DroneSource, SampleItemIdsEncodeInstrumentAndSample)
{
    struct Case
    {
        int id;
        bool valid;
        int instrument, sample;
    };
    // The valid cases fit this rule: the hundreds minus one give the instrument and the rest minus
    // one gives the sample, so 305 gives instrument 2, sample 4. A sample part of 00 (200, 100) or
    // a negative id decodes to nothing, and 199 is the last sample instrument 0 can have.
    const Case cases[] = {
        { 305, true, 2, 4 },  { 101, true, 0, 0 },  { 199, true, 0, 98 },
        { 200, false, 0, 0 }, { 100, false, 0, 0 }, { -1, false, 0, 0 },
    };
    for (auto& c : cases)
    {
        int instrument = 0, sample = 0;
        EXPECT_EQ (VornDroneSource::decodeSampleItemId (c.id, instrument, sample), c.valid) << c.id;
        if (c.valid)
        {
            EXPECT_EQ (instrument, c.instrument) << c.id;
            EXPECT_EQ (sample, c.sample) << c.id;
            // Only valid ids are re-encoded, which checks that sampleItemId inverts the decode.
            EXPECT_EQ (VornDroneSource::sampleItemId (instrument, sample), c.id);
        }
    }
    // The hundredth sample of an instrument has no id rather than another's.
    EXPECT_EQ (VornDroneSource::sampleItemId (0, 99), -1);
}

TEST (DroneSource, LoadingPublishesTheThreeDrones)
{
    DroneRig rig;
    EXPECT_FALSE (rig.drones.isMono());
    for (int n = 1; n <= 3; ++n)
    {
        auto& samples = rig.drone<VornStringEnumParameter> ("DRONE_SAMPLE", n);
        // Every drone lists the same two samples, and each item's text joins the instrument and
        // sample names.
        EXPECT_EQ (samples.getItemIds(), juce::Array<int> ({ 101, 102 }));
        EXPECT_EQ (samples.getItemText (1), "Test Drones : Bass");
        EXPECT_TRUE (rig.drone<VornBoolParameter> ("DRONE_ON", n).getValue());
        // Parameter keys count drones from 1 while getNaturalFrequency takes a 0-based index,
        // hence n - 1.
        EXPECT_NEAR (rig.drone<VornDoubleParameter> ("DRONE_TUNING", n).getValue(),
                     rig.drones.getNaturalFrequency (n - 1), 0.01);
    }
    // Drone 3 is the bass, so it selects item 102 and note 46, while drone 1 plays the tenor's 58.
    EXPECT_EQ (rig.drone<VornStringEnumParameter> ("DRONE_SAMPLE", 3).getSelectedId(), 102);
    EXPECT_EQ (rig.drone<VornNoteParameter> ("DRONE_NOTE", 1).getValue(), 58);
    EXPECT_EQ (rig.drone<VornNoteParameter> ("DRONE_NOTE", 3).getValue(), 46);
    EXPECT_NEAR (rig.drone<VornDoubleParameter> ("DRONE_PAN", 1).getValue(), -0.5, 1.0e-9);
}

TEST (DroneSource, EditsReachTheNotesAndMarkThePresetModified)
{
    DroneRig rig;
    auto& drones = rig.drones;
    drones.start (false);

    // Switching drone 2 off stops it at once; a later start leaves it silent.
    rig.drone<VornBoolParameter> ("DRONE_ON", 2).setValue (false, false);
    // getNote's second argument is the 0-based drone, so (0, 1) is drone 2, stopped by the switch
    // without waiting for stopAllNotes.
    EXPECT_FALSE (drones.getNote (0, 1)->isPlaying());
    EXPECT_TRUE (rig.modified().getValue());
    drones.stopAllNotes();
    drones.start (false);
    EXPECT_TRUE (drones.getNote (0, 0)->isPlaying());
    EXPECT_FALSE (drones.getNote (0, 1)->isPlaying());

    // Drone 3 an octave down: its note and its tuning range follow.
    const double bassHz = drones.getNaturalFrequency (2);
    // A detune of -12 takes drone 3 from 46 to 34. The natural frequency halves, and the tuning
    // maximum, 1.1 times that frequency, follows it down.
    rig.drone<VornDoubleParameter> ("DRONE_DETUNE", 3).setValue (-12.0, false);
    EXPECT_EQ (rig.drone<VornNoteParameter> ("DRONE_NOTE", 3).getValue(), 34);
    EXPECT_NEAR (drones.getNaturalFrequency (2), bassHz / 2.0, 1.0e-6);
    EXPECT_NEAR (rig.drone<VornDoubleParameter> ("DRONE_TUNING", 3).getMaximum(), 1.1 * bassHz / 2.0, 1.0e-6);

    // Another sample by its item: 102 is the Bass.
    rig.drone<VornStringEnumParameter> ("DRONE_SAMPLE", 1).selectId (102, false);
    EXPECT_EQ (drones.getNote (0, 0)->getSampleName(), "Bass");
    EXPECT_EQ (rig.drone<VornNoteParameter> ("DRONE_NOTE", 1).getValue(), 46);

    // Gain and pan; a change that leaves the note as it was still marks the preset.
    rig.drone<VornDoubleParameter> ("DRONE_GAIN", 1).setValue (0.25, false);
    rig.drone<VornDoubleParameter> ("DRONE_PAN", 1).setValue (0.75, false);
    EXPECT_FLOAT_EQ (drones.getNote (0, 0)->getGain(), 0.25f);
    EXPECT_FLOAT_EQ (drones.getNote (0, 0)->getPan(), 0.75f);
    // Cleared quietly so the next two selections alone decide the flag; the second one returns to
    // 102, leaving the note as it was.
    rig.modified().setValue (false, true);
    rig.drone<VornStringEnumParameter> ("DRONE_SAMPLE", 1).selectId (101, false);
    rig.drone<VornStringEnumParameter> ("DRONE_SAMPLE", 1).selectId (102, false);
    EXPECT_TRUE (rig.modified().getValue());

    // With every drone off, a start still sounds drone 1.
    for (int n = 1; n <= 3; ++n)
        rig.drone<VornBoolParameter> ("DRONE_ON", n).setValue (false, false);
    drones.stopAllNotes();
    drones.start (false);
    // Drone 1 sounds even though DRONE_ON_1 is off, while drone 3 stays silent.
    EXPECT_TRUE (drones.getNote (0, 0)->isPlaying());
    EXPECT_FALSE (drones.getNote (0, 2)->isPlaying());
}

TEST (DroneSource, ChangesToAMissingDroneAreIgnored)
{
    DroneRig rig;
    auto tenor = noteElement ("Test Drones", "Tenor", true);
    auto bass = noteElement ("Test Drones", "Bass", true);
    // This voice has only two notes, so drone 3 has parameters but no note behind them.
    ASSERT_TRUE (rig.drones.loadVoice (*voiceElement (false, false, 0, { tenor.get(), bass.get() })));
    rig.modified().setValue (false, true);

    rig.drone<VornDoubleParameter> ("DRONE_GAIN", 3).setValue (0.3, false);
    rig.drone<VornDoubleParameter> ("DRONE_DETUNE", 3).setValue (5.0, false);
    rig.drone<VornStringEnumParameter> ("DRONE_SAMPLE", 3).selectId (101, false);
    // The three edits to drone 3 neither add a note nor mark the preset.
    EXPECT_EQ (rig.drones.getNumNotes(), 2);
    EXPECT_FALSE (rig.modified().getValue());

    rig.drone<VornDoubleParameter> ("DRONE_GAIN", 2).setValue (0.3, false);
    EXPECT_FLOAT_EQ (rig.drones.getNote (0, 1)->getGain(), 0.3f);
    EXPECT_TRUE (rig.modified().getValue());
}
} // namespace cornavox::test
