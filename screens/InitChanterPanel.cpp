/*
 * Lays out the chanter first-run page as a fixed set of parameter-bound widgets, keeping only the
 * continue button for itself. The combo box, the mode button and its lamp write their parameters
 * directly. buttonClicked only hides the page, and only when continue is pressed.
 */
#include "screens/InitChanterPanel.h"

#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornTextButton.h"

InitChanterPanel::InitChanterPanel (VornParameterManager& m)
    : FirstRunPage (Logo::shown, width, height)
{
    using namespace ScreenWidgets;
    const LabelStyle note { 0, false, 20.0f, juce::Justification::centredLeft };
    const LabelStyle big { 0, false, 30.0f, juce::Justification::centredLeft };

    children.add (group ("new group", "group"), { 256, 344, 720, 192 });
    children.add (group ("new group", "group"), { 256, 112, 720, 224 });
    children.add (comboBox (m, "new vorn combo box", "MIDI_CHANTER_TYPE_DEFAULT"), { 280, 184, 432, 40 });
    children.add (
        label (m, "new VornLabel", "_note_if_your_chanter_is_not_in_the_list_select_generic_midi_chanter", {}, note),
        { 280, 280, 680, 32 });
    children.add (label (m, "new VornLabel", "_if_active1", {}, note), { 280, 416, 680, 24 });
    children.add (label (m, "new VornLabel", "_if_active2", {}, note), { 280, 440, 680, 24 });
    // Only this button's pointer is kept, so that buttonClicked has something to compare against.
    continueButton = &children.add (FirstRunPage::continueButton (m, "deletePresetButton"), { 824, 544, 136, 48 });
    children.add (label (m, "vornLabel2_Title", "_select_your_default_midi_chanter_fingering", {}, big),
                  { 280, 128, 680, 40 });
    // The dictionaries key this label with one space, before "choose".
    children.add (label (m, "new VornLabel", "_note_you_will_be_able_to choose_another_chanter_or_fingering", {}, note),
                  { 280, 248, 680, 32 });
    // The mode button and the lamp below are bound to the same key, MIDI_CHANTER_MODE_MGT_ON. A
    // click on either changes that parameter, and both reflect it. This panel listens too but
    // ignores them.
    auto modes = std::make_unique<VornTextButton> ("modeManagement", "_midi_chanter_mode_mgt_on");
    modes->addListener (this);
    modes->setParameter ("MIDI_CHANTER_MODE_MGT_ON", m);
    children.add (std::move (modes), { 272, 360, 400, 48 });
    children.add (pageTitle (m, "vornLabel5_Title", "_midi_chanter_configuration"), { 8, 8, 1008, 80 });
    children.add (label (m, "new VornLabel", "_if_no_active", {}, note), { 280, 488, 680, 24 });
    auto& lamp
        = children.add (imageButton (m, "backgroundPlayLed", "MIDI_CHANTER_MODE_MGT_ON", ScreenWidgets::lamp(), this),
                        { 677, 368, 32, 32 });
    lamp.setButtonText ("new button");

    // Laid out once every child exists, then hidden until the setup page shows it.
    resized();
    setVisible (false);
}

InitChanterPanel::~InitChanterPanel() = default;

void InitChanterPanel::buttonClicked (juce::Button* button)
{
    // The chanter box, the button and the lamp work through their parameters.
    if (button == continueButton)
        setVisible (false);
}
