/*
 * Runs the preset overlay. show records the mode, clears both lists and, in load mode, ticks the
 * current folder and preset. OK, or a double-click on a preset, reads the selected id from
 * PRESET_CHOOSER_LIST and passes it to the engine in the way the mode asks. Either button hides
 * the overlay and clears the lists again. The mode stays as the last show set it.
 */
#include "screens/PresetChooserPanel.h"

#include "engine/PresetLibrary.h"
#include "engine/VornSource.h"
#include "params/VornEnumParameter.h"
#include "params/VornParameterManager.h"

PresetChooserPanel::PresetChooserPanel (VornParameterManager& m, VornSource& source)
    : manager (m)
    , engine (source)
{
    setName ("PresetChooserPanel");
    for (auto* button : { &okButton, &cancelButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
        button->setParameter ({}, manager);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffa100));
    }
    folderTab.setName ("folderListTab");
    addAndMakeVisible (folderTab);
    presetTab.setName ("new component");
    addAndMakeVisible (presetTab);
    setSize (width, height);
    // Hidden from the start; a caller shows it.
    setVisible (false);
}

PresetChooserPanel::~PresetChooserPanel() = default;

void PresetChooserPanel::resetLists()
{
    folderTab.getListBox().deselectAllRows();
    presetTab.getListBox().deselectAllRows();
    // Refills the preset list through the engine's library, so that a folder clicked earlier no
    // longer narrows it.
    engine.getPresetLibrary().fillPresetChooser (false);
}

void PresetChooserPanel::show (int newMode)
{
    mode = newMode;
    resetLists();
    if (mode == loadPreset)
    {
        const int currentId = engine.getPresetLibrary().getCurrentId();
        // Folder ids are preset ids rounded down to a thousand: for current preset 2345 the folder
        // tick goes to 2000.
        folderTab.setMarkedId (currentId / 1000 * 1000);
        presetTab.setMarkedId (currentId);
    }
}

void PresetChooserPanel::applyChoice()
{
    auto* presets = dynamic_cast<VornEnumParameter*> (manager.getParameter ("PRESET_CHOOSER_LIST"));
    // -1 when the list is missing. Both that and an id of 0 or less (no row chosen) make OK do
    // nothing.
    const int id = presets != nullptr ? presets->getSelectedId() : -1;
    if (id <= 0)
        return;

    if (mode == loadPreset)
    {
        // Asking for the preset that is already loaded is skipped.
        if (id != engine.getPresetLibrary().getCurrentId())
            engine.requestPreset (id);
    }
    else if (mode == copyVoices)
    {
        // A mode other than 0, 1 or 2 falls through every branch and does nothing.
        engine.applyPresetVoices (id);
    }
    else if (mode == copyEffects)
    {
        engine.applyPresetEffects (id);
    }
}

void PresetChooserPanel::buttonClicked (juce::Button* button)
{
    if (button != &okButton && button != &cancelButton)
        return;
    if (button == &okButton)
        applyChoice();
    // Cancel also hides the overlay and clears the lists, so the next opening starts clean
    // whichever button closed it.
    setVisible (false);
    resetLists();
}

void PresetChooserPanel::rowDoubleClicked (VornParameterTab& tab)
{
    // A double-click on the folder tab has already narrowed the list through its click, and does
    // nothing more.
    if (&tab == &presetTab)
        buttonClicked (&okButton);
}

void PresetChooserPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x90242424));
    g.setColour (juce::Colour (0xff242424));
    g.fillRoundedRectangle (64.0f, 0.0f, 824.0f, 600.0f, 10.0f);
}

void PresetChooserPanel::resized()
{
    okButton.setBounds (736, 556, 128, 40);
    cancelButton.setBounds (488, 556, 128, 40);
    folderTab.setBounds (88, 8, 368, 544);
    presetTab.setBounds (488, 8, 376, 544);
}
