#pragma once

#include "ui/VornParameterTab.h"
#include "ui/VornTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VornSource;

/** The overlay in which the user picks one stored preset: the preset folders
    on the left, the presets on the right. What OK does with the chosen preset
    depends on the mode of the opening: 0 asks the engine to load it (unless it
    is the current preset), 1 copies its voices and 2 its effects into the
    current sound.

    Both lists are the engine's (PRESET_FOLDER_CHOOSER_LIST and
    PRESET_CHOOSER_LIST) shown by list tabs that write a clicked row at once: a
    folder narrows the preset list through the engine, a preset is only
    selected until OK. Each opening and each closing leaves both lists with no
    selection and every preset offered.

    The frame makes one, hidden, at (0, 0) over everything (1024 x 612); a
    caller brings it to the front, shows it and calls show. Message thread only.
*/
class PresetChooserPanel : public juce::Component, public VornParameterTabListener, public juce::Button::Listener
{
public:
    static constexpr int width = 1024, height = 612;

    enum Mode
    {
        loadPreset = 0,
        copyVoices = 1,
        copyEffects = 2
    };

    /** Hidden, on the engine's lists in manager. */
    PresetChooserPanel (VornParameterManager& manager, VornSource& engine);
    ~PresetChooserPanel() override;

    /** Prepares the lists for an opening in mode: no selection, every preset
        offered; in mode 0 the ticks go to the current folder and preset. */
    void show (int mode);
    int getMode() const noexcept { return mode; }

    VornTextButton& getOkButton() noexcept { return okButton; }
    VornTextButton& getCancelButton() noexcept { return cancelButton; }
    VornParameterTab& getFolderTab() noexcept { return folderTab; }
    VornParameterTab& getPresetTab() noexcept { return presetTab; }

    void buttonClicked (juce::Button* button) override;
    /** A double-click on a preset acts as OK; one on a folder only narrows. */
    void rowDoubleClicked (VornParameterTab& tab) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** No selection in either list and every preset offered. */
    void resetLists();
    void applyChoice();

    VornParameterManager& manager;
    VornSource& engine;
    int mode = loadPreset;

    VornTextButton okButton { "okButton", "OK" };
    VornTextButton cancelButton { "cancelButton", "_cancel" };
    VornParameterTab folderTab { manager, "PRESET_FOLDER_CHOOSER_LIST", this };
    VornParameterTab presetTab { manager, "PRESET_CHOOSER_LIST", this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetChooserPanel)
};
