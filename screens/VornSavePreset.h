#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VornLabel;
class VornParameterManager;
class VornSource;
class VornTextButton;
class VornTextEditor;

/** The dialog in which the user names a preset and picks its folder before it
    is stored: save as (the current sound, or a rename into another folder with
    the move toggle) or the import of a one-preset file. A child component over
    its owner's screen, never a window; the engine's savePresetAs does the
    storing, with its refusals and its overwrite question.

    Three mends over a plain reading of the folder box and the toggle:
    - the move toggle counts only while it is enabled, so a toggle left on at an
      earlier save as cannot rename a factory preset the user cannot switch it
      off for;
    - a typed folder name equal to an existing folder's name chooses that
      folder (the editable box reports id 0 for any typed text), so no second
      folder of the same name is made;
    - a box left at its hint ("USER") stands for that folder, made when there
      is none, as the hint says: a save never ends without a folder.

    Message thread only; the overwrite question runs modally inside the save
    button's click.
*/
class VornSavePreset : public juce::Component, public juce::ComboBox::Listener, public juce::Button::Listener
{
public:
    static constexpr int width = 1018, height = 740;

    /** Hidden. importFile empty for save as; showMoveToggle shows the move
        toggle and its caption for the instance's whole life. */
    VornSavePreset (const juce::String& importFile, bool showMoveToggle, VornParameterManager& manager,
                    VornSource& engine);
    ~VornSavePreset() override;

    /** The file the next prepare imports; empty returns to save as. */
    void setImportFile (const juce::String& path);
    const juce::String& getImportFile() const noexcept { return importFile; }

    /** Fills the folder box and the name, then shows the dialog. False, and
        only the library's warning of why shown, when the import file does not
        hold exactly one preset, or, for a save as, when no preset is current. */
    bool prepare();

    /** The folder name the folder box stands for: its text, or, left empty,
        the folder its hint names (PresetGroup::defaultFolderName). */
    juce::String getChosenFolderName() const;

    /** The folder index the folder box stands for: the selected item's, or the
        folder whose name getChosenFolderName equals; -1 for a new folder. */
    int getChosenFolderIndex() const;

    /** The move flag handed to the engine: the toggle's state while it is enabled. */
    bool isMoveChosen() const;

    juce::ComboBox& getFolderBox() noexcept { return folderBox; }
    juce::ToggleButton& getMoveToggle() noexcept { return moveToggle; }
    VornTextEditor& getNameEditor() noexcept { return *nameEditor; }
    VornTextButton& getSaveButton() noexcept { return *saveButton; }
    VornTextButton& getCancelButton() noexcept { return *cancelButton; }

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override { }
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void save();
    juce::String currentPresetName() const;

    VornSource& engine;
    VornParameterManager& manager;
    juce::String importFile;

    juce::ComboBox folderBox { "folderComboBox" };
    juce::ToggleButton moveToggle;
    std::unique_ptr<VornLabel> nameCaption, folderCaption;
    std::unique_ptr<VornTextButton> saveButton, cancelButton;
    std::unique_ptr<VornLabel> moveCaption;
    std::unique_ptr<VornTextEditor> nameEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornSavePreset)
};
