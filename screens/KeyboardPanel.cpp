/*
 * Builds the piano screen: one horizontal piano on the engine's keyboard state, bound to
 * CHANTER_NOTE, placed below a strip at the screen's top.
 */
#include "screens/KeyboardPanel.h"

#include "engine/VornSource.h"
#include "ui/VornPianoComponent.h"

KeyboardPanel::KeyboardPanel (VornParameterManager& manager, VornSource& engine)
    : piano (std::make_unique<VornPianoComponent> (engine.getKeyboardState(),
                                                   juce::MidiKeyboardComponent::horizontalKeyboard))
{
    addAndMakeVisible (*piano);
    piano->setName ("upperKeyboard");
    piano->setParameter ("CHANTER_NOTE", manager);
    setSize (1024, 494);
    piano->resized();
}

KeyboardPanel::~KeyboardPanel() = default;

void KeyboardPanel::resized()
{
    // The piano starts 16 pixels down, and 16 + 478 fills the panel's 494-pixel height.
    piano->setBounds (0, 16, 1024, 478);
}
