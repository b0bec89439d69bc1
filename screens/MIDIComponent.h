#pragma once

#include "screens/ScreenWidgets.h"
#include "ui/FileChoice.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiMapper;
class VornMIDIParameterTab;
class VornParameterManager;
class VornSource;
class VornTextButton;

/** The MIDI mapping tab of the MIDI screen: which controller or note moves
    which mappable parameter, and which program change loads the current preset.

    The table lists the mappable parameters; the row under it edits the
    selected one's assignment (learn, clear, controller or note, number,
    inversion, switch type) and the box at the bottom the current preset's
    program number, with the export and import of the whole program-change
    list. Every value is a parameter that the engine's MIDI mapper keeps in
    step with the selected record and the current preset; the tab's own code
    is four commands: clear the assignment, clear the program number, export
    and import the list (".CSV", through the file chooser, remembered in
    MIDI_LAST_IMPORT_EXPORT). Message thread only.
*/
class MIDIComponent : public juce::Component, public juce::Slider::Listener, public juce::Button::Listener
{
public:
    static constexpr int numChildren = 21;

    MIDIComponent (VornParameterManager& manager, VornSource& engine);
    ~MIDIComponent() override;

    /** Child number (1 to 21, the order of creation and stacking). */
    juce::Component& getChild (int number) const { return children[number - 1]; }
    VornMIDIParameterTab& getTable() const noexcept { return *table; }

    /** Asks for a file and writes the program-change list there, with ".CSV"
        appended when the name lacks it; cancelling changes nothing. */
    void exportProgramChangeList();
    /** Asks for a file and reads the program-change list from it. */
    void importProgramChangeList();

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override { }
    void resized() override;

private:
    /** The file chooser's request for the list: export (save) or import. */
    FileChoice::Request listRequest (bool save) const;

    VornParameterManager& manager;
    VornSource& engine;
    MidiMapper& mapper;

    ScreenChildren children { *this };
    VornMIDIParameterTab* table = nullptr;
    VornTextButton *clearButton = nullptr, *clearProgramButton = nullptr;
    VornTextButton *exportButton = nullptr, *importButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIComponent)
};
