#pragma once

#include "ui/VornTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The one open and save dialog. Not a window: the calling screen lays the box
    over its whole area (a translucent veil with a 600 x 430 panel in the
    middle) and runs it modally. Screens normally go through FileChoice, which
    does all of that in one call.

    The panel holds the header (title and instructions, laid out by the
    look-and-feel), the caller's juce::FileBrowserComponent (a VornFileBrowser,
    which lists a folder of thousands of files at once, where the framework's
    own list takes seconds) and three buttons: OK, cancel and, in save mode
    while the browser's folder exists, new folder.
    Return presses OK (while it is enabled), Escape cancels; a double-click on
    a file accepts it at once. OK takes only a file in a folder that stands
    (canChoose), whatever folder the browser shows: with the name box empty,
    or in a folder removed meanwhile, it stays disabled.

    The chosen file is the browser's first selected file with the caller's
    expected extension appended when its name lacks it (ignoring case), so a
    save asks about the very file that will be written: with the overwrite
    warning on, a file that exists is accepted only after "Overwrite" in an
    OK/cancel question (Alerts::askOkCancel, which waits for the answer);
    cancelling the question keeps the dialog open. Callers read getChosenFile
    once runModal returned true.

    The browser belongs to the caller and must outlive the box. Message
    thread only; runModal needs JUCE's modal loops.
*/
class VornFileChooserDialogBox : public juce::Component, public juce::Button::Listener, public juce::FileBrowserListener
{
public:
    /** The panel: header, browser and buttons. */
    class ContentComponent : public juce::Component
    {
    public:
        ContentComponent (const juce::String& title, const juce::String& instructions,
                          juce::FileBrowserComponent& browser);
        ~ContentComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::FileBrowserComponent& browser;
        VornTextButton okButton, cancelButton, newFolderButton;

    private:
        juce::String instructions;
        juce::TextLayout headerLayout;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentComponent)
    };

    static constexpr int panelWidth = 600, panelHeight = 430;

    /** title and instructions are already translated; the box's name is the
        title. warnAboutOverwriting asks before an existing file is accepted in
        save mode. expectedExtension (".PST" or "PST"; empty for none) is
        appended to a chosen name that lacks it. */
    VornFileChooserDialogBox (const juce::String& title, const juce::String& instructions,
                              juce::FileBrowserComponent& browser, bool warnAboutOverwriting,
                              const juce::String& expectedExtension = {});
    ~VornFileChooserDialogBox() override;

    /** Runs the modal loop; afterwards the box is hidden and empty. True when a
        file was accepted. */
    bool runModal();

    /** The accepted file, with the expected extension; juce::File() before. */
    const juce::File& getChosenFile() const noexcept { return chosenFile; }

    /** The browser's first selected file with the expected extension, as OK would take it. */
    juce::File fileToChoose() const;

    /** True when OK may take fileToChoose(): a file (never a folder, nor the
        browser's folder itself, as with the name box empty) whose folder
        stands and is named in text; in open mode, one that exists. */
    bool canChoose() const;

    ContentComponent& getContent() noexcept { return *content; }

    void buttonClicked (juce::Button* button) override;
    /** OK enabled while canChoose(); new folder shown in save mode while the
        browser's folder is a usable one. */
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override { }
    void fileDoubleClicked (const juce::File& file) override;
    /** Another folder: OK as canChoose() says there. */
    void browserRootChanged (const juce::File&) override { selectionChanged(); }

    /** Return: OK when enabled; Escape: cancel. */
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Makes the folder of the legal form of name in the browser's folder and
        lists it; a name with nothing legal in it does nothing; a failure is
        shown in a warning and the dialog stays. */
    void createNewFolderConfirmed (const juce::String& name);

private:
    void okButtonPressed();
    void createNewFolder();
    void finish (int result);
    static void newFolderAnswered (int result, VornFileChooserDialogBox* box,
                                   juce::Component::SafePointer<juce::AlertWindow> alert);

    std::unique_ptr<ContentComponent> content;
    const bool warnAboutOverwriting;
    const juce::String expectedExtension;
    juce::File chosenFile;
    bool accepted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornFileChooserDialogBox)
};
