#pragma once

#include "ui/NoteComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A row of note keys (NoteComponent), one per item of a note list, in two
    interleaved rows across 900 pixels: even items above, odd items below and
    half a step to the right. With a second list, each key also shows the
    second list's item at the same index, in brackets on a second line.

    The keys are made anew whenever either list's items change (its list
    version moves); a new selection alone only lights another key. The
    fine-tuning screen shows the chanter notes (CHANTER_NOTE) with it.
    Message thread only; the lists must outlive the keyboard.
*/
class VornKeyboard : public juce::Component, public juce::ChangeListener
{
public:
    /** The width the keys are spread across, in pixels. */
    static constexpr int rowWidth = 900;

    /** Keys for the list of key in manager; a non-empty secondKey adds that
        list's item texts to the keys. */
    VornKeyboard (VornParameterManager& manager, const juce::String& key, const juce::String& secondKey);
    ~VornKeyboard() override;

    /** Deletes the keys and makes one per item of the list. */
    void rebuildKeys();

    int getNumKeys() const noexcept { return keys.size(); }
    NoteComponent* getKey (int index) const noexcept { return keys[index]; }

    /** A list whose items changed since the keys were made rebuilds them. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    VornParameterManager& manager;
    VornNoteEnumParameter& noteList;
    VornNoteEnumParameter* secondList = nullptr;
    juce::OwnedArray<NoteComponent> keys;
    // The versions at the last rebuild, one per list: the two lists' versions
    // move independently, so comparing one list with the other's would miss changes.
    int listVersion = -1;
    int secondVersion = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornKeyboard)
};
