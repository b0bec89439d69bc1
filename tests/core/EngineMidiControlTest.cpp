#include "EngineFixtures.h"
#include "params/MidiControlRecord.h"
#include "params/MidiControlRegistry.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace cornavox::test
{

// Settings a player switches from a pedal or a knob reach the engine inside
// the audio block; whatever they change there must neither allocate nor write
// files, and what they leave for the message thread must still happen.
TEST (EngineMidiControl, SwitchesAndKnobsFromMidiAllocateNothingOnTheAudioThread)
{
    EngineRig rig (48000.0, 256);
    const char* keys[] = { "TEMPERED",
                           "LA440",
                           "OVERRIDE",
                           "DRONE_ON",
                           "DRONE_ON_SHORT",
                           "CHT_MUTE",
                           "MIDI_GLISSANDO",
                           "TONE",
                           "CHANTER_SECOND_HARMONY",
                           "MIDI_CHANTER_ALTERATION",
                           "GAIN",
                           "BALANCE",
                           "PITCHBENDUP",
                           "VALVE_ON",
                           "METRONOME_ON",
                           "HUMANIZE_ON",
                           "SPREAD_ON" };
    std::vector<MidiControlRecord*> records;
    int controller = 20;
    for (auto* key : keys)
    {
        auto* record = MidiControlRegistry::findMidiControl (key);
        ASSERT_NE (record, nullptr) << key;
        record->setIsCC (true);
        record->setNumber (controller++);
        records.push_back (record);
    }

    // Warm-up block, then every controller pressed and released, with notes playing.
    rig.block ({ chanterNoteOn (72) });
    long allocations = 0;
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, rig.blockSize);
            for (int round = 0; round < 3; ++round)
                for (int c = 20; c < controller; ++c)
                {
                    rig.send (juce::MidiMessage::controllerEvent (1, c, round % 2 == 0 ? 127 : 0));
                    rig.send (chanterNoteOn (round % 2 == 0 ? 74 : 72));
                    juce::AudioSourceChannelInfo region (&buffer, 0, rig.blockSize);
                    AllocationCounter counter;
                    rig.engine->getNextAudioBlock (region);
                    allocations += counter.count();
                }
        });
    audio.join();
    for (auto* record : records)
        record->setNumber (-1);
    EXPECT_EQ (allocations, 0);

    // Pressed last: the switches are on, the A is 440 Hz, and the transposition
    // and the preferences wait for the message thread.
    EXPECT_TRUE (rig.flag ("TEMPERED").getValue());
    EXPECT_TRUE (rig.flag ("LA440").getValue());
    EXPECT_EQ (rig.number ("LA3_FREQUENCY").getValue(), 440.0);
    EXPECT_TRUE (rig.flag ("CHT_MUTE").getValue());
    EXPECT_EQ (rig.number ("TONE").getValue(), 12.0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.engine->getChanter().getTransposition() == 12; }));
}
} // namespace cornavox::test
