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
    auto text = Translation::translate (itemLabel);
    const juce::SpinLock::ScopedLockType lock (textLock);
    if (addIdLocked (id))
    {
        labels.add (itemLabel);
        texts.add (text);
    }
}

void VornStringEnumParameter::setCustomItemText (const juce::String& itemLabel)
{
    auto text = Translation::translate (itemLabel);
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        auto index = indexOfIdLocked (customItemId);
        if (!juce::isPositiveAndBelow (index, labels.size()))
            return;
        labels.set (index, itemLabel);
        texts.set (index, text);
    }
    bumpListVersion();
}

void VornStringEnumParameter::retranslateItems()
{
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        for (int i = 0; i < labels.size(); ++i)
            texts.set (i, Translation::translate (labels[i]));
    }
    advanceListVersion();
}

juce::String VornStringEnumParameter::getItemLabel (int index) const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return labels[index];
}

juce::String VornStringEnumParameter::getItemText (int index) const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return texts[index];
}

juce::String VornStringEnumParameter::getValueText() const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    auto selection = getSelectedId();
    return selection == -1 ? juce::String() : texts[indexOfIdLocked (selection)];
}

void VornStringEnumParameter::clearItems()
{
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        labels.clearQuick();
        texts.clearQuick();
    }
    VornEnumParameter::clearItems();
}

void VornStringEnumParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr || source != Translation::getInstance())
        return;

    retranslateItems();
    postChange();
}
