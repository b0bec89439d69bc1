/*
 * Builds the first-run welcome page and makes its continue button the end of setup. Language,
 * notation and the touch-screen button write their parameters directly. The two device pictures
 * only move deviceChoice through choose, which keeps their toggle states exclusive. On continue,
 * buttonClicked clears NEED_INIT, hides the page, asks the frame for the chanter page when the
 * chanter was chosen, and sets both device flags from the choice.
 */
#include "screens/InitPanel.h"

#include "params/VornBoolParameter.h"
#include "params/VornParameterManager.h"
#include "screens/VnMainFrame.h"
#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornTextButton.h"

namespace
{
/** A device picture: the same picture in all three states, tinted while the
    mouse is over it and while it is the choice (toggled on). */
std::unique_ptr<juce::ImageButton> devicePicture (const char* name, const char* picture, juce::uint32 over,
                                                  juce::Button::Listener* listener)
{
    // One image serves the normal, over and down states, scaled within the button with its
    // proportions kept. The over state tints it with the over colour, and the down state, also
    // used while toggled on, tints it with a fixed colour.
    auto button = std::make_unique<juce::ImageButton> (name);
    button->setButtonText ("new button");
    const auto image = VornLookAndFeel::getEmbeddedImage (picture);
    button->setImages (false, true, true, image, 1.0f, {}, image, 1.0f, juce::Colour (over), image, 1.0f,
                       juce::Colour (0xa04f7d81));
    button->addListener (listener);
    return button;
}

void setGlobalFlag (const char* key, bool value)
{
    // Does nothing when the key is missing or is not a boolean parameter.
    if (auto* flag = dynamic_cast<VornBoolParameter*> (VornParameterManager::getGlobalParameter (key)))
        flag->setValue (value, false);
}
} // namespace

InitPanel::InitPanel (VornParameterManager& m, VornSource& source, VnMainFrame& mainFrame)
    : FirstRunPage (Logo::shown, width, height)
    , frame (mainFrame)
    , engine (source)
{
    using namespace ScreenWidgets;
    const LabelStyle big { 0, false, 30.0f, juce::Justification::centredLeft };
    const LabelStyle bigCentred { 0, false, 30.0f, juce::Justification::centred };

    children.add (group ("new group", "group"), { 624, 136, 352, 88 });
    children.add (group ("new group", "group"), { 256, 480, 544, 120 });
    children.add (group ("new group", "group"), { 256, 232, 720, 240 });
    children.add (group ("new group", "group"), { 256, 136, 360, 88 });
    continueButton = &children.add (FirstRunPage::continueButton (m, "deletePresetButton"), { 824, 544, 136, 48 });
    children.add (comboBox (m, "new vorn combo box", "LANGUAGE"), { 424, 161, 168, 40 });
    children.add (comboBox (m, "new vorn combo box", "NOTATION"), { 280, 544, 191, 32 });
    children.add (label (m, "vornLabel_Title", "_language", "LANGUAGE", big), { 280, 160, 144, 40 });
    children.add (label (m, "vornLabel2_Title", "_notation", "NOTATION", big), { 280, 496, 504, 32 });
    children.add (label (m, "vornLabel6_Title", "_a_few_steps_to_configure_cornavox", {}, big), { 264, 88, 704, 32 });
    children.add (label (m, "vornLabel7_Title", "_example", {}, big), { 504, 544, 128, 32 });
    children.add (label (m, "vornLabel8_Title", "_midi_bb3_equiv", "MIDI_BB3_EQUIV",
                         { 0, true, 30.0f, juce::Justification::centredLeft }),
                  { 624, 544, 104, 32 });
    children.add (label (m, "vornLabel10_Title", "_select_your_main_midi_devices_types", {}, big),
                  { 280, 248, 616, 32 });
    children.add (pageTitle (m, "vornLabel5_Title", "Welcome/Bienvenue/Bienvenid@!"), { 8, 8, 1008, 80 });
    chanterButton = &children.add (
        devicePicture ("chanterDeviceButton", "CHANTER_DEVICE_489X529_png", 0x82808080, this), { 376, 328, 150, 128 });
    keyboardButton
        = &children.add (devicePicture ("keyboardDeviceButton", "KEYBOARD_DEVICE_414X145_png", 0x7e808080, this),
                         { 672, 344, 230, 112 });
    children.add (label (m, "vornLabel3_Title", "_midi_chanter", {}, bigCentred), { 328, 296, 248, 32 });
    children.add (label (m, "vornLabel4_Title", "_midi_keyboard", {}, bigCentred), { 664, 296, 248, 32 });
    auto touchScreen = std::make_unique<VornTextButton> ("backgroundPlayButton", "_touch_screen");
    touchScreen->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff008000));
    touchScreen->addListener (this);
    touchScreen->setParameter ("TOUCH_SCREEN", m);
    children.add (std::move (touchScreen), { 640, 157, 280, 48 });
    auto& lamp = children.add (imageButton (m, "backgroundPlayLed", "TOUCH_SCREEN", ScreenWidgets::lamp(), this),
                               { 928, 165, 32, 32 });
    lamp.setButtonText ("new button");

    needInit = dynamic_cast<VornBoolParameter*> (VornParameterManager::getGlobalParameter ("NEED_INIT"));
    // Matches deviceChoice's starting value, midiChanter, so the chanter picture starts tinted.
    chanterButton->setToggleState (true, juce::dontSendNotification);
    resized();
}

InitPanel::~InitPanel() = default;

void InitPanel::choose (int device)
{
    deviceChoice = device;
    // For 1 or 2, exactly one picture stays toggled, and the tint follows the recorded choice
    // rather than the raw click.
    chanterButton->setToggleState (device == midiChanter, juce::dontSendNotification);
    keyboardButton->setToggleState (device == midiKeyboard, juce::dontSendNotification);
}

void InitPanel::buttonClicked (juce::Button* button)
{
    // Device clicks only record the choice; nothing is written to a parameter until continue.
    if (button == chanterButton)
        return choose (midiChanter);
    if (button == keyboardButton)
        return choose (midiKeyboard);
    if (button != continueButton)
        return; // the touch-screen button and lamp work through their parameter

    // NEED_INIT goes false first, so the setup page is not shown at the next start, even when no
    // chanter page follows.
    if (needInit != nullptr)
        needInit->setValue (false, false);
    setVisible (false);
    // Only the chanter choice brings up the chanter page; with the keyboard chosen, the page
    // simply hides.
    if (deviceChoice == midiChanter)
        frame.showInitChanterPanel();
    // The two flags are always opposite: choosing the keyboard (2) sets MIDI_CHANTER_ON false and
    // MIDI_KEYBOARD_ON true.
    setGlobalFlag ("MIDI_CHANTER_ON", deviceChoice == midiChanter);
    setGlobalFlag ("MIDI_KEYBOARD_ON", deviceChoice == midiKeyboard);
}
