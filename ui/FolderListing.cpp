#include "ui/FolderListing.h"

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
    signalThreadShouldExit();
    notify();
    stopThread (10000);
    cancelPendingUpdate();
}

void FolderListing::list (const juce::File& newFolder, bool ignoreHiddenFiles)
{
    const bool newFolderAsked = newFolder != folder;
    folder = newFolder;
    listing = true;
    {
        const juce::ScopedLock sl (lock);
        request = { newFolder, ignoreHiddenFiles, ++newestNumber };
        requestWaiting = true;
    }
    notify();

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
    return folder.getChildFile (getEntry (index).filename);
}

int FolderListing::indexOf (const juce::File& file) const
{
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
        if (asked.number == 0)
        {
            wait (-1);
            continue;
        }

        std::vector<Entry> found;
        if (!scan (asked, found))
            continue;
        {
            const juce::ScopedLock sl (lock);
            arrived = std::move (found);
            arrivedNumber = asked.number;
        }
        triggerAsyncUpdate();
    }
}

bool FolderListing::scan (const Request& asked, std::vector<Entry>& found)
{
    if (!asked.folder.isDirectory())
        return true;

    const int what = juce::File::findDirectories | (includeFiles ? juce::File::findFiles : 0)
        | (asked.ignoreHiddenFiles ? juce::File::ignoreHiddenFiles : 0);
    for (const auto& item : juce::RangedDirectoryIterator (asked.folder, false, "*", what))
    {
        if (threadShouldExit() || newestNumber != asked.number)
            return false;
        const auto file = item.getFile();
        if (!item.isDirectory() && fileFilter != nullptr && !fileFilter->isFileSuitable (file))
            continue;
        Entry entry;
        entry.filename = file.getFileName();
        entry.fileSize = item.getFileSize();
        entry.modificationTime = item.getModificationTime();
        entry.creationTime = item.getCreationTime();
        entry.isDirectory = item.isDirectory();
        entry.isReadOnly = item.isReadOnly();
        found.push_back (std::move (entry));
    }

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
        entries = std::move (arrived);
        arrived.clear();
        arrivedNumber = 0;
    }
    listing = false;
    if (onChange)
        onChange();
}
