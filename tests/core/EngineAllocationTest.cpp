#include "EngineFixtures.h"
#include "engine/BlockProcessor.h"
#include "engine/EngineRecorder.h"
#include "params/VornStringParameter.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace cornavox::test
{

namespace
{
struct Performance
{
    long allocations = 0; // on the audio thread, inside the blocks after the first
    long releases = 0; // frees there
    long blocksThatAllocated = 0;
    bool finite = true;
    float loudest = 0.0f;
    int blocks = 0;
};

/** What a bound widget does: listens to its parameter and re-reads the value
    text on the message thread. */
struct WidgetProbe : juce::ChangeListener
{
    explicit WidgetProbe (VornParameter& p)
        : parameter (p)
    {
        parameter.addChangeListener (this);
    }
    ~WidgetProbe() override { parameter.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        shown = parameter.getValueText();
        ++updates;
    }

    VornParameter& parameter;
    juce::String shown;
    int updates = 0;
};

/** Plays seconds of music on an audio thread of its own: a new chanter note
    every 0.1 s with an occasional release, the pitch wheel moving in every
    block, a glissando sweeping, a SysEx now and then, drones and second voice on.
    Now and then what stops with a fade stops for a few blocks: the drones, the
    second voice, the metronome and the valve noise (those switched on) are
    switched off and on again as MIDI controllers would, and a panic stops the
    chanter and the drones. The message thread
    runs its loop meanwhile, as in the application, with widgets showing the
    note, the chanter note list and the level meters. */
Performance perform (EngineRig& rig, double seconds)
{
    rig.flag ("DRONE_ON").setValue (true, false);
    rig.flag ("CHANTER_SECOND_ACTIVE").setValue (true, false);
    rig.flag ("MIDI_GLISSANDO").setValue (true, false);
    rig.note ("GLISSANDO_NOTE").setValue (rig.note ("MIDI_BB3_EQUIV").getValue() + 2, false);

    WidgetProbe currentNote (rig.note ("CURRENT_NOTE")),
        chanterNote (rig.parameters().requireParameter<VornParameter> ("CHANTER_NOTE")),
        levelLeft (rig.number ("LEVEL_LEFT")), levelRight (rig.number ("LEVEL_RIGHT"));
    EngineRig::runMessages();

    const bool metronome = rig.flag ("METRONOME_ON").getValue(), valve = rig.flag ("VALVE_ON").getValue();

    std::atomic<bool> done { false };
    Performance result;
    std::thread audio (
        [&]
        {
            const int notes[] = { 68, 70, 72, 74, 75, 77, 79, 80, 82 };
            const int blocks = juce::roundToInt (seconds * rig.rate / rig.blockSize);
            const int blocksPerNote = juce::jmax (1, juce::roundToInt (0.1 * rig.rate / rig.blockSize));
            juce::AudioBuffer<float> buffer (2, rig.blockSize);
            const juce::uint8 sysExData[20]
                = { 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 };
            const auto sysEx = juce::MidiMessage::createSysExMessage (sysExData, 20);

            for (int i = 0; i < blocks; ++i)
            {
                // What the MIDI input thread delivers, and the controllers the mapper would set.
                if (i % blocksPerNote == 0)
                {
                    const int step = i / blocksPerNote;
                    rig.send (step % 7 == 6 ? chanterNoteOff (notes[(step - 1) % 9]) : chanterNoteOn (notes[step % 9]));
                }
                rig.send (juce::MidiMessage::pitchWheel (1, 8192 + static_cast<int> (3000 * std::sin (i * 0.05))));
                if (i % 50 == 25)
                    rig.send (sysEx);
                if (i % 180 == 45 || i % 180 == 50)
                {
                    const bool on = i % 180 == 50;
                    rig.flag ("DRONE_ON").setValue (on, false);
                    rig.flag ("CHANTER_SECOND_ACTIVE").setValue (on, false);
                    rig.flag ("METRONOME_ON").setValue (on && metronome, false);
                    rig.flag ("VALVE_ON").setValue (on && valve, false);
                }
                if (i % 400 == 200)
                    rig.send (juce::MidiMessage::allNotesOff (1));
                rig.number ("GLISSANDO").setValue (0.5 + 0.5 * std::sin (i * 0.02), true);

                juce::AudioSourceChannelInfo region (&buffer, 0, rig.blockSize);
                {
                    AllocationCounter counter;
                    rig.engine->getNextAudioBlock (region);
                    if (i > 0)
                    {
                        result.allocations += counter.count();
                        result.releases += counter.releases();
                        result.blocksThatAllocated += counter.count() > 0 ? 1 : 0;
                    }
                }

                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < rig.blockSize; ++s)
                        result.finite = result.finite && std::isfinite (buffer.getSample (c, s));
                result.loudest = std::max (result.loudest, buffer.getMagnitude (0, rig.blockSize));
                ++result.blocks;
                // Rendered faster than real time, the blocks would outrun the
                // recorder's writer, however busy the machine, and be dropped.
                rig.engine->getRecorder().waitUntilWritten (60000);
            }
            done.store (true);
        });

    while (!done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    audio.join();

    // The widgets followed, and the last change reaches them too. (On a busy
    // machine the blocks may all be done before the message thread first runs:
    // the changes then wait in its queue.)
    EXPECT_TRUE (pumpMessagesUntil ([&] { return currentNote.updates > 0 && chanterNote.updates > 0; }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return levelLeft.updates > 0 && levelRight.updates > 0; }));
    const auto lastNote = rig.note ("CURRENT_NOTE").getValueText();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return currentNote.shown == lastNote; }));
    return result;
}
} // namespace

