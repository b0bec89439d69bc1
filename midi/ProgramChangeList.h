#pragma once

#include "platform/PublishedObject.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The application-wide table of MIDI program numbers and the presets they
    select: one list shared by the MIDI mapper, the preset commands and the
    ".CSV" import and export, kept in the MIDI element of "vorn_config.xml".

    Program numbers are counted from 1 (MIDI program 0 is number 1). Lookups by
    name take the first entry with exactly that name (case-sensitive), lookups
    by number the first entry with that number.

    The message thread edits the list; the audio thread only asks whether a
    number is listed. Each edit publishes a new list whole, so that question
    never waits and never allocates.
*/
class ProgramChangeList
{
public:
    struct Entry
    {
        int number = -1; ///< counted from 1; negative numbers are kept but no program change matches them
        juce::String presetName;

        bool operator== (const Entry& other) const { return number == other.number && presetName == other.presetName; }
    };

    ProgramChangeList();

    /** The one list of the application. */
    static ProgramChangeList& getShared();

    /** CT: the number of the first entry named presetName, or -1. */
    int numberForPreset (const juce::String& presetName) const;

    /** CT: the preset name of the first entry with this number, or empty. */
    juce::String presetForNumber (int number) const;

    /** ANY: whether an entry has this number. */
    bool hasNumber (int number) const noexcept;

    /** CT: removes every entry with this number or this name, then appends (number, presetName). */
    void setNumberForPreset (const juce::String& presetName, int number);

    /** CT: removes the first entry named presetName; false when there is none. */
    bool removeFirstNamed (const juce::String& presetName);

    /** CT */
    void clear();

    /** CT: the entries in list order. */
    std::vector<Entry> getEntries() const { return entries.get(); }

    /** CT: replaces the list by the PC children of element (exact tag), sorted
        by number, equal numbers in the order read. PRESET defaults to empty,
        NUMBER to -1 (also for digits beyond the range of int). */
    void loadFromXml (const juce::XmlElement& element);

    /** CT: appends one PC element (NUMBER, PRESET) per entry, in list order. */
    void saveToXml (juce::XmlElement& parent) const;

private:
    PublishedObject<std::vector<Entry>> entries;

    JUCE_DECLARE_NON_COPYABLE (ProgramChangeList)
};
