#include "params/VornNoteEnumParameter.h"

#include "params/NotationManager.h"

VornNoteEnumParameter::VornNoteEnumParameter (const juce::String& k, const juce::String& l, const juce::String& g)
    : VornEnumParameter (k, l, g, false)
{
    if (auto* notation = NotationManager::getInstance())
        notation->addChangeListener (this);
}

VornNoteEnumParameter::~VornNoteEnumParameter()
{
    if (auto* notation = NotationManager::getInstance())
        notation->removeChangeListener (this);
}

void VornNoteEnumParameter::addItem (int id, int note, int mark)
{
    auto name = NotationManager::getNoteName (note);
    const juce::SpinLock::ScopedLockType lock (textLock);
    if (addIdLocked (id))
    {
        notes.add (note);
        marks.add (mark);
        names.add (name);
    }
}

void VornNoteEnumParameter::setNoteForId (int id, int note)
{
    auto name = NotationManager::getNoteName (note);
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        auto index = indexOfIdLocked (id);
        if (!juce::isPositiveAndBelow (index, notes.size()))
            return;
        notes.set (index, note);
        names.set (index, name);
    }
    bumpListVersion();
}

void VornNoteEnumParameter::rebuildNoteNames()
{
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        for (int i = 0; i < notes.size(); ++i)
            names.set (i, NotationManager::getNoteName (notes.getUnchecked (i)));
    }
    advanceListVersion();
}

int VornNoteEnumParameter::getItemNote (int index) const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return notes[index];
}

int VornNoteEnumParameter::getItemMark (int index) const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return marks[index];
}

int VornNoteEnumParameter::getNoteForId (int id) const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return notes[indexOfIdLocked (id)];
}

int VornNoteEnumParameter::getMarkForId (int id) const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return marks[indexOfIdLocked (id)];
}

juce::String VornNoteEnumParameter::getItemText (int index) const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return names[index];
}

juce::String VornNoteEnumParameter::getValueText() const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    auto selection = getSelectedId();
    return selection == -1 ? juce::String() : names[indexOfIdLocked (selection)];
}

void VornNoteEnumParameter::clearItems()
{
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        notes.clearQuick();
        marks.clearQuick();
        names.clearQuick();
    }
    VornEnumParameter::clearItems();
}

void VornNoteEnumParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr || source != NotationManager::getInstance())
        return;

    rebuildNoteNames();
    postChange();
}
