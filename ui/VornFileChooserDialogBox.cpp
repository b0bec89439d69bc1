/*
 * Puts a caller-owned juce::FileBrowserComponent in a modal panel with a header and OK, Cancel and
 * New folder buttons, and listens to both the buttons and the browser. Each selection change
 * recomputes whether OK is enabled (canChoose) and whether New folder shows. OK checks again, adds
 * the expected extension (fileToChoose), may ask before overwriting, stores chosenFile, sets
 * accepted and ends the modal loop, whose result runModal turns into a bool. New folder opens an
 * asynchronous alert whose static callback reaches the box through pointers that it checks for
 * null.
 */
#include "ui/VornFileChooserDialogBox.h"

#include "OwnMessageBuilders.h"

#include "params/Translation.h"
#include "platform/Alerts.h"
#include "platform/AppFolders.h"
#include "ui/ClosedWindowRepaint.h"

namespace
{
juce::String translate (const char* label)
{
    return Translation::translate (label);
}

// The button strip under the browser; after reduced (16, 10) it keeps 58 - 20 = 38 pixels, exactly
// one buttonHeight.
constexpr int buttonRowHeight = 58;
constexpr int buttonHeight = 38;
} // namespace

//==============================================================================
VornFileChooserDialogBox::ContentComponent::ContentComponent (const juce::String& title, const juce::String& text,
                                                              juce::FileBrowserComponent& fileBrowser)
    : juce::Component (title)
    , browser (fileBrowser)
    , okButton (fileBrowser.getActionVerb(), "_ok")
    , cancelButton ("_cancel", "_cancel")
    , newFolderButton ("_new_folder", "_new_folder")
    , instructions (text)
{
    // The content itself takes no clicks, but its children (browser and buttons) still do.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (browser);
    for (auto* button : { &okButton, &cancelButton, &newFolderButton })
    {
        button->setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        // New folder starts hidden; selectionChanged shows it only in save mode on a usable
        // folder.
        if (button == &newFolderButton)
            addChildComponent (*button);
        else
            addAndMakeVisible (*button);
    }
}

VornFileChooserDialogBox::ContentComponent::~ContentComponent()
{
    removeChildComponent (&browser); // the caller's
}

void VornFileChooserDialogBox::ContentComponent::resized()
{
    auto area = getLocalBounds();
    // Rebuilt on each resize at the width less 12, which matches paint's reduced (6) on both
    // sides.
    headerLayout.createLayout (getLookAndFeel().createFileChooserHeaderText (getName(), instructions),
                               static_cast<float> (getWidth() - 12));
    area.removeFromTop (juce::roundToInt (headerLayout.getHeight()) + 10);

    browser.setBounds (area.removeFromTop (area.getHeight() - buttonRowHeight));

    auto row = area.reduced (16, 10).removeFromTop (buttonHeight);
    for (auto* button : { &okButton, &cancelButton, &newFolderButton })
        button->changeWidthToFitText (buttonHeight);
    // The slot is 16 wider than the fitted width, so setBounds widens OK by 16; 16 more pixels
    // then separate it from Cancel, and New folder sits at the left edge.
    okButton.setBounds (row.removeFromRight (okButton.getWidth() + 16));
    row.removeFromRight (16);
    cancelButton.setBounds (row.removeFromRight (cancelButton.getWidth()));
    newFolderButton.setBounds (row.removeFromLeft (newFolderButton.getWidth()));
}

void VornFileChooserDialogBox::ContentComponent::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::FileChooserDialogBox::titleTextColourId));
    headerLayout.draw (g, getLocalBounds().reduced (6).toFloat().removeFromTop (headerLayout.getHeight()));
}

//==============================================================================
VornFileChooserDialogBox::VornFileChooserDialogBox (const juce::String& title, const juce::String& instructions,
                                                    juce::FileBrowserComponent& browser, bool warn,
                                                    const juce::String& extension)
    : juce::Component (title)
    , content (std::make_unique<ContentComponent> (title, instructions, browser))
    , warnAboutOverwriting (warn)
    , expectedExtension (extension.isEmpty() || extension.startsWithChar ('.') ? extension : "." + extension)
{
    addAndMakeVisible (*content);
    for (auto* button : { &content->okButton, &content->cancelButton, &content->newFolderButton })
        button->addListener (this);
    browser.addListener (this);
    setWantsKeyboardFocus (true);
    // Sets the initial OK and New folder states from the browser as it stands.
    selectionChanged();
    // runModal reads accepted; only okButtonPressed sets it true.
    accepted = false;
}

VornFileChooserDialogBox::~VornFileChooserDialogBox()
{
    // The browser is the caller's, so it stops calling this box before the content holding the
    // reference goes.
    content->browser.removeListener (this);
    content.reset();
}

bool VornFileChooserDialogBox::runModal()
{
    const int result = runModalLoop();
    removeAllChildren();
    setVisible (false);
    // True when the loop ended with a non-zero result or OK accepted a file.
    return result != 0 || accepted;
}

juce::File VornFileChooserDialogBox::fileToChoose() const
{
    auto file = content->browser.getSelectedFile (0);
    // Example: with ".txt" expected (a bare "txt" was given its dot at construction),
    // "/docs/notes" becomes "/docs/notes.txt"; "notes.txt", a directory or an empty name is
    // returned as is.
    if (expectedExtension.isEmpty() || file.getFileName().isEmpty() || file.isDirectory()
        || file.hasFileExtension (expectedExtension))
        return file;
    return juce::File (file.getFullPathName() + expectedExtension);
}

