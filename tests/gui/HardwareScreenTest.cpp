// The hardware screen and its poll of the MIDI inputs, on MIDI ports made up
// by the test, through the device manager as the application has it.

#include "ShellFixtures.h"
#include "SmokeHarness.h"
#include "screens/ParameterChooserPanel.h"
#include "screens/VnPreferencesPanel.h"
#include "screens/VornSavePreset.h"
#include "ui/VornComboBox.h"
#include "ui/VornMIDIControlTab.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

namespace cornavox::test
{

namespace
{
/** The engine, the device manager on the fake MIDI ports (the engine
    attached), and the inputs plugged in before it starts. */
struct MidiRig
{
    explicit MidiRig (std::initializer_list<const char*> plugged)
    {
        for (auto* name : plugged)
            midi.addInput (name);
        VornAudioDeviceManager::createInstance (testDevices ({ { "Stereo" } }, &midi));
        devices().setSource (rig.engine.get());
    }

    ~MidiRig()
    {
        devices().setSource (nullptr);
        VornAudioDeviceManager::deleteInstance();
    }

    static VornAudioDeviceManager& devices() { return *VornAudioDeviceManager::instance(); }

    void unplug (const juce::String& name)
    {
        for (int i = midi.inputs.size(); --i >= 0;)
            if (midi.inputs[i].name == name)
                midi.inputs.remove (i);
    }

    /** "name:on" or "name:off" for every input listed, and whether the engine
        hears exactly the inputs that are on. */
    juce::String states (const VornMIDIControlTab& tab) const
    {
        juce::StringArray shown;
        for (auto& name : tab.getDeviceNames())
        {
            const bool on = devices().isMidiInputEnabled (name);
            const bool heard = midi.callbacksOf (name, rig.engine.get()) == 1;
            shown.add (name + (on ? ":on" : ":off") + (on == heard ? "" : "(heard wrongly)"));
        }
        return shown.joinIntoString (" ");
    }

    GuiEngine rig;
    FakeMidiSystem midi;
};

} // namespace

TEST (HardwareScreen, PollsEveryThreeSecondsAndTheUpdateButtonRereadsTheInputs)
{
    MidiRig rig ({ "Chanter" });
    VnPreferencesPanel screen (rig.rig.parameters(), *rig.rig.engine);
    auto& inputs = screen.getMidiInputs();
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 1024, 490));
    EXPECT_EQ (inputs.getBounds(), juce::Rectangle<int> (24, 72, 416, 154));
    EXPECT_TRUE (screen.isTimerRunning());
    EXPECT_EQ (screen.getTimerInterval(), 3000);
    screen.stopTimer(); // from here the test polls, at its own times however slow the machine

    // Hidden or not, the poll picks up a plugged device and enables it.
    screen.setVisible (false);
    rig.midi.addInput ("Pads");
    screen.timerCallback();
    EXPECT_EQ (rig.states (inputs), "Chanter:on Pads:on");

    // The update button with nothing changed lists the same devices; after a
    // plug it lists and enables the new one, keeping the user's choices.
    rig.devices().setMidiInputEnabled ("Chanter", false);
    screen.getUpdateButton().triggerClick();
    deliverChanges();
    EXPECT_EQ (rig.states (inputs), "Chanter:off Pads:on");
    rig.midi.addInput ("Keyboard");
    screen.getUpdateButton().triggerClick();
    deliverChanges();
    EXPECT_EQ (rig.states (inputs), "Chanter:off Pads:on Keyboard:on");

    // BLUETOOTH does nothing; the save-preset dialog is never shown.
    rig.midi.addInput ("Drum");
    screen.getBluetoothButton().triggerClick();
    deliverChanges();
    EXPECT_EQ (rig.states (inputs), "Chanter:off Pads:on Keyboard:on");
    EXPECT_FALSE (screen.getSavePreset().isVisible());
    EXPECT_EQ (screen.getNumLaidOutChildren(), 22);

    // A device removed leaves the list at the next poll.
    rig.unplug ("Pads");
    screen.timerCallback();
    EXPECT_EQ (rig.states (inputs), "Chanter:off Keyboard:on Drum:on");
}

// In touch-screen mode, the MIDI output box of a machine without a MIDI
// output drops down its no-choices line, in the interface's language, rather
// than an empty chooser.
TEST (HardwareScreen, WithoutMidiOutputsTheOutputBoxOpensNoEmptyChooser)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess()); // a drop-down is a window
    MidiRig rig ({ "Chanter" });
    juce::Component frame;
    frame.setBounds (0, 0, 1024, 612);
    VnPreferencesPanel screen (rig.rig.parameters(), *rig.rig.engine);
    ParameterChooserPanel chooser (rig.rig.parameters());
    frame.addAndMakeVisible (screen);
    frame.addChildComponent (chooser);
    auto& touchScreen = VornParameterManager::requireGlobalParameter<VornBoolParameter> ("TOUCH_SCREEN");
    touchScreen.setValue (true, true);

    VornComboBox* outputs = nullptr;
    for (auto* child : screen.getChildren())
        if (auto* box = dynamic_cast<VornComboBox*> (child);
            box != nullptr && box->getParameter() != nullptr && box->getParameter()->getKey() == "MIDI_OUTPUT_LIST")
            outputs = box;
    ASSERT_NE (outputs, nullptr);
    ASSERT_EQ (outputs->getParameter()->getNumItems(), 0);
    GuiModel::setLanguage ("français");
    EXPECT_EQ (outputs->getTextWhenNoChoicesAvailable(), "(aucun choix)");

    ASSERT_TRUE (showAsFocusedWindow (frame));
    Finger finger (*outputs, outputs->getBounds().getCentre());
    finger.press();
    finger.lift();
    deliverChanges();
    EXPECT_FALSE (chooser.isVisible());
    EXPECT_TRUE (dropDownShows (*outputs));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    deliverChanges();
    touchScreen.setValue (false, true);
    GuiModel::setLanguage ("english");
}
} // namespace cornavox::test
