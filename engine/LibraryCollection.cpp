#include "engine/LibraryCollection.h"

namespace
{
/** Files below folder (recursively or not) whose names end with extension, ignoring
    case, sorted by path ignoring case. */
juce::Array<juce::File> findFiles (const juce::File& folder, bool recursive, const juce::String& extension)
{
    juce::Array<juce::File> found;
    if (!folder.isDirectory())
        return found;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, recursive, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
        if (entry.getFile().getFileName().endsWithIgnoreCase (extension))
            found.add (entry.getFile());

    struct ByPath
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        }
    } order;
    found.sort (order, true);
    return found;
}
} // namespace

LibraryCollection::LibraryCollection (const juce::File& rootFolder)
    : root (rootFolder)
{
    findOrAddFolder (root);

    const std::pair<const char*, LibraryEntry::FileKind> walks[] = { { ".DRO", LibraryEntry::FileKind::drone },
                                                                     { ".CHT", LibraryEntry::FileKind::chanter },
                                                                     { ".PST", LibraryEntry::FileKind::presetList } };
    for (auto& [extension, kind] : walks)
        for (auto& file : findFiles (root, true, extension))
            findOrAddFolder (file.getParentDirectory()).addName (kind, file.getFileName());

    for (auto& file : findFiles (root, false, ".VNL"))
        append (std::make_unique<LibraryEntry> (file, false));
}

LibraryCollection::~LibraryCollection() = default;

LibraryEntry& LibraryCollection::findOrAddFolder (const juce::File& folder)
{
    auto wanted = folder.getFullPathName();
    for (auto& entry : entries)
        if (entry->isFolder() && entry->getPath() == wanted)
            return *entry;

    return append (std::make_unique<LibraryEntry> (folder, true));
}

LibraryEntry& LibraryCollection::append (std::unique_ptr<LibraryEntry> entry)
{
    entries.push_back (std::move (entry));
    return *entries.back();
}

void LibraryCollection::appendStoredLibraries()
{
    valve = &append (LibraryEntry::createStored (LibraryEntry::Stored::valve));
    metronome = &append (LibraryEntry::createStored (LibraryEntry::Stored::metronome));
}

int LibraryCollection::countInstruments() const
{
    int count = 0;
    for (auto& entry : entries)
        count += entry->getChanterNames().size() + entry->getDroneNames().size();
    return count;
}
