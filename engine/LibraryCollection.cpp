/*
 * Builds the ordered list of library entries from one scan of the library folder: the root folder
 * first, then the folders holding drone, chanter and preset-list files, then the archives lying
 * directly in the root. The stored libraries are appended only when asked for. foldersByPath
 * indexes the folder entries, so a folder met again reuses its entry.
 */
#include "engine/LibraryCollection.h"

#include "platform/LibraryScan.h"

namespace
{
// Orders files by full path, ignoring case, so the result does not depend on the order in which
// the file system lists them.
void sortByPath (juce::Array<juce::File>& files)
{
    struct ByPath
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        }
    } order;
    files.sort (order, true);
}
} // namespace

LibraryCollection::LibraryCollection (const juce::File& rootFolder)
    : root (rootFolder)
{
    findOrAddFolder (root);

    // One walk finds every kind; the user's own preset list is followed wherever it leads.
    auto listed = LibraryScan::findFiles (root, true,
                                          [] (const juce::String& name)
                                          {
                                              LibraryEntry::FileKind kind;
                                              return LibraryEntry::kindOfName (name, kind)
                                                  && kind != LibraryEntry::FileKind::effect;
                                          },
                                          { root.getChildFile (userPresetListName) });
    sortByPath (listed);

    // Three passes over the same sorted list: a folder's entry is created in the first pass that
    // meets one of its files, so folders with drones come before folders holding only chanters.
    // Within each folder, drone names are added before chanter names, and chanter names before
    // preset lists.
    for (auto kind :
         { LibraryEntry::FileKind::drone, LibraryEntry::FileKind::chanter, LibraryEntry::FileKind::presetList })
        for (auto& file : listed)
            if (LibraryEntry::FileKind found; LibraryEntry::kindOfName (file.getFileName(), found) && found == kind)
                findOrAddFolder (file.getParentDirectory()).addName (kind, file.getFileName());

    auto archives = LibraryScan::findFiles (root, false,
                                            [] (const juce::String& name) { return name.endsWithIgnoreCase (".VNL"); });
    sortByPath (archives);
    for (auto& file : archives)
        append (std::make_unique<LibraryEntry> (file, false));
}

LibraryCollection::~LibraryCollection() = default;

LibraryEntry& LibraryCollection::findOrAddFolder (const juce::File& folder)
{
    // Keyed by the full path name as written, so only exactly that path matches.
    if (auto found = foldersByPath.find (folder.getFullPathName()); found != foldersByPath.end())
        return *found->second;

    return append (std::make_unique<LibraryEntry> (folder, true));
}

LibraryEntry& LibraryCollection::append (std::unique_ptr<LibraryEntry> entry)
{
    entries.push_back (std::move (entry));
    auto& added = *entries.back();
    // Only folder entries go into the map, and emplace keeps the first entry for a path.
    if (added.isFolder())
        foldersByPath.emplace (added.getPath(), &added);
    return added;
}

void LibraryCollection::appendStoredLibraries()
{
    valve = &append (LibraryEntry::createStored (LibraryEntry::Stored::valve));
    metronome = &append (LibraryEntry::createStored (LibraryEntry::Stored::metronome));
}

int LibraryCollection::countInstruments() const
{
    int count = 0;
    // Adds chanter and drone names only; preset lists are not counted.
    for (auto& entry : entries)
        count += entry->getChanterNames().size() + entry->getDroneNames().size();
    return count;
}
