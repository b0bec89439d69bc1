#include "ShellFixtures.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornStringParameter.h"
#include "screens/MidiChanterPanel.h"
#include "screens/SimplePlayerPanel.h"
#include "screens/StudioPanel.h"
#include "support/AllocationCounter.h"
#include "ui/VornTabGroup.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace cornavox::test
{

namespace
{
/** The audio path as the application runs it: a device calls the device
    manager, which calls its player, which plays the engine, with the main
    frame and every bound widget open. */
struct DevicePath
{
    DevicePath()
    {
        VornAudioDeviceManager::createInstance (testDevices ({ { "Stereo" } }));
        VornAudioDeviceManager::instance()->setSource (rig.engine.get());
        device = openTestDevice();
    }

    ~DevicePath()
    {
        VornAudioDeviceManager::instance()->setSource (nullptr);
        VornAudioDeviceManager::deleteInstance();
    }

    /** Renders five seconds of blocks on a thread of their own while the
        message thread runs act (with a turn number) between its messages;
        counts the heap operations of every block after the first.
        beforeBlock runs on that thread before each block, outside the count,
        as a MIDI input's thread would. */
    void play (const std::function<void (int turn)>& act, const std::function<void (int block)>& beforeBlock = {})
    {
        std::atomic<bool> done { false };
        std::thread audio (
            [&]
            {
                const int total
                    = juce::roundToInt (5.0 * device->getCurrentSampleRate() / device->getCurrentBufferSizeSamples());
                for (int i = 0; i < total; ++i)
                {
                    if (beforeBlock)
                        beforeBlock (i);
                    {
                        AllocationCounter counter;
                        device->render (1);
                        if (i > 0)
                        {
                            allocations += counter.count();
                            releases += counter.releases();
                        }
                    }
                    loudest = std::max (loudest,
                                        device->getLastBlock().getMagnitude (0, device->getCurrentBufferSizeSamples()));
                    ++blocks;
                    juce::Thread::sleep (1); // leaves the message thread time to act
                }
                done.store (true);
            });
        for (int turn = 0; !done.load(); ++turn)
        {
            act (turn);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        audio.join();
    }

    TemporaryHome home;
    FrameRig rig;
    TestAudioDevice* device = nullptr;
    long allocations = 0, releases = 0;
    int blocks = 0;
    float loudest = 0.0f;
};

double sway (const juce::Slider& knob, int turn)
{
    const double low = knob.getMinimum(), high = knob.getMaximum();
    return low + (high - low) * (0.5 + 0.4 * std::sin (turn * 0.3));
}
} // namespace

// The volume knob is turned meanwhile.
TEST (AudioPath, BlocksThroughTheDeviceManagerAllocateNothingAfterTheFirst)
{
    DevicePath path;
    ASSERT_NE (path.device, nullptr);
    auto& rig = path.rig;
    rig.frame->setScreen (VnMainFrame::harmonyScreen);
    rig.parameter<VornBoolParameter> ("DRONE_ON").setValueNotifying (true);
    auto& knob = dynamic_cast<juce::Slider&> (rig.child ("volumeSlider3_B"));

    path.play ([&] (int turn) { knob.setValue (sway (knob, turn), juce::sendNotificationSync); });

    EXPECT_GT (path.blocks, 100);
    EXPECT_GT (path.loudest, 0.01f); // the drones sounded through the device
    EXPECT_NEAR (rig.parameter<VornDoubleParameter> ("VOLUME").getDisplayValue(), knob.getValue(), knob.getInterval());
    EXPECT_EQ (path.allocations, 0);
    EXPECT_EQ (path.releases, 0);
}

// On the effects screen the delay's mix is turned and its tempo tapped, its
// effects switched on and off; then the player screen starts and stops the
// metronome and moves its tempo.
TEST (AudioPath, EffectsAndPlayerScreensAtWorkAllocateNothingOnTheAudioThread)
{
    DevicePath path;
    ASSERT_NE (path.device, nullptr);
    auto& rig = path.rig;
    rig.parameter<VornBoolParameter> ("DRONE_ON").setValueNotifying (true);
    rig.parameter<VornStringEnumParameter> ("DELAY_LIST").selectId (4, false); // custom: the tap shows
    deliverChanges();

    rig.frame->setScreen (VnMainFrame::effectsScreen);
    auto& effects = dynamic_cast<StudioPanel&> (rig.frame->getScreenComponent (VnMainFrame::effectsScreen));
    auto& mix = dynamic_cast<juce::Slider&> (effects.getChild (35));
    const std::vector<juce::Button*> switches { &dynamic_cast<juce::Button&> (effects.getChild (33)), // delay
                                                &dynamic_cast<juce::Button&> (effects.getChild (49)), // flanger
                                                &dynamic_cast<juce::Button&> (effects.getChild (65)) }; // reverb
    ASSERT_TRUE (effects.getTapButton().isVisible());
    path.play (
        [&] (int turn)
        {
            mix.setValue (sway (mix, turn), juce::sendNotificationSync);
            if (turn % 20 == 0)
                effects.getTapButton().triggerClick();
            if (turn % 25 == 0)
                switches[(size_t)(turn / 25) % switches.size()]->triggerClick();
        });
    EXPECT_GT (path.blocks, 100);
    EXPECT_GT (path.loudest, 0.01f);
    EXPECT_NEAR (rig.parameter<VornDoubleParameter> ("DELAY_MIX").getDisplayValue(), mix.getValue(), mix.getInterval());

    rig.frame->setScreen (VnMainFrame::playerScreen);
    auto& player = dynamic_cast<SimplePlayerPanel&> (rig.frame->getScreenComponent (VnMainFrame::playerScreen));
    auto& tempo = dynamic_cast<juce::Slider&> (player.getChild (16));
    auto& metronome = dynamic_cast<juce::Button&> (player.getChild (19));
    ASSERT_EQ (metronome.getName(), "new button");
    int metronomeClicks = 0;
    path.play (
        [&] (int turn)
        {
            tempo.setValue (sway (tempo, turn), juce::sendNotificationSync);
            if (turn % 30 == 0)
            {
                metronome.triggerClick();
                ++metronomeClicks;
            }
        });
    EXPECT_GT (metronomeClicks, 1);
    EXPECT_EQ (path.allocations, 0);
    EXPECT_EQ (path.releases, 0);
}

// The MIDI screen open on its console, the console on: every block carries
// notes and controllers, which the audio thread queues for the console while
// the message thread writes and shows the log.
TEST (AudioPath, MidiIntoTheConsoleAllocatesNothingOnTheAudioThread)
{
    DevicePath path;
    ASSERT_NE (path.device, nullptr);
    auto& rig = path.rig;
    rig.frame->setScreen (VnMainFrame::midiScreen);
    auto& screen = dynamic_cast<MidiChanterPanel&> (rig.frame->getScreenComponent (VnMainFrame::midiScreen));
    screen.getTabs().setCurrentTabIndex (MidiChanterPanel::consolePage);
    rig.parameter<VornBoolParameter> ("MIDI_CONSOLE_ACTIVE").setValueNotifying (true);
    deliverChanges();

    path.play ([] (int) {},
               [&] (int block)
               {
                   const int note = 60 + block % 12;
                   for (auto message : { juce::MidiMessage::noteOn (1, note, (juce::uint8)100),
                                         juce::MidiMessage::controllerEvent (1, 1, block % 128),
                                         juce::MidiMessage::noteOff (1, note) })
                   {
                       message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
                       rig.engine->handleIncomingMidiMessage (nullptr, message);
                   }
               });

    EXPECT_GT (path.blocks, 100);
    const auto& last = rig.parameter<VornStringParameter> ("MIDI_LAST_INPUT");
    EXPECT_TRUE (pumpMessagesUntil (
        [&] { return last.getValue().contains ("Note On") && last.getValue().contains ("Ctrl Chng"); }, 10000))
        << last.getValue().substring (0, 200);
    EXPECT_EQ (path.allocations, 0);
    EXPECT_EQ (path.releases, 0);
}
} // namespace cornavox::test
