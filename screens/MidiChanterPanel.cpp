#include "screens/MidiChanterPanel.h"

#include "screens/FingeringControlPanel.h"
#include "screens/KorvelControlPanel.h"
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
    // The sensor chanter's pages are built with the others, then removed (and
    // so deleted) before the screen is done: the application never shows them.
    tabs->addTranslatedTab ("_krp_fingering", tabColour, new FingeringControlPanel (manager, engine));
    tabs->addTranslatedTab ("_krp_calibration", tabColour, new KorvelControlPanel (manager, engine));
    tabs->setCurrentTabIndex (mappingPage);
    setSize (width, height);
    tabs->removeTab (4);
    tabs->removeTab (3);
}

MidiChanterPanel::~MidiChanterPanel() = default;

void MidiChanterPanel::resized()
{
    // The tab group reaches 8 pixels below the screen: the lowest rows of
    // the tab buttons are cut off.
    tabs->setBounds (0, 8, width, height);
}
