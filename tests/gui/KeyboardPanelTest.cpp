// The piano screen: the piano spans the loaded chanter, and a key pressed on it
// sounds on the chanter within two audio blocks, offline and on a JACK server.

#include "GuiFixtures.h"
#include "SmokeHarness.h"

#include "screens/KeyboardPanel.h"
#include "ui/VornPianoComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>

namespace cornavox::test
{
namespace
{
std::vector<std::pair<int, int>> chanterNotes (int lowest, int highest)
{
    std::vector<std::pair<int, int>> notes;
    for (int note = lowest; note <= highest; ++note)
        notes.push_back ({ note, 0 });
    return notes;
}

/** Counts a device's blocks and notes the first block at whose end
    CURRENT_NOTE reads the note awaited. Added to the device after the engine's
    player, it runs after the engine in every block; it adds silence. */
class BlockWatch : public juce::AudioIODeviceCallback
{
public:
    explicit BlockWatch (const VornNoteParameter& current)
        : currentNote (current)
    {
    }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            if (outputs[channel] != nullptr)
                juce::FloatVectorOperations::clear (outputs[channel], numSamples);
        const int block = blocks.load() + 1;
        if (heardAt.load() < 0 && currentNote.getValue() == awaited.load())
            heardAt.store (block);
        blocks.store (block);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { }
    void audioDeviceStopped() override { }

    /** From now on, watches for note; returns the blocks ended so far. */
    int await (int note)
    {
        heardAt.store (-1);
        awaited.store (note);
        return blocks.load();
    }

    std::atomic<int> blocks { 0 }, heardAt { -1 }, awaited { -1 };

private:
    const VornNoteParameter& currentNote;
};

/** Where a finger presses a key of the piano, in the screen's coordinates:
    low on a white key, below the black keys. */
juce::Point<int> keyPoint (const VornPianoComponent& piano, int note)
{
    const auto key = piano.getRectangleForKey (note);
    const float y = juce::MidiMessage::isMidiNoteBlack (note) ? key.getCentreY() : key.getBottom() - 10.0f;
    return piano.getPosition() + juce::Point<float> (key.getCentreX(), y).roundToInt();
}

TEST (KeyboardPanel, ThePianoSpansTheChanterAndCentresItself)
{
    GuiEngine rig;
    auto& notes = rig.get<VornNoteEnumParameter> ("CHANTER_NOTE");
    refillNotes (notes, chanterNotes (67, 81));
    KeyboardPanel panel (rig.parameters(), *rig.engine);
    auto& piano = panel.getPiano();

    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1024, 494));
    EXPECT_EQ (piano.getName(), "upperKeyboard");
    EXPECT_EQ (piano.getMidiChannel(), 16);
    EXPECT_EQ (piano.getBounds(), juce::Rectangle<int> (152, 8, 720, 478));
    EXPECT_EQ (piano.getKeyWidth(), 80.0f);

    // A chanter of a wider range narrows the keys to fill the screen.
    refillNotes (notes, chanterNotes (55, 93));
    EXPECT_EQ (piano.getRangeStart(), 55);
    EXPECT_EQ (piano.getKeyWidth(), 44.0f); // 23 white keys: 1024 / 23
    EXPECT_EQ (piano.getBounds(), juce::Rectangle<int> (6, 8, 23 * 44, 478));

    panel.setBounds (0, 114, 1024, 494);
    EXPECT_EQ (piano.getBounds(), juce::Rectangle<int> (6, 8, 23 * 44, 478)) << "moving the screen keeps the piano";
}

TEST (KeyboardPanel, AKeySoundsOnTheChanterWithinTwoBlocks)
{
    GuiEngine rig;
    KeyboardPanel panel (rig.parameters(), *rig.engine);
    auto& chanter = rig.get<VornNoteEnumParameter> ("CHANTER_NOTE");
    auto& current = rig.get<VornNoteParameter> ("CURRENT_NOTE");
    juce::AudioBuffer<float> buffer (2, 256);
    auto runBlock = [&]
    {
        juce::AudioSourceChannelInfo region (buffer);
        rig.engine->getNextAudioBlock (region);
    };
    runBlock();

    for (int index : { 2, 5, 0 })
    {
        const int note = chanter.getItemNote (index);
        SCOPED_TRACE ("note " + juce::String (note));
        // What the piano does on a press: a note-on on channel 16 into the engine's keyboard state.
        rig.engine->getKeyboardState().noteOn (VornPianoComponent::midiChannel, note, 0.8f);
        int blocks = 0;
        while (current.getValue() != note && blocks < 10)
        {
            runBlock();
            ++blocks;
        }
        EXPECT_EQ (current.getValue(), note);
        EXPECT_LE (blocks, 2);
        EXPECT_GT (buffer.getMagnitude (0, 256), 0.001f) << "the chanter sounds";
        rig.engine->getKeyboardState().noteOff (VornPianoComponent::midiChannel, note, 0.0f);
        runBlock();
    }
}

