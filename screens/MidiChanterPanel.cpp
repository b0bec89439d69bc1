#include "screens/MidiChanterPanel.h"

#include "screens/MIDIComponent.h"
#include "screens/MIDIConsole.h"
#include "screens/MIDIControllerPanel.h"
#include "ui/VornTabGroup.h"

namespace
{
/** Fully transparent: the pages lie on the frame's wood. */
const juce::Colour tabColour (0x00232323);
} // namespace

MidiChanterPanel::MidiChanterPanel (VornParameterManager& manager, VornSource& engine)
    : tabs (std::make_unique<VornTabGroup>())
{
    addAndMakeVisible (*tabs);
    tabs->setTabBarDepth (tabBarDepth);
    tabs->addTranslatedTab ("_midi_parameter", tabColour, new MIDIComponent (manager, engine));
    tabs->addTranslatedTab ("_midi_chanter", tabColour, new MIDIControllerPanel (manager));
    tabs->addTranslatedTab ("_midi_console", tabColour, new MIDIConsole (manager, engine));
    tabs->setCurrentTabIndex (mappingPage);
    setSize (width, height);
}

MidiChanterPanel::~MidiChanterPanel() = default;

void MidiChanterPanel::resized()
{
    // The tab group reaches 8 pixels below the screen: the lowest rows of
    // the tab buttons are cut off.
    tabs->setBounds (0, 8, width, height);
}
