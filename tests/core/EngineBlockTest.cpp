/*
 * Exercises the engine one block at a time through EngineRig: each test sets parameters, sends
 * MIDI, renders with rig.block or rig.play, then checks CURRENT_NOTE, NEXT_NOTE, flags, meters or
 * the rendered output. Messages sent before a block are judged together by that block, so the
 * order of send and block is what each test depends on. The table-driven test reuses one rig and
 * resets it between rows by asking for a stop and rendering an empty block. The timing arithmetic
 * in the comments assumes the rig's default of 256-sample blocks at 48 kHz.
 */
#include "EngineFixtures.h"
#include "engine/BlockProcessor.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"

#include <gtest/gtest.h>

#include <limits>

namespace cornavox::test
{

namespace
{
// One row: the note set sounding first, the messages delivered together into a single block, and
// the CURRENT_NOTE expected after it.
struct CandidateCase
{
    const char* what;
    int sounding; // the note sounding before the block, -1 none
    std::vector<juce::MidiMessage> messages;
    int expected;
};
} // namespace

TEST (EngineBlock, TheLastChanterNoteOfABlockWinsAndANoteOffCountsOnlyBeforeAnyNoteOn)
{
    EngineRig rig;
    const std::vector<CandidateCase> cases = {
        { "a note-on", -1, { chanterNoteOn (70) }, 70 },
        { "note-on A then note-on B", -1, { chanterNoteOn (68), chanterNoteOn (72) }, 72 },
        { "note-off of the current note then note-on C", 70, { chanterNoteOff (70), chanterNoteOn (72) }, 72 },
        { "note-on C then note-off of the current note", 70, { chanterNoteOn (72), chanterNoteOff (70) }, 72 },
        { "note-off of the current note", 70, { chanterNoteOff (70) }, -1 },
        { "note-off of another note", 70, { chanterNoteOff (72) }, 70 },
        { "the sounding note again", 72, { chanterNoteOn (72) }, 72 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A NEXT_NOTE of -2 stops whatever the previous row left sounding, so every row starts
        // from silence before its own setup.
        rig.note ("NEXT_NOTE").setValue (-2, false);
        rig.block();
        if (c.sounding >= 0)
            rig.block ({ chanterNoteOn (c.sounding) });
        ASSERT_EQ (rig.note ("CURRENT_NOTE").getValue(), c.sounding);

        // All messages are queued before one block: the last note-on wins, and a note-off of the
        // sounding note stops it only when no note-on arrives in that block, which is why both
        // orders of rows three and four give 72.
        for (auto& m : c.messages)
            rig.send (m);
        rig.block();
        EXPECT_EQ (rig.note ("CURRENT_NOTE").getValue(), c.expected);
    }
}

TEST (EngineBlock, NextNoteOverridesOnceAndMinusTwoStops)
{
    EngineRig rig;
    // The NEXT_NOTE request beats the note-on of 70 in the same block and is used only once,
    // falling back to -1.
    rig.note ("NEXT_NOTE").setValue (74, false);
    rig.block ({ chanterNoteOn (70) });
    EXPECT_EQ (rig.note ("CURRENT_NOTE").getValue(), 74);
    EXPECT_EQ (rig.note ("NEXT_NOTE").getValue(), -1);

    rig.number ("PITCHBEND").setValue (1.5, true);
    rig.note ("NEXT_NOTE").setValue (-2, false);
    EXPECT_EQ (rig.number ("PITCHBEND").getValue(), 1.0); // every NEXT_NOTE request resets the bend
    rig.block();
    EXPECT_EQ (rig.note ("CURRENT_NOTE").getValue(), -1);
    EXPECT_EQ (rig.note ("NEXT_NOTE").getValue(), -1);

    // A note the chanter lacks acts as a stop.
    rig.note ("NEXT_NOTE").setValue (72, false);
    rig.block();
    rig.note ("NEXT_NOTE").setValue (71, false);
    rig.block();
    EXPECT_EQ (rig.note ("CURRENT_NOTE").getValue(), -1);
}

namespace
{
// Only channel 0 of the last rendered block, so each check sees just the block it follows.
double blockRms (const EngineRig& rig)
{
    return rmsOf (rig.output, 0, 0, rig.blockSize);
}
} // namespace

TEST (EngineBlock, StaccatoSilencesExactlyTheBlockThatReArticulatesTheSoundingNote)
{
    for (bool staccato : { true, false })
    {
        SCOPED_TRACE (staccato ? "staccato" : "legato");
        EngineRig rig;
        rig.flag ("MIDI_STACCATO").setValue (staccato, false);
        rig.block ({ chanterNoteOn (70) });
        // Lets the note settle so the re-struck block is compared against a steady tone.
        rig.play (0.1);

        // The same note again in its own block, then after a release within the hold time.
        for (bool released : { false, true })
        {
            if (released)
                rig.block ({ chanterNoteOff (70) });
            rig.block ({ chanterNoteOn (70) });
            // Exactly the re-struck block is silent under staccato and never under legato; the
            // next block sounds again in both.
            EXPECT_EQ (blockRms (rig) == 0.0, staccato);
            rig.block();
            EXPECT_GT (blockRms (rig), 0.01);
        }

        // Another note is never silenced.
        rig.block ({ chanterNoteOn (72) });
        EXPECT_GT (blockRms (rig), 0.01);
    }
}

TEST (EngineBlock, HoldTimeStopsTheChanterAndTheAutomaticDrones)
{
    EngineRig rig;
    rig.number ("MIDI_HOLDTIME").setValue (0.2, false);
    rig.flag ("DRONE_AUTO_ON_OFF").setValue (true, false);
    auto& chanter = rig.engine->getChanter();
    auto& drones = rig.engine->getDrones();
    ASSERT_FALSE (drones.isSounding());

    rig.block ({ chanterNoteOn (70) });
    EXPECT_TRUE (chanter.isSounding());
    EXPECT_TRUE (drones.isSounding());
    EXPECT_TRUE (rig.flag ("DRONE_ON").getValue());

    // The block of the release counts first: 37 blocks of 256 samples are 0.197 s.
    rig.block ({ chanterNoteOff (70) });
    for (int i = 1; i < 37; ++i)
        rig.block();
    EXPECT_EQ (rig.note ("CURRENT_NOTE").getValue(), -1);
    EXPECT_TRUE (chanter.isSounding());
    EXPECT_TRUE (drones.isSounding());

    // The 38th block passes 0.2 s (9728 samples, about 0.203 s); the extra block leaves room for
    // the stop to finish.
    rig.block();
    rig.block();
    EXPECT_FALSE (chanter.isSounding());
    EXPECT_FALSE (drones.isSounding());
    EXPECT_FALSE (rig.flag ("DRONE_ON").getValue());
    EXPECT_TRUE (rig.engine->getBlockProcessor().isStopped());

    // Without automatic drones, the drones the player switched on keep sounding.
    rig.flag ("DRONE_AUTO_ON_OFF").setValue (false, false);
    rig.flag ("DRONE_ON").setValue (true, false);
    rig.block ({ chanterNoteOn (70) });
    rig.block ({ chanterNoteOff (70) });
    rig.play (0.3);
    EXPECT_FALSE (chanter.isSounding());
    EXPECT_TRUE (drones.isSounding());
}

TEST (EngineBlock, OutputTypesRouteChanterAndDrones)
{
    EngineRig rig;
    auto& outputType = rig.list ("AUDIO_OUTPUT_TYPE");
    auto& spread = rig.flag ("SPREAD_ON");
    rig.flag ("DRONE_ON").setValue (true, false);
    rig.note ("NEXT_NOTE").setValue (70, false);

    // Selects an output type by id and plays 0.3 s so the routing change has settled before
    // anything is measured.
    auto choose = [&] (int type)
    {
        outputType.selectId (type, false);
        rig.play (0.3);
    };
    auto last = [&] (int channel) { return rmsOf (rig.output, channel, 0, rig.blockSize); };

    // Stereo: the bass drone panned right makes the sides differ.
    rig.number ("DRONE_PAN_3").setValue (1.0, false);
    choose (1);
    EXPECT_GT (last (0), 0.01);
    EXPECT_GT (last (1), 0.01);
    EXPECT_FALSE (std::equal (rig.output.getReadPointer (0), rig.output.getReadPointer (0) + rig.blockSize,
                              rig.output.getReadPointer (1)));

    // Chanter left, drones right: each side sounds its own tone.
    spread.setValue (true, false);
    choose (2);
    // Choosing the split output turns the spreader off and disables its switch.
    EXPECT_FALSE (spread.getValue());
    EXPECT_FALSE (spread.isEnabled());
    juce::AudioBuffer<float> both;
    rig.play (0.2, &both);
    const int n = both.getNumSamples();
    // Each side is searched only in its own band over the last 4096 samples: about 464.2 Hz
    // (44100/95) on the left, about 116.1 Hz (44100/380) on the right.
    EXPECT_NEAR (frequencyOf (both.getReadPointer (0, n - 4096), 4096, rig.rate, 300.0, 1000.0), 44100.0 / 95, 0.5);
    EXPECT_NEAR (frequencyOf (both.getReadPointer (1, n - 4096), 4096, rig.rate, 80.0, 300.0), 44100.0 / 380, 0.5);

    rig.flag ("CHT_MUTE").setValue (true, false);
    rig.block(); // the chanter fades out within it
    rig.block();
    // Exactly zero: by the second block the muted chanter leaves nothing on its side.
    EXPECT_EQ (last (0), 0.0);
    EXPECT_GT (last (1), 0.01);
    rig.flag ("CHT_MUTE").setValue (false, false);
    rig.flag ("DRONE_ON").setValue (false, false);
    rig.block(); // the drones fade out within it
    rig.block();
    EXPECT_GT (last (0), 0.01);
    EXPECT_EQ (last (1), 0.0);

    // Mono: both outputs carry the same mix of chanter and drones.
    rig.flag ("DRONE_ON").setValue (true, false);
    choose (3);
    const float* left = rig.output.getReadPointer (0);
    const float* right = rig.output.getReadPointer (1);
    EXPECT_TRUE (std::equal (left, left + rig.blockSize, right));
    EXPECT_GT (last (0), 0.01);

    // Back to stereo: the spreader may be switched again, and is still off.
    choose (1);
    EXPECT_TRUE (spread.isEnabled());
    EXPECT_FALSE (spread.getValue());
}

TEST (EngineBlock, LevelToSegments)
{
    // Level-to-segment pairs, including edges: 0.1 maps to 0 but 0.12 to 1, zero and NaN give 0,
    // and infinity gives 1000.
    const std::pair<double, int> table[] = {
        { 1.0, 7 },
        { 2.0, 9 },
        { 0.7079, 6 },
        { 0.5, 5 },
        { 0.1, 0 },
        { 0.12, 1 },
        { 0.000001, 0 },
        { 0.0, 0 },
        { std::numeric_limits<double>::infinity(), 1000 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (auto [level, segments] : table)
        EXPECT_EQ (VornSource::levelToSegments (level), segments) << level;
}

TEST (EngineBlock, MetersShowTheLoudestBlockOfEachTenthOfASecond)
{
    EngineRig rig;
    rig.flag ("DRONE_ON").setValue (true, false);
    rig.number ("GAIN").setValue (2.0, false);
    auto& levelLeft = rig.number ("LEVEL_LEFT");

    // peak holds the loudest block RMS since the last meter update; clock sums block lengths of
    // about 5.33 ms each.
    double peak = 0.0, clock = 0.0;
    int updates = 0;
    for (int i = 0; i < 100; ++i)
    {
        // A new note now and then changes the level.
        if (i % 25 == 10)
            rig.note ("NEXT_NOTE").setValue (i % 50 == 10 ? 70 : 80, false);
        rig.block();

        clock += rig.blockSize / rig.rate;
        // 19 blocks make 0.1013 s, so updates land at blocks 18, 37, 56, 75 and 94, five in 100
        // blocks; the block that crosses is not folded into peak.
        if (clock > 0.1)
        {
            EXPECT_EQ (levelLeft.getValue(), VornSource::levelToSegments (peak)) << "block " << i;
            peak = clock = 0.0;
            ++updates;
        }
        else
        {
            peak = std::max (peak, blockRms (rig));
        }
    }
    EXPECT_EQ (updates, 5);
    EXPECT_GT (levelLeft.getValue(), 0.0);
}

TEST (EngineBlock, IdleSkipAfterTenSilentSecondsEndsWithAnyMessage)
{
    EngineRig rig;
    auto& processor = rig.engine->getBlockProcessor();

    // The engine starts as if silent for 10 s: the first block still renders.
    rig.block();
    const double silent = processor.getSilentTime();
    EXPECT_GT (silent, 10.0);

    for (int i = 0; i < 10; ++i)
    {
        // A stray sample and a meter value of 5 are planted each pass: a skipped block must still
        // clear the output and zero the meter.
        rig.output.clear();
        rig.output.setSample (0, 3, 1.0f);
        rig.number ("LEVEL_LEFT").setValue (5.0, true);
        rig.block();
        EXPECT_EQ (rig.output.getMagnitude (0, 0, rig.blockSize), 0.0f);
        EXPECT_EQ (rig.number ("LEVEL_LEFT").getValue(), 0.0);
    }
    EXPECT_EQ (processor.getSilentTime(), silent); // nothing rendered, nothing measured

    // A controller nobody uses still ends the skip; a note makes sound.
    rig.block ({ juce::MidiMessage::controllerEvent (5, 80, 1) });
    EXPECT_GT (processor.getSilentTime(), silent);
    rig.block ({ chanterNoteOn (70) });
    rig.block();
    EXPECT_EQ (processor.getSilentTime(), 0.0);

    // The drones sounding keep it from skipping, heard or not.
    rig.flag ("DRONE_ON").setValue (true, false);
    rig.number ("VOLUME").setValue (0.0, false);
    rig.note ("NEXT_NOTE").setValue (-2, false);
    rig.play (11.0);
    EXPECT_GT (processor.getSilentTime(), 10.5);
}

TEST (EngineBlock, VelocityGainFollowsNotesAndTurningItOffRestoresFullLevelAtOnce)
{
    EngineRig rig;
    rig.flag ("MIDI_VELOCITY").setValue (true, false);
    auto level = [&]
    {
        juce::AudioBuffer<float> audio;
        rig.play (0.1, &audio);
        return rmsOf (audio, 0, 0, audio.getNumSamples());
    };

    rig.block ({ chanterNoteOn (70, 127) });
    const double full = level();
    rig.block ({ chanterNoteOn (70, 64) });
    // Velocity 64 against 127 should scale the level to about 0.504, within 0.02.
    EXPECT_NEAR (level() / full, 64.0 / 127.0, 0.02);

    rig.flag ("MIDI_VELOCITY").setValue (false, false);
    // Runs the pending message-thread work so the switch takes effect before the next 0.1 s is
    // rendered.
    EngineRig::runMessages();
    // Full level is back within the first 0.1 s after the switch, with no gradual return.
    EXPECT_NEAR (level() / full, 1.0, 0.02);
}
} // namespace cornavox::test
