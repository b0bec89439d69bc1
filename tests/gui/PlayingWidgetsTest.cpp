// Widgets and screens beside a playing engine: the message thread moves a knob
// or plays the on-screen keyboard while an audio thread drives the engine
// through an AudioSourcePlayer, and the audio thread allocates nothing.

#include "GuiFixtures.h"

#include "screens/HarmonyPanel.h"
#include "screens/KeyboardPanel.h"
#include "support/AllocationCounter.h"
#include "ui/LevelMeter.h"
#include "ui/VornLabel.h"
#include "ui/VornPianoComponent.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

namespace cornavox::test
{
namespace
{
/** An audio thread playing the engine in blocks of 256 at 48 kHz, paced as
    a device would, until it has played 400 (about 2 s) and is joined,
    counting its heap allocations after the first block and the loudest
    sample. */
class AudioThread
{
public:
    explicit AudioThread (VornSource& engine)
    {
        player.setSource (&engine);
        player.prepareToPlay (48000.0, 256);
        thread = std::thread (
            [this]
            {
                juce::AudioBuffer<float> buffer (2, 256);
                for (int block = 0; block < blocksToPlay || !joining.load(); ++block)
                {
                    AllocationCounter counter;
                    player.audioDeviceIOCallbackWithContext (nullptr, 0, buffer.getArrayOfWritePointers(), 2, 256, {});
                    if (block > 0)
                        allocations += counter.count();
                    loudest = std::max (loudest.load(), buffer.getMagnitude (0, 256));
                    played = block + 1;
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                }
            });
    }

    ~AudioThread() { join(); }

    /** Whether the 400 blocks have been played. */
    bool hasPlayedItsBlocks() const { return played.load() >= blocksToPlay; }

    void join()
    {
        joining = true;
        if (thread.joinable())
            thread.join();
        player.setSource (nullptr);
    }

    std::atomic<long> allocations { 0 };
    std::atomic<float> loudest { 0.0f };

private:
    static constexpr int blocksToPlay = 400;

    juce::AudioSourcePlayer player;
    std::atomic<int> played { 0 };
    std::atomic<bool> joining { false };
    std::thread thread;
};

/** Whether a minute has passed since start (juce::Time::getMillisecondCounter()). */
bool minutePassedSince (juce::uint32 start)
{
    return juce::Time::getMillisecondCounter() - start > 60000;
}
} // namespace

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

    AudioThread audio (*rig.engine);

    // A piper turns the volume knob up and down while the drones play. The
    // knob goes both ways, so VOLUME may end where it began: what counts is
    // that it moved on the way.
    auto& volumeParameter = rig.get<VornDoubleParameter> ("VOLUME");
    const double startVolume = volumeParameter.getValue();
    bool volumeMoved = false;
    int turns = 0;
    // Turns go on until the blocks have been played beside two of them at
    // least, however fast either goes (a minute at most).
    const auto start = juce::Time::getMillisecondCounter();
    while ((turns < 2 || !audio.hasPlayedItsBlocks()) && !minutePassedSince (start))
    {
        Finger finger (volume, volume.getBounds().getCentre());
        finger.press();
        for (int x = 0; x <= 60; x += 4)
        {
            finger.dragBy (turns % 2 == 0 ? -x : x, 0);
            deliverChanges();
            volumeMoved = volumeMoved || volumeParameter.getValue() != startVolume;
        }
        finger.lift();
        ++turns;
    }
    audio.join();
    // A short pump handles the messages it can in its time; on a loaded
    // machine the last drags' change messages may still wait behind others.
    pumpMessagesUntil (
        [&]
        {
            return volumeText.getText() == volumeParameter.getValueText()
                && std::abs (volume.getValue() - volumeParameter.getDisplayValue()) <= 0.05;
        });

    EXPECT_EQ (audio.allocations.load(), 0);
    EXPECT_GT (audio.loudest.load(), 0.01f) << "the drones played";
    EXPECT_GE (turns, 2);
    EXPECT_TRUE (volumeMoved) << "the knob wrote VOLUME";
    EXPECT_EQ (volumeText.getText(), volumeParameter.getValueText());
    // The knob shows decibels on its 0.1 dB steps.
    EXPECT_NEAR (volume.getValue(), volumeParameter.getDisplayValue(), 0.05);
}

TEST (PlayingWidgets, TheOnScreenKeyboardPlayedBesideTheSoundScreensAllocatesNothingOnTheAudioThread)
{
    GuiEngine rig;
    HarmonyPanel harmony (rig.parameters(), *rig.engine);
    KeyboardPanel piano (rig.parameters(), *rig.engine);
    harmony.setView (1);
    auto& chanter = rig.get<VornNoteEnumParameter> ("CHANTER_NOTE");
    auto& current = rig.get<VornNoteParameter> ("CURRENT_NOTE");
    auto& keyboardState = rig.engine->getKeyboardState();
    ASSERT_GT (chanter.getNumItems(), 3);

    AudioThread audio (*rig.engine);

    // A piper plays the chanter's notes on the piano screen, one after another,
    // while the harmony screen's keys follow the notes that sound, until the
    // blocks have been played beside three notes at least (a minute at most).
    std::set<int> heard;
    const auto start = juce::Time::getMillisecondCounter();
    for (int press = 0; (heard.size() < 3 || !audio.hasPlayedItsBlocks()) && !minutePassedSince (start); ++press)
    {
        const int note = chanter.getItemNote (press % chanter.getNumItems());
        keyboardState.noteOn (VornPianoComponent::midiChannel, note, 0.8f);
        // Every press sounds, however long a busy machine makes it take.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return current.getValue() == note; }))
            << "note " << note << " did not sound";
        if (current.getValue() == note)
            heard.insert (note);
        pumpMessages (15);
        keyboardState.noteOff (VornPianoComponent::midiChannel, note, 0.0f);
        pumpMessages (5);
    }
    audio.join();
    deliverChanges();

    EXPECT_EQ (audio.allocations.load(), 0);
    EXPECT_GT (audio.loudest.load(), 0.01f) << "the chanter played";
    EXPECT_GE (heard.size(), 3u) << "notes pressed on the keyboard sounded";
}
} // namespace cornavox::test
