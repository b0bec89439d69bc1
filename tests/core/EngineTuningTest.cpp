#include "engine/EngineTuning.h"
#include "EngineFixtures.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "params/MidiControlRecord.h"
#include "params/MidiControlRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cornavox::test
{

namespace
{
// The test chanter's low A (MIDI note 70, its fundamental) repeats every 95
// samples at 44.1 kHz; its "A" lies a tempered semitone below.
constexpr int fundamentalNote = 70;
const double naturalFundamental = 44100.0 / 95.0;
const double semitone = std::pow (2.0, 1.0 / 12.0);

/** The frequency the chanter sounds for note, measured on the output. */
double sounding (EngineRig& rig, int note)
{
    rig.note ("NEXT_NOTE").setValue (note, false);
    juce::AudioBuffer<float> audio;
    rig.play (0.3, &audio);
    const int count = 8192;
    return frequencyOf (audio.getReadPointer (0, audio.getNumSamples() - count), count, rig.rate, 300.0, 1200.0);
}

/** The current sound as a preset, with another GLOBALPITCH. */
std::unique_ptr<juce::XmlElement> presetWithPitch (VornSource& engine, double pitch)
{
    auto preset = engine.createPresetXml();
    preset->setAttribute ("GLOBALPITCH", pitch);
    return preset;
}
} // namespace

TEST (EngineTuning, OverrideKeepsTheAAt442WhateverThePresetsPitch)
{
    EngineRig rig;
    auto& tuning = rig.engine->getTuning();
    rig.flag ("OVERRIDE").setValue (true, false);
    rig.number ("LA3_FREQUENCY").setValue (442.0, false);
    EXPECT_FALSE (rig.flag ("LA440").getValue());

    for (double presetPitch : { 1.05, 0.97, 1.0 })
    {
        SCOPED_TRACE (presetPitch);
        ASSERT_TRUE (rig.engine->loadPreset (*presetWithPitch (*rig.engine, presetPitch)));
        EXPECT_NEAR (sounding (rig, fundamentalNote) / semitone, 442.0, 0.1);
        EXPECT_NEAR (rig.number ("LA3_FREQUENCY").getValue(), 442.0, 0.005);

        // Saved, the preset keeps the factor that gives 442 Hz.
        const double saved = rig.engine->createPresetXml()->getDoubleAttribute ("GLOBALPITCH");
        EXPECT_NEAR (saved * naturalFundamental / semitone, 442.0, 0.01);
        EXPECT_DOUBLE_EQ (saved, tuning.getFactor());
    }

    // LA440 on sets the override and the A to 440; off returns to the samples' own pitch.
    rig.flag ("LA440").setValue (true, false);
    EXPECT_TRUE (rig.flag ("OVERRIDE").getValue());
    EXPECT_EQ (rig.number ("LA3_FREQUENCY").getValue(), 440.0);
    EXPECT_NEAR (sounding (rig, fundamentalNote) / semitone, 440.0, 0.1);

    rig.flag ("LA440").setValue (false, false);
    EXPECT_FALSE (rig.flag ("OVERRIDE").getValue());
    EXPECT_EQ (tuning.getFactor(), 1.0);
    EXPECT_NEAR (sounding (rig, fundamentalNote), naturalFundamental, 0.1);
}

TEST (EngineTuning, WithoutOverrideThePresetsFactorTunesAndTheAFollows)
{
    EngineRig rig;
    ASSERT_TRUE (rig.engine->loadPreset (*presetWithPitch (*rig.engine, 1.01)));
    EXPECT_DOUBLE_EQ (rig.engine->getTuning().getFactor(), 1.01);
    EXPECT_NEAR (rig.number ("LA3_FREQUENCY").getValue(), naturalFundamental * 1.01 / semitone, 0.006);
    EXPECT_NEAR (rig.number ("FOND_TUNING").getValue(), naturalFundamental * 1.01, 0.006);
    EXPECT_NEAR (sounding (rig, fundamentalNote), naturalFundamental * 1.01, 0.1);

    // LA440 is on exactly while the A reads 440 within a thousandth.
    for (auto [a, on] : { std::pair { 440.0005, true }, std::pair { 440.01, false }, std::pair { 440.0, true } })
    {
        rig.number ("LA3_FREQUENCY").setValue (a, false);
        EXPECT_EQ (rig.flag ("LA440").getValue(), on) << a;
    }
    // A user's A without the override marks the preset modified.
    EXPECT_TRUE (rig.flag ("PRESET_MODIFIED").getValue());
}

TEST (EngineTuning, TransposingMovesChanterDronesAndMappingNotTheFactor)
{
    EngineRig rig;
    auto& chanter = rig.engine->getChanter();
    const double factor = rig.engine->getTuning().getFactor();
    const double fondTuning = rig.number ("FOND_TUNING").getValue();
    const double a = rig.number ("LA3_FREQUENCY").getValue();
    rig.flag ("PRESET_MODIFIED").setValue (false, true);

    rig.number ("TONE").setValue (-3.0, false);
    EXPECT_EQ (chanter.getTransposition(), -3);
    EXPECT_EQ (rig.engine->getDrones().getTransposition(), -3);
    EXPECT_EQ (rig.note ("FONDAMENTAL").getValue(), fundamentalNote - 3);
    EXPECT_EQ (rig.engine->getTuning().getFactor(), factor);
    EXPECT_NEAR (rig.number ("FOND_TUNING").getValue(), fondTuning * std::pow (2.0, -3.0 / 12.0), 0.006);
    // The A is MIDI note 69 counted from the transposed fundamental, so it stays.
    EXPECT_NEAR (rig.number ("LA3_FREQUENCY").getValue(), a, 0.006);
    EXPECT_TRUE (rig.flag ("PRESET_MODIFIED").getValue());

    // The MIDI chanter's low A now plays the transposed note, three semitones down.
    rig.block ({ chanterNoteOn (70) });
    EXPECT_EQ (rig.note ("CURRENT_NOTE").getValue(), 67);
    EXPECT_NEAR (sounding (rig, 67), naturalFundamental * std::pow (2.0, -3.0 / 12.0), 0.1);
}

TEST (EngineTuning, ATranspositionFromMidiIsAppliedOnTheMessageThread)
{
    EngineRig rig;
    auto* record = MidiControlRegistry::findMidiControl ("TONE");
    ASSERT_NE (record, nullptr);
    record->setIsCC (true);
    record->setNumber (20);

    rig.block ({ juce::MidiMessage::controllerEvent (1, 20, 127) });
    EXPECT_EQ (rig.number ("TONE").getValue(), 12.0);
    EXPECT_EQ (rig.engine->getChanter().getTransposition(), 0); // not on the audio thread

    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.engine->getChanter().getTransposition() == 12; }));
    EXPECT_EQ (rig.engine->getDrones().getTransposition(), 12);
    EXPECT_EQ (rig.note ("FONDAMENTAL").getValue(), fundamentalNote + 12);
    record->setNumber (-1);
}

TEST (EngineTuning, TheRenderedScaleIsTemperedOrNaturalAsAsked)
{
    EngineRig rig;
    // Note, and the period of its sample at 44.1 kHz (the high A is recorded at 48 kHz).
    const std::pair<int, double> notes[]
        = { { 68, 106 }, { 72, 84 }, { 74, 75 }, { 77, 63 }, { 79, 56 }, { 80, 53 }, { 82, 51 * 44100.0 / 48000.0 } };
    for (bool tempered : { false, true })
    {
        SCOPED_TRACE (tempered ? "tempered" : "natural");
        rig.flag ("TEMPERED").setValue (tempered, false);
        for (auto [note, period] : notes)
        {
            const double expected
                = tempered ? naturalFundamental * std::pow (2.0, (note - 70) / 12.0) : 44100.0 / period;
            EXPECT_NEAR (sounding (rig, note), expected, expected * 0.0003) << note;
        }
    }
}
} // namespace cornavox::test
