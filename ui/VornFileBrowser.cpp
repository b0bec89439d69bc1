#include "ui/VornFileBrowser.h"

#include "base/MessageTable.h"
#include "params/Translation.h"
#include "platform/AppFolders.h"
#include "platform/SystemText.h"

/** The rows of the listing, drawn and answered as the framework's file list does. */
class VornFileBrowser::FileList final : private juce::ListBoxModel, public juce::ListBox
{
public:
    explicit FileList (VornFileBrowser& owner)
        : juce::ListBox ("Files", nullptr)
        , browser (owner)
    {
        setTitle ("Files");
        setOutlineThickness (1);
        setModel (this);
    }

    int getNumRows() override { return browser.listing.getNumEntries(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        auto& listing = browser.listing;
        if (row < 0 || row >= listing.getNumEntries())
            return;
        const auto& entry = listing.getEntry (row);
        getLookAndFeel().drawFileBrowserRow (g, width, height, listing.getFile (row), entry.filename, nullptr,
                                             sizeText (entry.fileSize), timeText (entry.modificationTime),
                                             entry.isDirectory, selected, row, *browser.getDisplayComponent());
    }

    juce::String getNameForRow (int row) override { return browser.listing.getFile (row).getFileName(); }

    void selectedRowsChanged (int row) override
    {
        const auto file = browser.listing.getFile (row);
        if (file != juce::File() && !browser.listing.getEntry (row).isDirectory && file.existsAsFile())
            browser.setFileName (file.getFileName());
    }

    void listBoxItemClicked (int row, const juce::MouseEvent& e) override
    {
        if (const auto file = fileToTell (row); file != juce::File())
            browser.fileClicked (file, e);
    }

    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override { open (row); }
    void returnKeyPressed (int row) override { open (row); }

private:
    juce::File fileToTell (int row) const
    {
        return browser.listing.getFolder().exists() ? browser.listing.getFile (row) : juce::File();
    }

    /** A folder opens in the browser, a file goes to the listeners. */
    void open (int row)
    {
        if (const auto file = fileToTell (row); file != juce::File())
            browser.fileDoubleClicked (file);
    }

    VornFileBrowser& browser;
};

//==============================================================================
namespace vorn_file_browser_detail
{
FrameworkListingStopped::FrameworkListingStopped (juce::FileBrowserComponent& browserToHold)
    : browser (browserToHold)
{
    stop();
}

FrameworkListingStopped::~FrameworkListingStopped()
{
    stop();
}

void FrameworkListingStopped::stop()
{
    // Waits for the listing thread to leave the list.
    browser.getDisplayComponent()->directoryContentsList.clear();
}
} // namespace vorn_file_browser_detail

//==============================================================================
VornFileBrowser::VornFileBrowser (int flags, const juce::File& initialFileOrDirectory,
                                  const juce::FileFilter* fileFilter, juce::FilePreviewComponent* previewComponent)
    : juce::FileBrowserComponent (flags, startingPoint (initialFileOrDirectory), &rejectFiles, previewComponent)
    , FrameworkListingStopped (static_cast<juce::FileBrowserComponent&> (*this))
    , listing (fileFilter, (flags & canSelectFiles) != 0)
    , fileList (std::make_unique<FileList> (*this))
{
    // One list view with one selection: the only kind the dialog shows.
    jassert ((flags & (useTreeView | canSelectMultipleItems)) == 0);

    auto* display = getDisplayComponent();
    display->directoryContentsList.refresh(); // the browser is whole: the framework may list again
    frameworkList = dynamic_cast<juce::Component*> (display);
    frameworkList->setVisible (false);
    display->directoryContentsList.addChangeListener (this);

    setFilenameBoxLabel (Translation::translate ("_file_caption"));
    resetRecentPaths(); // the framework's constructor filled the folder box with its own names

    addListener (&rootChanges);
    showPathReadably();

    addAndMakeVisible (*fileList);
    listing.onChange = [this] { listed(); };
    listing.list (getRoot(), display->directoryContentsList.ignoresHiddenFiles());
    resized();
}

VornFileBrowser::~VornFileBrowser()
{
    getDisplayComponent()->directoryContentsList.removeChangeListener (this);
    removeListener (&rootChanges);
    listing.onChange = nullptr;
}

juce::String VornFileBrowser::sizeText (juce::int64 bytes)
{
    // The framework's steps and figures, in the interface's units and as its language writes numbers.
    constexpr double kilobyte = 1024.0;
    const auto size = static_cast<double> (bytes);
    const auto language = MessageTable::interfaceLanguage();
    auto in = [size, language] (double unit, const char* label)
    { return MessageTable::decimalNumber (size / unit, 1, language) + " " + Translation::translate (label); };
    if (bytes < 1024)
        return MessageTable::wholeNumber (bytes, language) + " "
            + Translation::translate (MessageTable::takesSingular (bytes, language) ? "_byte" : "_bytes");
    if (size < kilobyte * kilobyte)
        return in (kilobyte, "_kb");
    if (size < kilobyte * kilobyte * kilobyte)
        return in (kilobyte * kilobyte, "_mb");
    return in (kilobyte * kilobyte * kilobyte, "_gb");
}

juce::String VornFileBrowser::timeText (juce::Time time)
{
    // Figures only: month names would come in the system's language, not the interface's.
    return time.formatted ("%d/%m/%Y %H:%M");
}

juce::File VornFileBrowser::startingPoint (const juce::File& requested)
{
    if (AppFolders::isUsableFolder (requested))
        return requested;
    if (AppFolders::isTextPath (requested) && requested.existsAsFile()
        && AppFolders::isUsableFolder (requested.getParentDirectory()))
        return requested;
    if (const auto documents = AppFolders::getDocumentsFolder(); AppFolders::isUsableFolder (documents))
        return documents;
    return juce::File ("/");
}

void VornFileBrowser::getRoots (juce::StringArray& rootNames, juce::StringArray& rootPaths)
{
    // The framework's places on this system, found through the checked door:
    // the framework names them from the system's bytes as they stand, and a
    // home folder that is not text would be another, empty one.
    rootNames.add ("/");
    rootPaths.add ("/");
    const std::pair<std::optional<juce::File>, const char*> places[]
        = { { AppFolders::getHomeFolder(), "_home_folder" },
            { AppFolders::getUserFolder (AppFolders::UserFolder::desktop), "_desktop" } };
    for (auto& [place, label] : places)
        if (place.has_value())
        {
            rootNames.add (Translation::translate (label));
            rootPaths.add (place->getFullPathName());
        }
}

juce::ListBox& VornFileBrowser::getListBox() noexcept
{
    return *fileList;
}

void VornFileBrowser::resized()
{
    juce::FileBrowserComponent::resized();
    if (frameworkList != nullptr && fileList != nullptr)
        fileList->setBounds (frameworkList->getBounds());
}

void VornFileBrowser::showPathReadably()
{
    // The framework puts the path's text in the box as it sets the folder;
    // choosing a recent folder of the box whose path was changed so goes to
    // its nearest folder that exists, as a path that is not text does anyway.
    for (auto* child : getChildren())
    {
        auto* box = dynamic_cast<juce::ComboBox*> (child);
        if (box == nullptr || box->getName() != "path")
            continue;
        for (int i = 0; i < box->getNumItems(); ++i)
            if (const auto text = box->getItemText (i), shown = SystemText::shown (text); shown != text)
                box->changeItemText (box->getItemId (i), shown);
        if (const auto text = box->getText(), shown = SystemText::shown (text); shown != text)
            box->setText (shown, juce::dontSendNotification);
    }
}

void VornFileBrowser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The framework's list says when its folder changed and when a scan of it
    // ended (setRoot, refresh, the hidden-files key, the return to the
    // foreground): list the folder as it is now. A scan of the folder already
    // listed is waited for, as it may have been asked after a change in it.
    const auto& scanned = getDisplayComponent()->directoryContentsList;
    if (scanned.isStillLoading() && scanned.getDirectory() == listing.getFolder())
        return;
    listing.list (scanned.getDirectory(), scanned.ignoresHiddenFiles());
}

void VornFileBrowser::listed()
{
    fileList->updateContent();
    const int row = listing.indexOf (getSelectedFile (0));
    if (row >= 0)
        fileList->selectRow (row);
    else
        fileList->deselectAllRows();
    fileList->repaint();
}
