#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <vector>

/** A named note map: pairs that send one note offset to another.

    Chanter modes bend a MIDI chanter's notes into a musical mode with it, and
    the second voice's harmony tables give the note it plays for each melody
    note. Offsets are semitones from a reference note that the user of the map
    chooses. A map holds at most one meaningful pair per input note: lookups
    take the first pair whose input matches.

    Reading (offsetForNote, mappedNote) never allocates and may run on the audio
    thread; changing pairs may allocate and belongs elsewhere.
*/
class Transposer
{
public:
    /** Offsets a map read from a file may hold, in semitones either way. */
    static constexpr int maximumOffset = 127;

    /** An empty map named "_custom" with id -2. */
    Transposer();

    const juce::String& getName() const noexcept { return name; }
    int getId() const noexcept { return id; }
    void setName (const juce::String& newName) { name = newName; }
    void setId (int newId) noexcept { id = newId; }

    /** Number of pairs, and the input and output offsets of pair i (0 <= i < getNumPairs()). */
    int getNumPairs() const noexcept { return (int)noteIn.size(); }
    int getNoteIn (int pair) const noexcept { return noteIn[(size_t)pair]; }
    int getNoteOut (int pair) const noexcept { return noteOut[(size_t)pair]; }

    /** noteOut - noteIn of the first pair whose input is note; 0 when none is. ANY */
    int offsetForNote (int note) const noexcept;

    /** note + offsetForNote (note). ANY */
    int mappedNote (int note) const noexcept { return note + offsetForNote (note); }

    /** Gives note the offset: every pair for note takes it, or is removed when
        offset is 0; a note without a pair gains one at the end when offset is not 0. */
    void setNoteMapping (int note, int offset);

    /** Takes the pairs of another map; name and id stay. */
    void assignPairs (const Transposer& other);

    /** Removes every pair. */
    void clearPairs() noexcept;

    /** Appends a "Transposer" element with the name and one "Note" child per pair
        (the id is not written). */
    void saveToXml (juce::XmlElement& parent) const;

    /** Replaces the pairs, name and id with those of an element of any name: name
        defaults to "GHB", id to -2; each child of any name gives a pair from its
        noteIn and noteOut attributes (0 when missing), skipped when both are equal.
        Pairs beyond maximumOffset are refused with one warning for the map. */
    void loadFromXml (const juce::XmlElement& element);

    /** Why the maps a preset element holds (its "Transposer" children, the tag
        in any case) cannot be taken whole, or empty: an id beyond int, or a
        pair's noteIn or noteOut not a whole number within maximumOffset
        semitones either way, after the tags
        (`Transposer Note noteIn "200" is not a whole number from -127 to 127`). */
    static Message refusalOfMaps (const juce::XmlElement& parent);

private:
    juce::String name;
    int id = -2;
    std::vector<int> noteIn, noteOut;
};
