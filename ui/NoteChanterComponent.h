#pragma once

#include "ui/NoteComponent.h"

class VornChanterKeyboard;

/** A key of the chanter keyboard. It differs from NoteComponent in three ways:
    its note shows as altered only while MIDI chanter mode (the
    application-wide MIDI_CHANTER_ON) is on; its text is at most 16 pixels
    high; and a press works with the keyboard's detune control.

    A press on a key that is not the keyboard's selected key, or whose note
    is not sounding, requests its note and puts the detune control beside it;
    a press on the selected key while its note sounds silences the chanter and
    hides the control. So a first press on a note sounding from elsewhere
    plays it again, and a second press takes it away.
*/
class NoteChanterComponent : public NoteComponent
{
public:
    /** Key keyIndex (from 0) of keyboard, which owns it, for the item of
        itemId in noteList. */
    NoteChanterComponent (VornChanterKeyboard& keyboard, int keyIndex, VornNoteEnumParameter& noteList,
                          VornParameterManager& manager, int itemId);

    int getKeyIndex() const noexcept { return keyIndex; }

    void clicked() override;

private:
    VornChanterKeyboard& keyboard;
    const int keyIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteChanterComponent)
};
