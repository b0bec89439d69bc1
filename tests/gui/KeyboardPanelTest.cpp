// The piano screen: the piano spans the loaded chanter, and a key pressed on it
// sounds on the chanter within two audio blocks.

#include "GuiFixtures.h"

#include "screens/KeyboardPanel.h"
#include "ui/VornPianoComponent.h"

#include <gtest/gtest.h>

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
} // namespace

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
} // namespace cornavox::test