/** The engine played on a JACK server of the test's own through a device
    manager's player, as the application plays it, with a BlockWatch after it. */
struct JackPlayback
{
    JackPlayback (VornSource& engine, const VornNoteParameter& currentNote, int blockSize)
        : jack (blockSize)
        , watch (currentNote)
    {
        if (!jack.isRunning())
            return;
        ::setenv ("JACK_DEFAULT_SERVER", jack.getName().toRawUTF8(), 1);
        devices.getAvailableDeviceTypes(); // makes the device types
        devices.setCurrentAudioDeviceType ("JACK", true);
        auto* jackType = devices.getCurrentDeviceTypeObject();
        if (jackType == nullptr)
            return;
        jackType->scanForDevices();
        auto setup = devices.getAudioDeviceSetup();
        setup.outputDeviceName = jackType->getDeviceNames (false)[jackType->getDefaultDeviceIndex (false)];
        if (devices.setAudioDeviceSetup (setup, true).isNotEmpty())
            return;
        player.setSource (&engine);
        devices.addAudioCallback (&player);
        devices.addAudioCallback (&watch);
    }

    ~JackPlayback()
    {
        devices.removeAudioCallback (&watch);
        devices.removeAudioCallback (&player);
        player.setSource (nullptr);
        devices.closeAudioDevice();
    }

    DummyJackServer jack;
    juce::AudioDeviceManager devices;
    juce::AudioSourcePlayer player;
    BlockWatch watch;
};
} // namespace

// The application's audio path on a JACK server in blocks of 256: the engine
// played through a device manager's player, the piano pressed with the mouse.
// A press sounds at the end of the first block that begins after it, so the
// block under way at the press, if any, and that one: two at the most.
TEST (KeyboardPanel, APressOnTheJackDummySoundsWithinTwoBlocks)
{
    // The piano finds the key under the mouse only on a screen that is on the desktop.
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    GuiEngine rig;
    KeyboardPanel panel (rig.parameters(), *rig.engine);
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto& piano = panel.getPiano();
    auto& chanter = rig.get<VornNoteEnumParameter> ("CHANTER_NOTE");
    auto& current = rig.get<VornNoteParameter> ("CURRENT_NOTE");

    constexpr int blockSize = 256;
    JackPlayback playback (*rig.engine, current, blockSize);
    ASSERT_TRUE (playback.jack.isRunning()) << playback.jack.getLog();
    auto* device = playback.devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->getCurrentBufferSizeSamples(), blockSize);
    auto& watch = playback.watch;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return watch.blocks.load() > 10; }, 10000));

    juce::String delays;
    for (int index : { 2, 5, 0, 3 })
    {
        const int note = chanter.getItemNote (index);
        SCOPED_TRACE ("note " + juce::String (note));
        ASSERT_NE (current.getValue(), note);
        Finger finger (piano, keyPoint (piano, note));
        // The press lies between two readings of the block count. On a busy
        // machine this thread may lose the processor before or after it, so
        // the bound counts from the reading after the press: the block under
        // way then and the next one, two at the most.
        const int before = watch.await (note);
        finger.press();
        const int after = watch.blocks.load();
        ASSERT_TRUE (rig.engine->getKeyboardState().isNoteOn (VornPianoComponent::midiChannel, note));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return watch.heardAt.load() >= 0; }));
        const int heard = watch.heardAt.load();
        delays << heard - before << " ";
        EXPECT_GE (heard - before, 1);
        EXPECT_LE (heard - after, 2);
        finger.lift();
        EXPECT_FALSE (rig.engine->getKeyboardState().isNoteOn (VornPianoComponent::midiChannel, note));
        deliverChanges();
    }
    std::cout << "press to CURRENT_NOTE, blocks of " << blockSize << ": " << delays << std::endl;
    panel.removeFromDesktop();
}
} // namespace cornavox::test
