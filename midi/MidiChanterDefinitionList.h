#pragma once

#include "midi/MidiChanterDefinition.h"

/** The MIDI chanter definitions known to the application: the built-in ones and
    every ".CTM" file of the library, kept sorted by name (Unicode code points,
    case-sensitive; equal names in the order they were added). Ids need not be
    unique: a lookup by id takes the first in name order.

    Filled once at start-up on the message thread and never changed while
    engines run, so readers on any thread need no lock.
*/
class MidiChanterDefinitionList
{
public:
    /** Number of definitions stored in the program. */
    static constexpr int numBuiltIn = 48;

    /** Inserts a valid definition before the first one whose name compares
        greater; drops an invalid one. */
    void addDefinition (std::unique_ptr<MidiChanterDefinition> definition);

    /** Reads and adds the 48 built-in definitions, in their stored order. */
    void addBuiltInDefinitions();

    /** Reads and adds every file whose name ends in ".ctm", in any letter case,
        in the folder and its subfolders, sorted by path so the order is the same
        on every run. Broken files are skipped. */
    void addDefinitionsFromFolder (const juce::File& folder);

    /** Index of the first definition with this id, -1 when none. ANY */
    int indexOfDefinition (int id) const noexcept;

    /** Definition at index, or nullptr outside the list. ANY */
    const MidiChanterDefinition* getDefinition (int index) const noexcept;

    int size() const noexcept { return (int)definitions.size(); }
    void clear() { definitions.clear(); }

    /** The stored text of built-in definition number (1..48), in table order. */
    static juce::String getBuiltInText (int number);

private:
    std::vector<std::unique_ptr<MidiChanterDefinition>> definitions;
};
