#pragma once

#include "engine/LibraryEntry.h"

#include <memory>
#include <unordered_map>
#include <vector>

/** The ordered list of every sound library, scanned once from the library folder.

    Entry 0 is the library folder itself. Then come, in the order the scan first
    meets them, the folders at any depth holding ".DRO", ".CHT" or ".PST" files
    (extensions matched ignoring case), then the ".VNL" archives lying directly in
    the library folder. The engine appends the two libraries stored in the program
    afterwards. Files are met in name order, ignoring case, so the order does not
    depend on the file system.

    The scan lists regular files only and stays inside the library folder (see
    LibraryScan); the user's own preset list is the exception: it is listed
    wherever a link of it leads, and its reader judges it.
*/
class LibraryCollection
{
public:
    /** The user's own preset list, in the library folder. */
    static constexpr const char* userPresetListName = "vorn_preset.PST";

    /** CT: scans root. A missing folder gives one empty root entry. */
    explicit LibraryCollection (const juce::File& root);
    ~LibraryCollection();

    /** CT: the folder entry with exactly that path, appended when there is none
        (looked up in a map: a scan of n folders takes time in proportion to n). */
    LibraryEntry& findOrAddFolder (const juce::File& folder);

    /** CT: appends an entry and returns it. */
    LibraryEntry& append (std::unique_ptr<LibraryEntry> entry);

    /** CT: appends the valve library, then the metronome library. */
    void appendStoredLibraries();

    /** The stored libraries once appended, else nullptr. */
    LibraryEntry* getValveLibrary() const noexcept { return valve; }
    LibraryEntry* getMetronomeLibrary() const noexcept { return metronome; }

    int size() const noexcept { return static_cast<int> (entries.size()); }
    LibraryEntry& operator[] (int index) const { return *entries[static_cast<size_t> (index)]; }
    LibraryEntry& getRootEntry() const { return *entries.front(); }
    const juce::File& getRoot() const noexcept { return root; }

    /** The number of instrument names (chanters and drones) over every entry. */
    int countInstruments() const;

private:
    juce::File root;
    std::vector<std::unique_ptr<LibraryEntry>> entries;
    std::unordered_map<juce::String, LibraryEntry*> foldersByPath; ///< the first folder entry of each path
    LibraryEntry* valve = nullptr;
    LibraryEntry* metronome = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryCollection)
};
