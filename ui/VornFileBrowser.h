#pragma once

#include "ui/FolderListing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vorn_file_browser_detail
{
/** Keeps the framework's own list of the browser free of files: it sorts
    itself again after every file it adds. A base of VornFileBrowser placed
    before juce::FileBrowserComponent, so the filter exists for as long as the
    framework's listing thread may ask it. */
struct NoFilesForTheFrameworkList
{
    struct RejectFiles final : juce::FileFilter
    {
        RejectFiles()
            : juce::FileFilter ({})
        {
        }
        bool isFileSuitable (const juce::File&) const override { return false; }
        bool isDirectorySuitable (const juce::File&) const override { return true; }
    };
    RejectFiles rejectFiles;
};

/** Holds the framework's listing of the folder stopped while the browser's
    virtual table changes. juce::FileBrowserComponent's constructor starts
    that listing on a thread of its own, which asks the browser itself, as the
    list's file filter, about every entry it meets: a call through the table
    that VornFileBrowser's constructor writes once its bases are built, and
    that juce::FileBrowserComponent's destructor writes back before it stops
    the thread. A base of VornFileBrowser placed after
    juce::FileBrowserComponent: it is built before that first write and
    destroyed before that last one, and the browser lists its folder again
    once it is whole. */
class FrameworkListingStopped
{
public:
    explicit FrameworkListingStopped (juce::FileBrowserComponent& browser);
    ~FrameworkListingStopped();

private:
    void stop();

    juce::FileBrowserComponent& browser;
};
} // namespace vorn_file_browser_detail

/** The file browser of the file chooser dialog: a juce::FileBrowserComponent
    in list view with single selection (flags such as openMode | canSelectFiles
    or saveMode | canSelectFiles) whose list shows a folder of thousands of
    files at once.

    The path box, the go-up button and the file name box are the framework's;
    the list is a FolderListing in a list box of ours, laid where the
    look-and-feel lays the framework's list, which stays hidden and empty of
    files. Rows are drawn by the look-and-feel's drawFileBrowserRow, as the
    framework's are. The browser behaves as the framework's: a click on a file
    puts its name in the name box (the listeners hear it once the name box
    reports its change); a double-click or Return on a folder opens it, on a
    file tells the listeners; the folder is listed afresh after setRoot,
    refresh, the hidden-files key and the return to the foreground; once
    listed, the row of the file in the name box is selected.

    setFileFilter is not for this browser (the filter is fixed at
    construction). Message thread only.

    It opens only on a folder that exists and is named in text (see
    startingPoint), and offers only such places.

    Its texts follow the interface's language: the file name box's caption,
    the names of the places in the folder box's list, and the sizes and times
    of the rows (times in figures, day first). The folder box writes each
    U+FFFD of a path (a byte that was not UTF-8, in the framework's text of
    it) as \x??: the interface's fonts have no glyph for it.
*/
class VornFileBrowser : private vorn_file_browser_detail::NoFilesForTheFrameworkList,
                        public juce::FileBrowserComponent,
                        private vorn_file_browser_detail::FrameworkListingStopped,
                        private juce::ChangeListener
{
public:
    /** As juce::FileBrowserComponent's constructor, but starting at
        startingPoint (initialFileOrDirectory); fileFilter (not owned, may be
        null) chooses the files listed and must outlive the browser. */
    VornFileBrowser (int flags, const juce::File& initialFileOrDirectory, const juce::FileFilter* fileFilter,
                     juce::FilePreviewComponent* previewComponent);
    ~VornFileBrowser() override;

    /** The entries shown, in their order. */
    const FolderListing& getListing() const noexcept { return listing; }
    /** True until the browser's folder is listed. */
    bool isListing() const noexcept { return listing.isListing(); }
    /** The list box of the entries (rows in the listing's order). */
    juce::ListBox& getListBox() noexcept;

    void resized() override;

    /** Where a browser asked to start at requested opens: at requested when
        it is a usable folder (AppFolders::isUsableFolder), or a file that
        exists in one (its name then in the name box); else, as when nothing
        is asked (juce::File()), in AppFolders::getDocumentsFolder(), or "/"
        when even that folder is gone. Never the working directory, which the
        framework would take, nor a folder that does not exist: its list
        would be empty without a word, and a name typed there would be
        written nowhere the user can see. */
    static juce::File startingPoint (const juce::File& requested);

    /** A row's size: "2 bytes", "4.9 KB", "2.9 MB"..., units in the interface's language. */
    static juce::String sizeText (juce::int64 bytes);
    /** A row's time: "13/12/2025 09:45". */
    static juce::String timeText (juce::Time time);

protected:
    /** The framework's places ("/", the home folder, the desktop), their
        names in the interface's language; a place that is not a usable
        folder is left out. */
    void getRoots (juce::StringArray& rootNames, juce::StringArray& rootPaths) override;

private:
    class FileList;

    /** Hears the browser's own changes of folder, as they are made. */
    struct RootChanges final : juce::FileBrowserListener
    {
        explicit RootChanges (VornFileBrowser& owner)
            : browser (owner)
        {
        }
        void selectionChanged() override { }
        void fileClicked (const juce::File&, const juce::MouseEvent&) override { }
        void fileDoubleClicked (const juce::File&) override { }
        void browserRootChanged (const juce::File&) override { browser.showPathReadably(); }

        VornFileBrowser& browser;
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void listed();
    /** Writes the path box's folder and recent folders in glyphs the
        interface's fonts have. */
    void showPathReadably();

    FolderListing listing;
    std::unique_ptr<FileList> fileList;
    juce::Component* frameworkList = nullptr;
    RootChanges rootChanges { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornFileBrowser)
};
