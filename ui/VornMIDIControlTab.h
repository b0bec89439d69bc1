#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The list of the system's MIDI input devices, one 36-pixel row each, with a
    tick box ticked while the application listens to that input.

    A click in the tick box, a double-click or Return on a row switches the
    input on or off through the installed MidiInputSwitches (the audio device
    manager's); a click on the name only selects the row. Whether an input is
    on is never kept here: every paint and click asks the switches. The names
    are theirs (the system's inputs, or a test's), read when the list is made
    and at each refresh; without switches installed, the system's inputs and
    nothing to switch. Without inputs the list shows "No Device" (in the
    interface's language). Message
    thread only.
*/
class VornMIDIControlTab : public juce::ListBox, public juce::ListBoxModel
{
public:
    static constexpr int rowHeight = 36;

    VornMIDIControlTab();
    ~VornMIDIControlTab() override;

    /** Hands the names listed so far to the switches, which switch on
        the inputs plugged in since (and every input when none is on), then
        lists the current inputs again. */
    void refreshDevices();

    /** One line per input plugged in since the last listing (the translated
        "_new_midi_input", a space and its name) then one per input gone
        ("_removed_midi_input"), each ending in a line feed; refreshes the list
        when there is any. Empty when nothing changed. */
    juce::String checkDeviceChanges();

    /** Switches the input of row on or off; nothing for a row that does not exist. */
    void toggleInput (int row);

    const juce::StringArray& getDeviceNames() const noexcept { return deviceNames; }

    /** The names of the MIDI inputs present now. */
    static juce::StringArray currentDeviceNames();

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    static bool isEnabled (const juce::String& name);

    juce::StringArray deviceNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornMIDIControlTab)
};
