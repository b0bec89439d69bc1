#pragma once

#include "screens/ScreenWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VornMIDIControlTab;
class VornParameterManager;
class VornSavePreset;
class VornSource;
class VornTextButton;

/** Screen 4, the audio and MIDI hardware: the MIDI inputs with their on and
    off ticks and an update button, the MIDI output, and the audio driver,
    device, channel pair, buffer size, sample rate and output mode.

    Every choice is a list parameter bound by key: the device manager owns the
    device lists and applies them, the engine applies the output mode. The
    screen's own work is the MIDI input list: every 3000 ms, for the screen's
    whole life and whether or not it is shown, it asks the list for inputs
    plugged in or removed (the list then refreshes and the device manager
    enables the new ones), and the update button refreshes it at once.

    It also keeps a save-preset dialog that nothing shows and a "BLUETOOTH"
    button that does nothing: the screen's layout has places for them. 1024 x
    490; the frame's background shows through. Message thread only.
*/
class VnPreferencesPanel : public juce::Component, public juce::Timer, public juce::Button::Listener
{
public:
    static constexpr int width = 1024, height = 490;
    static constexpr int pollMilliseconds = 3000;

    VnPreferencesPanel (VornParameterManager& manager, VornSource& engine);
    ~VnPreferencesPanel() override;

    VornMIDIControlTab& getMidiInputs() const noexcept { return *midiInputs; }
    VornTextButton& getUpdateButton() const noexcept { return *updateButton; }
    VornTextButton& getBluetoothButton() const noexcept { return *bluetoothButton; }
    VornSavePreset& getSavePreset() const noexcept { return *savePreset; }

    /** The 22 children of the layout, back to front. */
    int getNumLaidOutChildren() const noexcept { return children.size(); }
    juce::Component& getLaidOutChild (int index) const { return children[index]; }

    /** Looks for MIDI inputs plugged in or removed. */
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;

private:
    VornSource& engine;
    VornParameterManager& manager;
    ScreenChildren children { *this };
    VornMIDIControlTab* midiInputs = nullptr;
    VornTextButton *updateButton = nullptr, *bluetoothButton = nullptr;
    std::unique_ptr<VornSavePreset> savePreset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VnPreferencesPanel)
};
