#pragma once

#include "screens/ScreenWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiMapper;
class VornParameterManager;
class VornSource;
class VornTextButton;
class VornTextEditor;

/** The MIDI console tab of the MIDI screen: the log of incoming MIDI that the
    engine's MIDI mapper keeps in MIDI_LAST_INPUT while MIDI_CONSOLE_ACTIVE is
    on (newest first), in a read-only editor, with a switch, a button that
    empties the log (lines still on their way included) and one that copies
    it to the clipboard. The log lives in the parameter: it grows while the
    console is on, whatever is shown. Message thread only.
*/
class MIDIConsole : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int numChildren = 4;

    MIDIConsole (VornParameterManager& manager, VornSource& engine);
    ~MIDIConsole() override;

    /** Child number (1 to 4, the order of creation and stacking). */
    juce::Component& getChild (int number) const { return children[number - 1]; }
    VornTextEditor& getEditor() const noexcept { return *editor; }

    void buttonClicked (juce::Button* button) override;
    void resized() override;

private:
    VornParameterManager& manager;
    MidiMapper& mapper;

    ScreenChildren children { *this };
    VornTextButton *clearButton = nullptr, *copyButton = nullptr;
    VornTextEditor* editor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIConsole)
};
