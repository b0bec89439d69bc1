/*
 * Lists a folder on a background thread and hands the result to the message thread. list stores
 * one numbered request under the lock and wakes the thread. run takes it, scans, and stores the
 * result with the request's number. handleAsyncUpdate then accepts it only if that number is still
 * the newest. Because newestNumber is atomic, a scan can see that it has been overtaken without
 * taking the lock. A newer request therefore makes an older scan's result disappear instead of
 * reaching entries.
 */
#include "ui/FolderListing.h"

#include "OwnMessageBuilders.h"

#include "platform/Alerts.h"
#include "platform/FolderEntries.h"

#include <algorithm>

FolderListing::FolderListing (const juce::FileFilter* filter, bool files)
    : juce::Thread ("Folder listing")
    , fileFilter (filter)
    , includeFiles (files)
{
    // A user waits for the listing: it runs at the message thread's priority.
    startThread (juce::Thread::Priority::normal);
}

FolderListing::~FolderListing()
{
    // The order matters here: first set the exit flag, then wake a thread blocked in wait, then
    // join it.
    signalThreadShouldExit();
    notify();
    stopThread (10000);
    // Once the thread has stopped, no new update can be triggered, so dropping any pending one
    // means handleAsyncUpdate never runs on a destroyed listing.
    cancelPendingUpdate();
}

void FolderListing::list (const juce::File& newFolder, bool ignoreHiddenFiles)
{
    // Judged before folder is overwritten below.
    const bool newFolderAsked = newFolder != folder;
    folder = newFolder;
    listing = true;
    {
        const juce::ScopedLock sl (lock);
        // Overwrites a request the thread has not yet taken, so only the newest one waits. Numbers
        // start at 1, so 0 means no request.
        request = { newFolder, ignoreHiddenFiles, ++newestNumber };
        requestWaiting = true;
    }
    notify();

    // An already empty list has nothing to clear, so onChange is not called for it.
    if (newFolderAsked && !entries.empty())
    {
        entries.clear();
        if (onChange)
            onChange();
    }
}

juce::File FolderListing::getFile (int index) const
{
    if (index < 0 || index >= getNumEntries())
        return {};
    // Entries always belong to folder: a new folder empties them in list, and handleAsyncUpdate
    // accepts only the newest request's listing.
    return folder.getChildFile (getEntry (index).filename);
}

int FolderListing::indexOf (const juce::File& file) const
{
    // Only a direct child of the listed folder can be found. The match is an exact, linear
    // comparison of names.
    if (file.getParentDirectory() != folder)
        return -1;
    const auto name = file.getFileName();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].filename == name)
            return static_cast<int> (i);
    return -1;
}

void FolderListing::run()
{
    while (!threadShouldExit())
    {
        Request asked;
        {
            const juce::ScopedLock sl (lock);
            if (requestWaiting)
            {
                asked = request;
                requestWaiting = false;
            }
        }
        // The number is still 0 when nothing was waiting, and wait(-1) sleeps until list or the
        // destructor calls notify.
        if (asked.number == 0)
        {
            wait (-1);
            continue;
        }

        std::vector<Entry> found;
        juce::StringArray oddNames;
        // An abandoned scan delivers nothing, and the loop goes back to pick up the newer request.
        if (!scan (asked, found, oddNames))
            continue;
        {
            const juce::ScopedLock sl (lock);
            arrived = std::move (found);
            arrivedOddNames = std::move (oddNames);
            arrivedNumber = asked.number;
        }
        triggerAsyncUpdate();
    }
}

bool FolderListing::scan (const Request& asked, std::vector<Entry>& found, juce::StringArray& oddNames)
{
    // A folder that is missing or is not a directory counts as a finished scan with no entries, so
    // the old entries are replaced by an empty list.
    if (!asked.folder.isDirectory())
        return true;

    auto listing = FolderEntries::read (asked.folder,
                                        [this, &asked] { return !threadShouldExit() && newestNumber == asked.number; });
    // Checked again after reading, because an exit or a newer request that came during the read
    // makes this result stale.
    if (threadShouldExit() || newestNumber != asked.number)
        return false;

    // An odd name is judged by its readable form, which keeps its extension:
    // only one the list would have shown is named in the warning.
    const auto wouldShow = [&] (const FolderEntries::Entry& item)
    {
        if ((asked.ignoreHiddenFiles && item.isHidden) || (!item.isDirectory && !includeFiles))
            return false;
        return item.isDirectory || fileFilter == nullptr
            || fileFilter->isFileSuitable (asked.folder.getChildFile (item.name));
    };
    for (auto& item : listing.oddEntries)
        if (wouldShow (item))
            oddNames.add (item.name);
    for (auto& item : listing.entries)
    {
        if (!wouldShow (item))
            continue;
        Entry entry;
        entry.filename = item.name;
        entry.fileSize = item.size;
        entry.modificationTime = item.modified;
        entry.creationTime = item.created;
        entry.isDirectory = item.isDirectory;
        entry.isReadOnly = item.isReadOnly;
        found.push_back (std::move (entry));
    }

    // Names are compared naturally, so "file2" comes before "file10". On Windows, folders also
    // come before files.
    std::sort (found.begin(), found.end(),
               [] (const Entry& a, const Entry& b)
               {
#if JUCE_WINDOWS
                   if (a.isDirectory != b.isDirectory)
                       return a.isDirectory;
#endif
                   return a.filename.compareNatural (b.filename) < 0;
               });
    return true;
}

void FolderListing::handleAsyncUpdate()
{
    {
        const juce::ScopedLock sl (lock);
        // Taken once: an update asked for while this one ran finds nothing new.
        if (arrivedNumber != newestNumber)
            return; // taken already, or a newer request is on its way
        // The arrived containers are cleared after the move, so they never hold a stale listing.
        entries = std::move (arrived);
        arrived.clear();
        oddNames = std::move (arrivedOddNames);
        arrivedOddNames.clear();
        // Marks the result as taken, so a second update triggered for it returns early.
        arrivedNumber = 0;
    }
    listing = false;
    if (onChange)
        onChange();
    warnOfOddNames();
}

void FolderListing::warnOfOddNames()
{
    // Each name once in a run: the list is listed again at every look, and
    // choosers of other kinds of file name other names of the same folder.
    static Alerts::OncePerRun warned;
    juce::StringArray paths;
    for (auto& name : oddNames)
        paths.add (FolderEntries::describe (folder, name));
    // The static OncePerRun is shared by every listing in the program, whatever its filter.
    paths = warned.newOf (paths);
    if (paths.isEmpty())
        return;
    // Sorted so the warning lists the paths in a stable order.
    paths.sort (false);
    std::vector<Message> lines;
    for (auto& path : paths)
        lines.push_back (Messages::nameLine (path));
    Alerts::showWarning (Messages::fileNamesNotShownTitle(), Messages::chooserNamesNotText (Alerts::lines (lines)));
}