bool VornFileChooserDialogBox::canChoose() const
{
    // The framework takes a name in a folder that does not exist, and that
    // folder itself when the name box is empty, as a file to save: the file
    // would not be written, or be written in the folder above under a name
    // nobody chose.
    const auto& browser = content->browser;
    // A selected file equal to the root means the name box is empty.
    if (const auto named = browser.getSelectedFile (0); named == browser.getRoot() || named.isDirectory())
        return false;
    const auto file = fileToChoose();
    if (file.isDirectory() || !AppFolders::isTextPath (file) || !AppFolders::isUsableFolder (file.getParentDirectory()))
        return false;
    // Open mode needs the file to exist; save mode also takes a new name.
    return browser.isSaveMode() || file.existsAsFile();
}

void VornFileChooserDialogBox::buttonClicked (juce::Button* button)
{
    if (button == &content->okButton)
        okButtonPressed();
    else if (button == &content->cancelButton)
        finish (0);
    else if (button == &content->newFolderButton)
        createNewFolder();
}

void VornFileChooserDialogBox::selectionChanged()
{
    auto& browser = content->browser;
    content->okButton.setEnabled (canChoose());
    content->newFolderButton.setVisible (browser.isSaveMode() && AppFolders::isUsableFolder (browser.getRoot()));
}

void VornFileChooserDialogBox::fileDoubleClicked (const juce::File&)
{
    selectionChanged();
    okButtonPressed();
}

bool VornFileChooserDialogBox::keyPressed (const juce::KeyPress& key)
{
    // Return is consumed even while OK is disabled, so the key goes no further.
    if (key == juce::KeyPress::returnKey)
    {
        if (content->okButton.isEnabled())
            content->okButton.triggerClick();
        return true;
    }
    if (key == juce::KeyPress::escapeKey)
    {
        content->cancelButton.triggerClick();
        return true;
    }
    return false;
}

void VornFileChooserDialogBox::okButtonPressed()
{
    // The folder may have gone since the name was typed.
    selectionChanged();
    if (!content->okButton.isEnabled())
        return;

    const auto file = fileToChoose();
    // Asked as every question is, so that a path too long for the alert is
    // shortened in its middle and the file's name and the question still show.
    if (warnAboutOverwriting && content->browser.isSaveMode() && file.getFullPathName().isNotEmpty() && file.exists()
        && !Alerts::askOkCancel (Message::interfaceText ("_file_already_exists"),
                                 Messages::fileAlreadyExistsQuestion (file.getFullPathName()),
                                 Message::interfaceText ("_Overwrite")))
        return;
    // Stored before finish, so runModal's caller finds the file and the flag set once the loop
    // ends.
    chosenFile = file;
    accepted = true;
    finish (1);
}

void VornFileChooserDialogBox::finish (int result)
{
    // Ends the loop before hiding: a box on no window is never showing, so
    // hiding alone would not end it.
    exitModalState (result);
    setVisible (false);
}

void VornFileChooserDialogBox::createNewFolder()
{
    if (!AppFolders::isUsableFolder (content->browser.getRoot()))
        return;

    // Owned by the modal manager: the final true of enterModalState deletes the alert when it is
    // dismissed.
    auto* alert = new juce::AlertWindow (translate ("_new_folder"), translate ("_please_enter_the_name_for_the_folder"),
                                         juce::MessageBoxIconType::NoIcon, this);
    alert->addTextEditor ("Folder Name", {}, {}, false);
    alert->addButton (translate ("_create_folder"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton (translate ("_cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    ClosedWindowRepaint::watch (*alert); // made here, not by the look-and-feel, which watches those it makes
    alert->enterModalState (true,
                            juce::ModalCallbackFunction::forComponent (
                                newFolderAnswered, this, juce::Component::SafePointer<juce::AlertWindow> (alert)),
                            true);
}

void VornFileChooserDialogBox::newFolderAnswered (int result, VornFileChooserDialogBox* box,
                                                  juce::Component::SafePointer<juce::AlertWindow> alert)
{
    // Result 0 is the Cancel button or Escape; a null box or alert means either was destroyed
    // before the answer came.
    if (result == 0 || box == nullptr || alert == nullptr)
        return;
    alert->setVisible (false);
    box->createNewFolderConfirmed (alert->getTextEditorContents ("Folder Name"));
}

void VornFileChooserDialogBox::createNewFolderConfirmed (const juce::String& name)
{
    // An empty result, from an empty name or one with only illegal characters, creates nothing and
    // does not refresh.
    const auto legalName = juce::File::createLegalFileName (name);
    if (legalName.isEmpty())
        return;

    // Only a new folder inside the browser's folder: "." or ".." would name another.
    auto& browser = content->browser;
    const auto folder = browser.getRoot().getChildFile (legalName);
    // Example: ".." resolves to the folder above, so its parent is not the root and the warning
    // shows instead.
    if (folder.getParentDirectory() != browser.getRoot() || !folder.createDirectory())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, translate ("_new_folder"),
                                                translate ("_couldn_t_create_the_folder"));
    // Refreshed whether or not creation worked, so the listing matches the disk.
    browser.refresh();
}

void VornFileChooserDialogBox::paint (juce::Graphics& g)
{
    // The whole box is filled first, then the panel's rectangle under the content in a second
    // colour.
    g.fillAll (juce::Colour (0x90242424));
    g.setColour (juce::Colour (0xff242424));
    g.fillRect (content->getBounds());
}

void VornFileChooserDialogBox::resized()
{
    // The content keeps the fixed panel size, centred in whatever size the box has.
    content->setBounds (getLocalBounds().withSizeKeepingCentre (panelWidth, panelHeight));
}
