/*
 * Lays out the hardware screen from bound widgets through children, which places each at its
 * rectangle in resized, and polls the MIDI input list on a timer started in the constructor and
 * stopped in the destructor; the update button makes the same list refresh at once.
 */
#include "screens/VnPreferencesPanel.h"

#include "screens/SettingsWidgets.h"
#include "screens/VornSavePreset.h"
#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornLabel.h"
#include "ui/VornMIDIControlTab.h"
#include "ui/VornTextButton.h"

namespace
{
const juce::Colour buttonOn (0xffffa100);
} // namespace

VnPreferencesPanel::VnPreferencesPanel (VornParameterManager& parameters, VornSource& source)
    : engine (source)
    , manager (parameters)
{
    using namespace SettingsWidgets;
    using ScreenWidgets::comboBox;
    using ScreenWidgets::label;
    auto& m = manager;

    // Three groups frame the MIDI input, MIDI output and audio settings; children.add returns the
    // widget, which is how the pointers below are kept.
    children.add (group(), { 8, 8, 448, 280 });
    midiInputs = &children.add (std::make_unique<VornMIDIControlTab>(), { 24, 72, 416, 154 });
    // Only the update and bluetooth buttons get this panel as listener, and buttonClicked acts on
    // the update button alone.
    updateButton = &children.add (button (m, "updateButton", "_update", {}, buttonOn, this), { 302, 236, 116, 38 });
    children.add (group(), { 8, 296, 448, 120 });
    children.add (comboBox (m, "new vorn combo box", "MIDI_OUTPUT_LIST"), { 24, 360, 416, 32 });
    bluetoothButton
        = &children.add (button (m, "bluetoothButton", "BLUETOOTH", {}, buttonOn, this), { 46, 236, 116, 38 });
    children.add (group(), { 464, 6, 552, 410 });
    children.add (label (m, "outputLabel_Title", "_audio_output", {}, rowLabel()), { 480, 118, 176, 32 });
    children.add (label (m, "bufferLabel_Title", "_buffer_size", {}, rowLabel()), { 480, 198, 176, 32 });
    children.add (label (m, "rateLabel_Title", "_sample_rate", {}, rowLabel()), { 480, 238, 176, 32 });
    children.add (comboBox (m, "new vorn combo box", "AUDIO_DEVICE_LIST"), { 680, 118, 320, 32 });
    children.add (comboBox (m, "new vorn combo box", "BUFFER_SIZE_LIST"), { 680, 198, 320, 32 });
    children.add (comboBox (m, "new vorn combo box", "SAMPLE_RATE_LIST"), { 680, 238, 320, 32 });
    children.add (label (m, "outputLabel2_Title", "_audio_driver", {}, rowLabel()), { 480, 78, 176, 32 });
    children.add (comboBox (m, "new vorn combo box", "AUDIO_DRIVER_LIST"), { 680, 78, 320, 32 });
    children.add (label (m, "outputLabel3_Title", "_audio_channel", {}, rowLabel()), { 480, 158, 176, 32 });
    children.add (comboBox (m, "new vorn combo box", "AUDIO_CHANNEL_LIST"), { 680, 158, 320, 32 });
    children.add (comboBox (m, "new vorn combo box", "AUDIO_OUTPUT_TYPE"), { 680, 360, 320, 32 });
    // The only label here bound to a parameter key, AUDIO_OUTPUT_TYPE.
    children.add (label (m, "rateLabel3_Title", "_audio_output_type", "AUDIO_OUTPUT_TYPE", rowLabel()),
                  { 480, 360, 198, 32 });
    children.add (label (m, "audioSettingsTitle", "_audio_settings", {}, titleLabel (36.0f)), { 480, 24, 520, 36 });
    children.add (label (m, "midiInputTitle", "_midi_input", {}, titleLabel (36.0f)), { 24, 24, 416, 36 });
    children.add (label (m, "midiInputTitle", "_midi_output", {}, titleLabel (40.0f)), { 24, 312, 416, 36 });

    setSize (width, height);
    // From here the timer runs for the screen's whole life, shown or hidden.
    startTimer (pollMilliseconds);

    // Kept for the layout's sake: no command of this screen prepares it.
    savePreset = std::make_unique<VornSavePreset> (juce::String(), false, manager, engine);
    // Added hidden; ownership stays with savePreset.
    addChildComponent (*savePreset);
}

VnPreferencesPanel::~VnPreferencesPanel()
{
    // Stopped first, so no callback reaches midiInputs while the panel is being destroyed.
    stopTimer();
    // Detached before the unique_ptr frees it, so the dialog is not deleted while still a child of
    // this panel.
    removeChildComponent (savePreset.get());
}

void VnPreferencesPanel::timerCallback()
{
    midiInputs->checkDeviceChanges();
}

void VnPreferencesPanel::buttonClicked (juce::Button* button)
{
    if (button == updateButton)
        midiInputs->refreshDevices();
}

void VnPreferencesPanel::resized()
{
    children.layOut();
}
