#include "ShellFixtures.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace cornavox::test;

// The audio path as the application runs it: a device calls the device
// manager, which calls its player, which plays the engine; the main frame with
// every bound widget is open, and the volume knob is turned meanwhile.
TEST (AudioPath, BlocksThroughTheDeviceManagerAllocateNothingAfterTheFirst)
{
    TemporaryHome home;
    FrameRig rig;
    VornAudioDeviceManager::createInstance (testDevices ({ { "Stereo" } }));
    auto& manager = *VornAudioDeviceManager::instance();
    manager.setSource (rig.engine.get());
    auto* device = openTestDevice();
    ASSERT_NE (device, nullptr);

    rig.frame->setScreen (VnMainFrame::harmonyScreen);
    rig.parameter<VornBoolParameter> ("DRONE_ON").setValueNotifying (true);
    auto& knob = dynamic_cast<juce::Slider&> (rig.child ("volumeSlider3_B"));

    std::atomic<bool> done { false };
    long allocations = 0, releases = 0;
    int blocks = 0;
    float loudest = 0.0f;
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> recording;
            const int total
                = juce::roundToInt (5.0 * device->getCurrentSampleRate() / device->getCurrentBufferSizeSamples());
            for (int i = 0; i < total; ++i)
            {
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
                juce::Thread::sleep (1); // leaves the message thread time to turn the knob
            }
            done.store (true);
        });

    const double low = knob.getMinimum(), high = knob.getMaximum();
    for (int turn = 0; !done.load(); ++turn)
    {
        knob.setValue (low + (high - low) * (0.5 + 0.4 * std::sin (turn * 0.3)), juce::sendNotificationSync);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    audio.join();

    EXPECT_GT (blocks, 100);
    EXPECT_GT (loudest, 0.01f); // the drones sounded through the device
    EXPECT_NEAR (rig.parameter<VornDoubleParameter> ("VOLUME").getDisplayValue(), knob.getValue(), knob.getInterval());
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (releases, 0);

    manager.setSource (nullptr);
    VornAudioDeviceManager::deleteInstance();
}
