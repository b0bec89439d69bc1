#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** One make and model of MIDI chanter, read from a MIDI_CONTROLEUR document:
    the notes its fingerings send, its channels, its drone switch and glissando
    controllers, and whether it is a sensor chanter whose raw messages must be
    converted first.

    Notes are kept as offsets from the fundamental (the note the device sends for
    its reference fingering), in document order, duplicates included. Numbers
    read from a document are held within +-1,000,000 (ids within the int range),
    so arithmetic on them cannot overflow; a number beyond the int range makes
    the definition invalid.
*/
class MidiChanterDefinition
{
public:
    /** Ids of the four sensor-chanter types. */
    static constexpr int sensorTypeIds[] = { 131015, 141015, 151015, 161015 };

    juce::String name; ///< shown in the type lists; empty makes it invalid
    int id = -1; ///< -1 makes it invalid; several definitions may share one
    int fondamental = -1; ///< MIDI note the device sends for its reference fingering
    int chanterChannel = -1; ///< channel of the chanter's notes (1..15); -1 none
    int controlChannel = -1; ///< channel of its controllers; -2 or 0 all channels; -1 none
    int glissandoNote = -1; ///< controller number driving GLISSANDO_NOTE; -1 none
    int glissando = -1; ///< controller number driving GLISSANDO; -1 none
    int bourdon = -1; ///< note number of the drone switch; -1 none
    bool raw = false; ///< a sensor chanter whose messages must be converted into notes
    bool krm = false; ///< the sensor chanter plays through its fingering map
    int pc = 1; ///< program number sent to the sensor chanter for this type
    bool valid = false; ///< false when the definition must be dropped
    std::vector<int> offsets; ///< one per note, device note minus fondamental, document order

    /** Number of notes of the chanter. */
    int getNumNotes() const noexcept { return (int)offsets.size(); }

    /** Offset of note i; 0 for a position outside the list. ANY */
    int getOffset (int i) const noexcept;

    /** Position of the first note with this offset, or -1. ANY */
    int indexOfOffset (int offset) const noexcept;

    /** True for the ids of the sensor chanter. */
    static bool isSensorTypeId (int id) noexcept;

    /** Reads a document (any root name; one child per note, any name, with a
        midi attribute). A document that does not parse gives an invalid definition. */
    static std::unique_ptr<MidiChanterDefinition> fromText (const juce::String& text);

    /** Reads a file. A missing file shows a warning and gives an invalid
        definition; so does one that cannot be read (not a regular file, larger
        than maxFileBytes, not a whole UTF-8 XML document) or whose content is
        not a definition (a number beyond the int range, no name, no id, a note
        without its midi note), with the reason. */
    static std::unique_ptr<MidiChanterDefinition> fromFile (const juce::File& file);

    /** Larger files are not definitions (the largest real ones hold a few kilobytes). */
    static constexpr juce::int64 maxFileBytes = 256 * 1024;

private:
    /** Fills the fields and valid; why the definition is invalid, or no message. */
    Message readFrom (const juce::XmlElement& root);
};
