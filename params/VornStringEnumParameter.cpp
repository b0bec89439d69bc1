/*
 * Keeps each item's translation label beside its translated text and rebuilds the texts whenever
 * the Translation instance broadcasts a change. The listener is registered in the constructor and
 * removed in the destructor, each only if a Translation instance exists at that moment. Label and
 * text reads go through the base class's valueAt and valueOfId helpers.
 */
#include "params/VornStringEnumParameter.h"

#include "params/Translation.h"

namespace
{
constexpr int customItemId = 1000;
}

VornStringEnumParameter::VornStringEnumParameter (const juce::String& k, const juce::String& l, const juce::String& g,
                                                  bool isGrouped, bool isCompact)
    : VornEnumParameter (k, l, g, isCompact)
    , grouped (isGrouped)
{
    if (auto* translation = Translation::getInstance())
        translation->addChangeListener (this);
}

VornStringEnumParameter::~VornStringEnumParameter()
{
    if (auto* translation = Translation::getInstance())
        translation->removeChangeListener (this);
}

void VornStringEnumParameter::addItem (int id, const juce::String& itemLabel)
{
    // The text is translated at once, so the item reads correctly before any language change.
    appendItem ({ id, 0, 0, itemLabel, Translation::translate (itemLabel) });
}

void VornStringEnumParameter::setCustomItemText (const juce::String& itemLabel)
{
    auto text = Translation::translate (itemLabel);
    const auto relabel = [&] (Item& item)
    {
        item.label = itemLabel;
        item.text = text;
    };
    // The list version moves only when editItem reports that it found the custom item, so a list
    // without one keeps its version.
    if (editItem (customItemId, relabel))
        bumpListVersion();
}

void VornStringEnumParameter::retranslateItems()
{
    editItems (
        [] (Items& list)
        {
            for (auto& item : list)
                item.text = Translation::translate (item.label);
        });
    advanceListVersion();
}

juce::String VornStringEnumParameter::getItemLabel (int index) const
{
    return valueAt (index, &Item::label);
}

juce::String VornStringEnumParameter::getItemText (int index) const
{
    return valueAt (index, &Item::text);
}

juce::String VornStringEnumParameter::getValueText() const
{
    return valueOfId (getSelectedId(), &Item::text);
}

void VornStringEnumParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only broadcasts from the current Translation instance re-translate; a null source returns
    // early.
    if (source == nullptr || source != Translation::getInstance())
        return;

    // Texts are rebuilt before postChange so that listeners reading getItemText already see the
    // new language.
    retranslateItems();
    postChange();
}