TEST (EngineAllocation, ALongPerformanceAllocatesNothingOnTheAudioThread)
{
    EngineRig rig (48000.0, 256);
    const auto result = perform (rig, 20.0);
    EXPECT_EQ (result.allocations, 0) << "in " << result.blocksThatAllocated << " of " << result.blocks << " blocks";
    EXPECT_EQ (result.releases, 0);
    EXPECT_TRUE (result.finite);
    EXPECT_GT (result.loudest, 0.05f);
}

TEST (EngineAllocation, EveryEffectOnStaysFiniteAndAllocatesNothing)
{
    // With the valve plopping after 5 s and the metronome clicking.
    EngineRig rig (48000.0, 64);
    for (auto* key : { "REV_CHT_ON", "REV_DRO_ON", "EQ_CHT_ON", "EQ_DRO_ON", "SPREAD_ON", "DELAY_ON", "FLANGER_ON",
                       "VIBRATO_ON", "HUMANIZE_ON", "VALVE_ON", "METRONOME_ON" })
        rig.flag (key).setValue (true, false);
    rig.number ("HUMANIZE_TONE").setValue (50.0, false);
    rig.number ("HUMANIZE_VOLUME").setValue (50.0, false);
    rig.number ("HUMANIZE_RATE").setValue (50.0, false);
    rig.number ("EQ_CHT_BASS").setValue (2.0, false);
    rig.number ("EQ_DRO_TREB").setValue (0.1, false);
    rig.number ("GAIN").setValue (3.0, false);

    const auto result = perform (rig, 10.0);
    EXPECT_EQ (result.allocations, 0) << "in " << result.blocksThatAllocated << " of " << result.blocks << " blocks";
    EXPECT_EQ (result.releases, 0);
    EXPECT_TRUE (result.finite);
    EXPECT_GT (result.loudest, 0.05f);
    EXPECT_LT (result.loudest, 20.0f);
}

TEST (EngineAllocation, ABlockLongerThanPreparedIsRenderedInPieces)
{
    EngineRig rig (48000.0, 64);
    rig.flag ("DRONE_ON").setValue (true, false);
    rig.block();
    ASSERT_EQ (rig.engine->getBlockProcessor().getCapacity(), 128);

    // 1000 samples, a note arriving in the sixth piece: its own block decides it.
    juce::AudioBuffer<float> longBuffer (2, 1000);
    rig.send (chanterNoteOn (72));
    AllocationCounter counter;
    juce::AudioSourceChannelInfo region (&longBuffer, 0, 1000);
    rig.engine->getNextAudioBlock (region);
    EXPECT_EQ (counter.count(), 0);
    EXPECT_EQ (rig.note ("CURRENT_NOTE").getValue(), 72);
    EXPECT_GT (longBuffer.getMagnitude (0, 0, 128), 0.01f);
    EXPECT_GT (longBuffer.getMagnitude (0, 872, 128), 0.01f);
}

TEST (EngineAllocation, RecordingWavAndPracticeAllocatesNothingOnTheAudioThread)
{
    EngineRig rig (48000.0, 256);
    ScratchFolder scratch;
    const auto wav = scratch.file ("take.wav");
    rig.parameters()
        .requireParameter<VornStringParameter> ("RECORDER_LAST_FILE")
        .setValue (wav.getFullPathName(), false);
    rig.flag ("RECORDER_AUTO_STOP").setValue (false, false);
    rig.flag ("RECORDER_ISRECORDING").setValue (true, false);
    rig.flag ("PLAYER_ISRECORDING").setValue (true, false);
    ASSERT_TRUE (rig.engine->getRecorder().isRecording());
    ASSERT_TRUE (rig.engine->getRecorder().isRecordingMidi());

    const auto result = perform (rig, 5.0);
    EXPECT_EQ (result.allocations, 0) << "in " << result.blocksThatAllocated << " of " << result.blocks << " blocks";
    EXPECT_EQ (result.releases, 0);

    rig.flag ("RECORDER_ISRECORDING").setValue (false, false);
    rig.flag ("PLAYER_ISRECORDING").setValue (false, false);
    EXPECT_GT (wav.getSize(), 6 * 2 * 48000); // seconds of 24-bit stereo reached the file
}
} // namespace cornavox::test
