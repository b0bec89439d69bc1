/*
 * Builds and runs the save-preset dialog. The constructor lays out a folder box, a move toggle, a
 * name editor and save and cancel buttons. prepare refills the folder box from the engine's preset
 * library and sets the name, either from an import file or from the current preset plus a copy
 * suffix, then shows the dialog. The save button passes the editor's name, the chosen folder index
 * and name, the move flag and whether an import is under way to the library's savePresetAs, then
 * hides the dialog; cancel only hides it. Folder item ids are the folder index plus one, and
 * preset ids carry their folder in their thousands.
 */
#include "screens/VornSavePreset.h"

#include "engine/PresetGroup.h"
#include "engine/PresetLibrary.h"
#include "engine/VornSource.h"
#include "params/VornParameterManager.h"
#include "params/VornStringParameter.h"
#include "ui/VornLabel.h"
#include "ui/VornTextButton.h"
#include "ui/VornTextEditor.h"

namespace
{
// paint fills the whole component with veil and then fills panelBounds with panel, so the dialog
// stands on its own panel over the dimmed screen behind it.
constexpr juce::uint32 veil = 0x90242424, panel = 0xff242424;
const juce::Rectangle<int> panelBounds { 264, 0, 464, 216 };
// Appended to the current preset's name for a save as, so the proposed name differs from the
// preset it copies.
const char* const copySuffix = " CPY";

// Makes a caption the user cannot edit, in a 20-point plain font, aligned left and centred
// vertically; the text is shown exactly as passed.
std::unique_ptr<VornLabel> makeCaption (const char* textLabel)
{
    auto label = std::make_unique<VornLabel> ("new VornLabel", textLabel);
    label->setFont (juce::Font (20.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setFontStyle (0);
    return label;
}
} // namespace

VornSavePreset::VornSavePreset (const juce::String& file, bool showMoveToggle, VornParameterManager& parameters,
                                VornSource& source)
    : engine (source)
    , manager (parameters)
    , importFile (file)
{
    folderBox.setEditableText (true);
    folderBox.setJustificationType (juce::Justification::centredLeft);
    folderBox.setTextWhenNothingSelected (PresetGroup::defaultFolderName);
    folderBox.setTextWhenNoChoicesAvailable (PresetGroup::defaultFolderName);
    folderBox.addListener (this);
    addAndMakeVisible (folderBox);

    moveToggle.setName ("moveButton");
    moveToggle.setClickingTogglesState (true);
    moveToggle.addListener (this);
    addAndMakeVisible (moveToggle);

    nameCaption = makeCaption ("_preset_name");
    folderCaption = makeCaption ("_preset_folder");
    addAndMakeVisible (*nameCaption);
    addAndMakeVisible (*folderCaption);

    saveButton = std::make_unique<VornTextButton> ("savePresetButton", "_save");
    cancelButton = std::make_unique<VornTextButton> ("cancelButton2", "_cancel");
    for (auto* button : { saveButton.get(), cancelButton.get() })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    moveCaption = makeCaption ("_move_preset_to_folder");
    addAndMakeVisible (*moveCaption);

    nameEditor = std::make_unique<VornTextEditor> ("nameEditor");
    nameEditor->setMultiLine (false);
    nameEditor->setReadOnly (false);
    nameEditor->setCaretVisible (true);
    nameEditor->setPopupMenuEnabled (true);
    addAndMakeVisible (*nameEditor);

    // Visibility is set only here, while prepare only enables or disables the toggle, so a toggle
    // hidden at construction stays hidden for the instance's life.
    moveToggle.setVisible (showMoveToggle);
    moveCaption->setVisible (showMoveToggle);

    // resized places every control at a fixed position inside panelBounds, whatever the
    // component's own size.
    setSize (width, height);
    // Stays hidden until prepare succeeds.
    setVisible (false);
}

VornSavePreset::~VornSavePreset() = default;

void VornSavePreset::setImportFile (const juce::String& path)
{
    importFile = path;
}

juce::String VornSavePreset::currentPresetName() const
{
    // Gives an empty name when the parameter is missing or is not a string parameter; a save as
    // then proposes only the copy suffix.
    auto* name = dynamic_cast<VornStringParameter*> (manager.getParameter ("PRESET_NAME"));
    return name != nullptr ? name->getValue() : juce::String();
}

bool VornSavePreset::prepare()
{
    auto& library = engine.getPresetLibrary();
    // Without a current preset the sound is no preset's to store.
    if (importFile.isEmpty() && !library.maySaveCurrentSound())
        return false;

    // An editable box keeps its selection and text through clear.
    folderBox.clear (juce::dontSendNotification);
    // Id 0 selects nothing and empties the text, so the hint shows until a folder is selected
    // further down.
    folderBox.setSelectedId (0, juce::dontSendNotification);
    for (int i = 0; i < library.getNumFolders(); ++i)
    {
        // Folder i is asked for by preset id (i + 1) * 1000 and listed as item id i + 1, which
        // getChosenFolderIndex turns back into i; for i = 2 that is 3000 and item 3. A folder with
        // no name is not listed, but its separator is still added.
        auto name = library.getPresetFolderName ((i + 1) * 1000);
        if (name.isNotEmpty())
            folderBox.addItem (name, i + 1);
        folderBox.addSeparator();
    }

    if (importFile.isNotEmpty())
    {
        auto existing = library.readPresetForImport (juce::File (importFile));
        // A result of -2 ends the preparation with the dialog still hidden.
        if (existing == -2)
            return false;
        // A positive id picks its folder by its thousands, so 3042 selects item 3; any other
        // result leaves the box at its hint.
        if (existing > 0)
            folderBox.setSelectedId (existing / 1000, juce::dontSendNotification);
        // An import is never a move, so isMoveChosen stays false whatever state the toggle was
        // left in.
        moveToggle.setEnabled (false);
        nameEditor->setText (library.getImportedPresetName(), false);
    }
    else
    {
        const int currentId = library.getCurrentId();
        // A factory preset cannot be moved, so the toggle is disabled for it and isMoveChosen
        // reports false.
        moveToggle.setEnabled (!library.isFactoryPreset (currentId));
        // A current id of 2005 selects item 2; an id below 1000 gives 0 and leaves the hint
        // showing.
        folderBox.setSelectedId (currentId / 1000, juce::dontSendNotification);
        nameEditor->setText (currentPresetName() + copySuffix, false);
    }

    setVisible (true);
    return true;
}

juce::String VornSavePreset::getChosenFolderName() const
{
    // The hint names the folder a preset goes to when none is chosen, as a
    // save outside any folder does.
    const auto text = folderBox.getText();
    return text.isNotEmpty() ? text : juce::String (PresetGroup::defaultFolderName);
}

int VornSavePreset::getChosenFolderIndex() const
{
    const auto text = getChosenFolderName();
    // A selected item's id is its folder index plus one.
    if (folderBox.getSelectedId() > 0)
        return folderBox.getSelectedId() - 1;

    // The editable box gives id 0 for typed text even when it names a folder.
    for (int i = 0; i < folderBox.getNumItems(); ++i)
        if (folderBox.getItemText (i) == text)
            return folderBox.getItemId (i) - 1;
    // -1 marks a name that matches no listed folder.
    return -1;
}

bool VornSavePreset::isMoveChosen() const
{
    return moveToggle.isEnabled() && moveToggle.getToggleState();
}

void VornSavePreset::save()
{
    // The library says why an empty name stores nothing.
    engine.getPresetLibrary().savePresetAs (nameEditor->getText(), getChosenFolderIndex(), getChosenFolderName(),
                                            isMoveChosen(), false, importFile.isNotEmpty());
}

void VornSavePreset::buttonClicked (juce::Button* button)
{
    if (button == &moveToggle)
    {
        // Turning the move on proposes the current name without the copy suffix, because a move
        // renames rather than copies; turning it off leaves the text as it stands.
        if (moveToggle.getToggleState())
            nameEditor->setText (currentPresetName(), false);
    }
    else if (button == saveButton.get())
    {
        // save runs before the dialog is hidden, so any question the library asks during
        // savePresetAs appears while the dialog is still shown.
        save();
        setVisible (false);
    }
    else if (button == cancelButton.get())
    {
        setVisible (false);
    }
}

void VornSavePreset::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (veil));
    g.setColour (juce::Colour (panel));
    g.fillRect (panelBounds);
}

void VornSavePreset::resized()
{
    // The captions sit in a left column at x 280 and the box and editor start at x 440, all inside
    // panelBounds from x 264 to 728.
    folderBox.setBounds (440, 96, 264, 32);
    moveToggle.setBounds (288, 8, 32, 40);
    nameCaption->setBounds (280, 48, 136, 32);
    folderCaption->setBounds (280, 96, 136, 32);
    saveButton->setBounds (280, 152, 150, 46);
    cancelButton->setBounds (560, 152, 150, 46);
    moveCaption->setBounds (328, 8, 376, 32);
    nameEditor->setBounds (440, 48, 264, 32);
}
