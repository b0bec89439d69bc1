#include "params/VornEnumParameter.h"

VornEnumParameter::VornEnumParameter (const juce::String& k, const juce::String& l, const juce::String& g,
                                      bool isCompact)
    : VornParameter (k, l, g)
    , compact (isCompact)
{
    type = listType;
}

bool VornEnumParameter::addIdLocked (int id)
{
    if (ids.contains (id))
        return false;
    ids.add (id);
    return true;
}

bool VornEnumParameter::addId (int id)
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return addIdLocked (id);
}

void VornEnumParameter::selectId (int id, bool quiet)
{
    if (indexOfId (id) < 0)
        id = -1;

    if (selected.exchange (id) != id)
        reportChange (quiet);
}

int VornEnumParameter::getNumItems() const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return ids.size();
}

int VornEnumParameter::getItemId (int index) const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return juce::isPositiveAndBelow (index, ids.size()) ? ids.getUnchecked (index) : -1;
}

int VornEnumParameter::indexOfId (int id) const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return indexOfIdLocked (id);
}

juce::Array<int> VornEnumParameter::getItemIds() const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return ids;
}

void VornEnumParameter::advanceListVersion() noexcept
{
    listVersion.store ((listVersion.load() + 1) % 100);
}

void VornEnumParameter::bumpListVersion()
{
    advanceListVersion();
    postChange();
}

void VornEnumParameter::clearItems()
{
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        ids.clearQuick();
    }
    selected.store (-1);
}
