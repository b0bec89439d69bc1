// Bound widgets beside a playing engine: a knob moving VOLUME on the message
// thread while an audio thread drives the engine through an AudioSourcePlayer.

#include "GuiFixtures.h"

#include "support/AllocationCounter.h"
#include "ui/LevelMeter.h"
#include "ui/VornLabel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace cornavox::test
{
TEST (PlayingWidgets, AKnobWritingVolumeAllocatesNothingOnTheAudioThread)
{
    GuiEngine rig;
    juce::Component screen;
    screen.setBounds (0, 0, 1024, 612);
    LevelMeter meter (rig.parameters());
    VornSlider volume ("volumeSlider_G");
    VornTextButton drones ("droneButton", "");
    VornLabel volumeText ("volumeLabel_lcd", "");
    meter.setBounds (900, 56, 42, 46);
    volume.setBounds (500, 300, 100, 100);
    drones.setBounds (100, 100, 116, 38);
    volumeText.setBounds (100, 200, 102, 28);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &meter, &volume, &drones, &volumeText })
        screen.addAndMakeVisible (c);
    volume.setParameter ("VOLUME", rig.parameters());
    drones.setParameter ("DRONE_ON", rig.parameters());
    volumeText.setParameter ("VOLUME", rig.parameters());
    volumeText.setShowParameterValue (true);

    drones.triggerClick();
    deliverChanges();
    ASSERT_TRUE (rig.get<VornBoolParameter> ("DRONE_ON").getValue());

    juce::AudioSourcePlayer player;
    player.setSource (rig.engine.get());
    player.prepareToPlay (48000.0, 256);

    std::atomic<bool> done { false };
    std::atomic<long> allocations { 0 };
    std::atomic<float> loudest { 0.0f };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            for (int block = 0; block < 400; ++block) // about 2 s, paced as a device would
            {
                AllocationCounter counter;
                player.audioDeviceIOCallbackWithContext (nullptr, 0, buffer.getArrayOfWritePointers(), 2, 256, {});
                if (block > 0)
                    allocations += counter.count();
                loudest = std::max (loudest.load(), buffer.getMagnitude (0, 256));
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
            done = true;
        });

    // A piper turns the volume knob up and down while the drones play.
    const double startVolume = rig.get<VornDoubleParameter> ("VOLUME").getValue();
    int turns = 0;
    while (!done.load())
    {
        Finger finger (volume, volume.getBounds().getCentre());
        finger.press();
        for (int x = 0; x <= 60 && !done.load(); x += 4)
        {
            finger.dragBy (turns % 2 == 0 ? -x : x, 0);
            deliverChanges();
        }
        finger.lift();
        ++turns;
    }
    audio.join();
    player.setSource (nullptr);
    deliverChanges();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_GT (loudest.load(), 0.01f) << "the drones played";
    EXPECT_GE (turns, 2);
    EXPECT_NE (rig.get<VornDoubleParameter> ("VOLUME").getValue(), startVolume) << "the knob wrote VOLUME";
    EXPECT_EQ (volumeText.getText(), rig.get<VornDoubleParameter> ("VOLUME").getValueText());
    // The knob shows decibels on its 0.1 dB steps.
    EXPECT_NEAR (volume.getValue(), rig.get<VornDoubleParameter> ("VOLUME").getDisplayValue(), 0.05);
}
} // namespace cornavox::test
