#pragma once

#include "params/VornEnumParameter.h"

/** A list of MIDI notes (never compact): each item has an id, a note, a mark
    (1 for a note the chanter reaches only through an alteration or a shifted
    sample, shown highlighted) and the note's name, which follows the notation.
*/
class VornNoteEnumParameter : public VornEnumParameter
{
public:
    VornNoteEnumParameter (const juce::String& key, const juce::String& label, const juce::String& group);
    ~VornNoteEnumParameter() override;

    /** CT: appends an item unless its id is present; posts no change message. */
    void addItem (int id, int note, int mark);

    /** CT: gives the item with that id a new note and name (the mark stays),
        then bumps the list version; nothing when there is no such item. */
    void setNoteForId (int id, int note);

    /** CT: renames every item from its note and advances the list version (no message). */
    void rebuildNoteNames();

    /** ANY: note and mark by index (0 out of range) and by id (0 when absent). */
    int getItemNote (int index) const;
    int getItemMark (int index) const;
    int getNoteForId (int id) const;
    int getMarkForId (int id) const;

    /** The note name of the item at index; empty out of range. */
    juce::String getItemText (int index) const override;
    /** The name of the selected item; empty when nothing is selected. */
    juce::String getValueText() const override;

    /** CT: on a change of notation, renames the items and posts a change message. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
};
