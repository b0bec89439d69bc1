/*
 * Builds a keyboard of NoteComponent keys from a note enum parameter, optionally captioned with a
 * second list's texts, and listens to both lists. Each rebuild records both list versions, so a
 * change message rebuilds only when that list's items changed, not when only the selection moved.
 */
#include "ui/VornKeyboard.h"

#include "params/VornNoteEnumParameter.h"
#include "params/VornParameterManager.h"

VornKeyboard::VornKeyboard (VornParameterManager& m, const juce::String& key, const juce::String& secondKey)
    : manager (m)
    , noteList (m.requireParameter<VornNoteEnumParameter> (key))
{
    noteList.addChangeListener (this);
    if (secondKey.isNotEmpty())
    {
        secondList = &m.requireParameter<VornNoteEnumParameter> (secondKey);
        secondList->addChangeListener (this);
    }
    rebuildKeys();
}

VornKeyboard::~VornKeyboard()
{
    noteList.removeChangeListener (this);
    if (secondList != nullptr)
        secondList->removeChangeListener (this);
    // Children are detached before the owned keys are deleted.
    removeAllChildren();
    keys.clear();
}

void VornKeyboard::rebuildKeys()
{
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);
    keys.clear();

    listVersion = noteList.getListVersion();
    if (secondList != nullptr)
        secondVersion = secondList->getListVersion();

    const int n = noteList.getNumItems();
    // With 9 items, step is 900 / 10 = 90 and each key is int(2 * 90 * 0.9 + 8) = 170 wide, so
    // neighbours in one row (180 apart) leave a 10-pixel gap while the other row sits 90 further
    // along.
    const int step = rowWidth / (n + 1);
    const int keyWidth = (int)(2 * step * 0.9 + 8);
    // With a second list the keys are taller to fit the bracketed second line, and the lower row
    // moves down to match.
    const int keyHeight = secondList != nullptr ? 88 : 48;
    const int lowerRowY = secondList != nullptr ? 90 : 50;

    for (int i = 0; i < n; ++i)
    {
        auto* key = keys.add (new NoteComponent (noteList, manager, noteList.getItemId (i)));
        addAndMakeVisible (key);

        auto text = noteList.getItemText (i);
        if (secondList != nullptr)
            text << "\n(" << secondList->getItemText (i) << ")";
        key->setButtonText (text);
        // Even indices go in the top row at y 0, odd ones in the lower row.
        key->setBounds (i * step, i % 2 == 0 ? 0 : lowerRowY, keyWidth, keyHeight);
    }
}

void VornKeyboard::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if ((source == &noteList && noteList.getListVersion() != listVersion)
        || (secondList != nullptr && source == secondList && secondList->getListVersion() != secondVersion))
        rebuildKeys();
}
