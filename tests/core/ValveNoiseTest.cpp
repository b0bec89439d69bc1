/*
 * Checks the engine's valve voice, a one-note effect source: plops come after fixed intervals of
 * playing time, the clock behind them stands while no voice plays or the valve is off, and its
 * volume and switch reach the note and the preset's modified flag. Each test builds its own
 * EngineRig and renders the valve alone, block by block, through ValveProbe. Time is counted in
 * blocks of 256 frames at 44.1 kHz.
 */
#include "EngineFixtures.h"
#include "effects/EffectSource.h"
#include "engine/SampleNote.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cornavox::test
{

namespace
{
constexpr double valveRate = 44100.0;
constexpr int valveBlockSize = 256;
// About 5.805 ms, so 5 seconds is 861.33 blocks.
constexpr double blockSeconds = valveBlockSize / valveRate;

/** Renders one block of the valve voice alone; true when a plop starts in it. */
struct ValveProbe
{
    explicit ValveProbe (EffectSource& v)
        : valve (v)
    {
    }

    bool block()
    {
        valve.renderBlock (buffer, 0, valveBlockSize);
        // The peak over both channels. A start is a sounding block after a silent one, so a plop
        // spanning several blocks counts once, and two plops need a silent block between them to
        // count as two.
        const float level = buffer.getMagnitude (0, valveBlockSize);
        const bool started = level > 0.0f && previous == 0.0f;
        previous = level;
        return started;
    }

    EffectSource& valve;
    juce::AudioBuffer<float> buffer { 2, valveBlockSize };
    float previous = 0.0f;
};
} // namespace

TEST (ValveNoise, PlopsComeAtTheSeededIntervalsOfPlayingTimeOnly)
{
    EngineRig rig (valveRate, valveBlockSize);
    auto& valve = rig.engine->getValve();
    ASSERT_EQ (valve.getNumNotes(), 1);
    rig.flag ("VALVE_ON").setValue (true, false);
    rig.engine->setDronesOn (true, false);

    // Seconds of playing time before each plop: the same at every start.
    const double intervals[] = { 5, 3, 3, 3, 4, 4, 6, 4, 5 };
    ValveProbe probe (valve);
    int block = 0, last = -1;
    for (size_t i = 0; i < std::size (intervals); ++i)
    {
        // The clock counts from the plop's block (from 0 before the first one).
        const int expected = (last < 0 ? -1 : last) + static_cast<int> (std::floor (intervals[i] / blockSeconds)) + 1;
        int started = -1;
        // Searches up to 10 blocks past the expected one, since the plop may land a block to
        // either side of it.
        for (; block < expected + 10 && started < 0; ++block)
            if (probe.block())
                started = block;
        ASSERT_NEAR (started, expected, 1) << "plop " << i;
        last = started;

        if (i == 1)
        {
            // Neither voice playing, or the valve off: the clock stands and nothing sounds.
            const float clock = valve.getClock();
            // 1378 blocks, rendered once with the drones off and once more with the valve off.
            const int pause = juce::roundToInt (8.0 / blockSeconds);
            rig.engine->setDronesOn (false, false);
            for (int b = 0; b < pause; ++b)
                EXPECT_FALSE (probe.block());
            rig.engine->setDronesOn (true, false);
            rig.flag ("VALVE_ON").setValue (false, false);
            for (int b = 0; b < pause; ++b)
                EXPECT_FALSE (probe.block());
            rig.flag ("VALVE_ON").setValue (true, false);
            EXPECT_EQ (valve.getClock(), clock);
            // The pause blocks were rendered outside the count, so the block index and the
            // previous plop both move on by them. The next interval is then still measured in
            // playing time.
            block += 2 * pause;
            last += 2 * pause;
        }
    }
}

TEST (ValveNoise, SilentVoicesNeverPlop)
{
    EngineRig rig (valveRate, valveBlockSize);
    rig.flag ("VALVE_ON").setValue (true, false);
    ValveProbe probe (rig.engine->getValve());
    // 3445 blocks. With the drones never turned on, the clock must stay at 0.
    for (int b = 0; b < juce::roundToInt (20.0 / blockSeconds); ++b)
        ASSERT_FALSE (probe.block());
    EXPECT_EQ (rig.engine->getValve().getClock(), 0.0f);
}

TEST (ValveNoise, VolumeIsTheNoteGainAndBothSettingsMarkThePresetModified)
{
    EngineRig rig (valveRate, valveBlockSize);
    auto* plop = rig.engine->getValve().getNote (0, 0);
    ASSERT_NE (plop, nullptr);
    auto& modified = rig.flag ("PRESET_MODIFIED");

    // Clearing the flag before each change shows that this change alone set it.
    modified.setValue (false, true);
    rig.number ("VALVE_VOLUME").setValue (0.3, false);
    EXPECT_FLOAT_EQ (plop->getGain(), 0.3f);
    EXPECT_TRUE (modified.getValue());

    modified.setValue (false, true);
    rig.flag ("VALVE_ON").setValue (true, false);
    EXPECT_TRUE (modified.getValue());

    // A preset sets the volume quietly; the note takes it all the same.
    auto preset = rig.engine->createPresetXml();
    preset->setAttribute ("VALVEVOLUME", 0.5);
    ASSERT_TRUE (rig.engine->loadPreset (*preset));
    EXPECT_FLOAT_EQ (plop->getGain(), 0.5f);
    // Loading the preset leaves the flag cleared, although the volume changed.
    EXPECT_FALSE (modified.getValue());
}
} // namespace cornavox::test
