#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <vector>

/** The entries of one folder, read on a thread of their own: the folder is
    scanned once and the entries sorted once, in the order the framework's file
    lists use on this platform (natural order of the names), then handed to the
    message thread in one piece.

    juce::DirectoryContentsList sorts its whole list again after every file it
    adds, which takes half a minute in a folder of 5,000 files; this listing
    takes milliseconds.

    Every folder is listed; files only when files are asked for and the filter
    (null: none) takes them. A name that is not UTF-8 text is left out (no
    file can be opened by it) and, when the list would have shown it (a
    folder, or a file the filter takes by its readable name), named in one
    warning, once in a program run. Asking for a listing while one runs abandons the
    older one: only the newest request arrives. Message thread only, except
    where a member says otherwise.
*/
class FolderListing : private juce::Thread, private juce::AsyncUpdater
{
public:
    using Entry = juce::DirectoryContentsList::FileInfo;

    /** fileFilter (not owned, may be null) is read on the listing thread and
        must outlive the listing. */
    FolderListing (const juce::FileFilter* fileFilter, bool includeFiles);
    ~FolderListing() override;

    /** Lists folder afresh. A new folder empties the entries at once (no row
        of the old folder stays to be chosen); the same folder keeps its
        entries until the new ones replace them. */
    void list (const juce::File& folder, bool ignoreHiddenFiles);

    /** True from a request until its entries arrived. */
    bool isListing() const noexcept { return listing; }

    /** The folder of the newest request. */
    const juce::File& getFolder() const noexcept { return folder; }

    int getNumEntries() const noexcept { return static_cast<int> (entries.size()); }
    /** The entry at index, 0 .. getNumEntries() - 1. */
    const Entry& getEntry (int index) const { return entries[static_cast<size_t> (index)]; }
    /** The file of the entry at index, or juce::File() out of range. */
    juce::File getFile (int index) const;
    /** The index of file among the entries, or -1. */
    int indexOf (const juce::File& file) const;

    /** Called after the entries changed: emptied for a new folder, or replaced
        by a listing that arrived. */
    std::function<void()> onChange;

private:
    struct Request
    {
        juce::File folder;
        bool ignoreHiddenFiles = true;
        int number = 0;
    };

    void run() override;
    void handleAsyncUpdate() override;
    /** Listing thread: false when the request was abandoned. */
    bool scan (const Request& request, std::vector<Entry>& found, juce::StringArray& oddNames);
    /** One warning naming the entries left out as their names are not text. */
    void warnOfOddNames();

    const juce::FileFilter* const fileFilter;
    const bool includeFiles;

    juce::File folder;
    std::vector<Entry> entries;
    juce::StringArray oddNames; ///< of the entries' folder, readably: left out of them
    bool listing = false;

    juce::CriticalSection lock; // guards the fields below
    Request request;
    bool requestWaiting = false;
    std::vector<Entry> arrived;
    juce::StringArray arrivedOddNames;
    int arrivedNumber = 0;
    std::atomic<int> newestNumber { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderListing)
};
