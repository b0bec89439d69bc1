#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The entries of one folder, listed with the system's own calls and each name
    taken through SystemText: the framework's iterators would turn a name that
    is not UTF-8 into text naming another file. Such names are kept apart,
    readably, for the caller to leave out and report.
*/
struct FolderEntries
{
    struct Entry
    {
        juce::String name;
        bool isDirectory = false; ///< a folder, or a symbolic link to one
        bool isHidden = false; ///< the name starts with '.'
        bool isReadOnly = false; ///< this process may not write it
        juce::int64 size = 0;
        juce::Time modified, created;
    };

    bool opened = false; ///< false when the folder could not be opened
    std::vector<Entry> entries; ///< in the order the system lists them, without "." and ".."
    /** The entries whose names are not UTF-8 text, each name as
        SystemText::readable shows it, looked at as the others are. */
    std::vector<Entry> oddEntries;

    /** CT: lists folder. Entries that vanish between the listing and their
        look are left out. keepGoing, when given, is asked before each entry:
        false ends the listing there (opened stays true). */
    static FolderEntries read (const juce::File& folder, const std::function<bool()>& keepGoing = {});
    /** CT: lists the folder that descriptor holds open, as read does. */
    static FolderEntries read (int descriptor);

    /** CT: only the names of folder's entries, without looking at each. */
    static FolderEntries readNames (const juce::File& folder);

    /** folder's path followed by name, for a message naming an odd entry. */
    static juce::String describe (const juce::File& folder, const juce::String& readableName);
};
