/*
 * Keeps a list of note items whose display texts come from NotationManager, and renames all of
 * them when the notation broadcasts a change. It registers as a listener on construction and
 * unregisters on destruction.
 */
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
    // The name is computed once here; it changes only through setNoteForId or rebuildNoteNames.
    appendItem ({ id, note, mark, {}, NotationManager::getNoteName (note) });
}

void VornNoteEnumParameter::setNoteForId (int id, int note)
{
    auto name = NotationManager::getNoteName (note);
    const auto rename = [&] (Item& item)
    {
        item.note = note;
        item.text = name;
    };
    // editItem reports whether an item matched, so an absent id leaves the version and the
    // listeners untouched.
    if (editItem (id, rename))
        bumpListVersion();
}

void VornNoteEnumParameter::rebuildNoteNames()
{
    // Goes through editItems, so during a Refill it renames the refill list instead of the items
    // in force.
    editItems (
        [] (Items& list)
        {
            for (auto& item : list)
                item.text = NotationManager::getNoteName (item.note);
        });
    advanceListVersion();
}

int VornNoteEnumParameter::getItemNote (int index) const
{
    return valueAt (index, &Item::note);
}

int VornNoteEnumParameter::getItemMark (int index) const
{
    return valueAt (index, &Item::mark);
}

int VornNoteEnumParameter::getNoteForId (int id) const
{
    return valueOfId (id, &Item::note);
}

int VornNoteEnumParameter::getMarkForId (int id) const
{
    return valueOfId (id, &Item::mark);
}

juce::String VornNoteEnumParameter::getItemText (int index) const
{
    return valueAt (index, &Item::text);
}

juce::String VornNoteEnumParameter::getValueText() const
{
    // Looks up the item with the selected id; when no item matches, the text is empty.
    return valueOfId (getSelectedId(), &Item::text);
}

void VornNoteEnumParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Ignores broadcasts from anything but the notation manager.
    if (source == nullptr || source != NotationManager::getInstance())
        return;

    rebuildNoteNames();
    postChange();
}
