/*
 * Implements the list parameter's item store. Every edit takes one mutex. Outside a Refill, an
 * edit replaces the published snapshot with an edited copy; while a Refill is open, it edits a
 * private refill list that the Refill's destructor publishes in one step. Lookups read only the
 * published snapshot. The selection is an atomic id checked against the current items.
 */
#include "params/VornEnumParameter.h"

VornEnumParameter::VornEnumParameter (const juce::String& k, const juce::String& l, const juce::String& g,
                                      bool isCompact)
    : VornParameter (k, l, g)
    , compact (isCompact)
{
    type = listType;
}

VornEnumParameter::Refill::Refill (VornEnumParameter& l)
    : list (l)
{
    // The refill starts as a copy of the items in force, so edits made during it build on the old
    // list; the id set mirrors that copy so appendItem can reject duplicates without scanning.
    const std::lock_guard<std::mutex> guard (list.editLock);
    jassert (list.refill == nullptr);
    list.refill = std::make_unique<Items> (list.items.get());
    for (auto& item : *list.refill)
        list.refillIds.insert (item.id);
}

VornEnumParameter::Refill::~Refill()
{
    const std::lock_guard<std::mutex> guard (list.editLock);
    // Publishing moves the refill out and leaves refill null, so later edits again work on a copy
    // of the snapshot.
    list.items.publish (std::move (list.refill));
    list.refillIds.clear();
}

const VornEnumParameter::Item* VornEnumParameter::itemAt (const Items& items, int index) noexcept
{
    return juce::isPositiveAndBelow (index, static_cast<int> (items.size())) ? &items[static_cast<size_t> (index)]
                                                                             : nullptr;
}

const VornEnumParameter::Item* VornEnumParameter::itemWithId (const Items& items, int id) noexcept
{
    for (auto& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

bool VornEnumParameter::appendItem (const Item& item)
{
    {
        const std::lock_guard<std::mutex> guard (editLock);
        if (refill != nullptr)
        {
            // The insert reports false when the id is already in the set, and the duplicate is
            // dropped.
            if (!refillIds.insert (item.id).second)
                return false;
            refill->push_back (item);
            return true;
        }
    }

    // Outside a Refill the duplicate check is a linear scan of the copy being edited.
    bool appended = false;
    editItems (
        [&] (Items& list)
        {
            if (itemWithId (list, item.id) == nullptr)
            {
                list.push_back (item);
                appended = true;
            }
        });
    return appended;
}

bool VornEnumParameter::addId (int id)
{
    return appendItem ({ id, 0, 0, {}, {} });
}

void VornEnumParameter::selectId (int id, bool quiet)
{
    // An id absent from the list becomes -1, so selecting an unknown id clears the selection.
    if (indexOfId (id) < 0)
        id = -1;

    // exchange returns the old id: selecting 3 twice reports only the first time, and selecting an
    // unknown id while nothing is selected reports nothing.
    if (selected.exchange (id) != id)
        reportChange (quiet);
}

int VornEnumParameter::getNumItems() const
{
    return readItems ([] (const Items& list) { return static_cast<int> (list.size()); });
}

int VornEnumParameter::getItemId (int index) const
{
    return valueAt (index, &Item::id, -1);
}

int VornEnumParameter::indexOfId (int id) const
{
    return readItems (
        [id] (const Items& list)
        {
            auto* item = itemWithId (list, id);
            // The pointer difference from the start of the vector is the item's index.
            return item != nullptr ? static_cast<int> (item - list.data()) : -1;
        });
}

juce::Array<int> VornEnumParameter::getItemIds() const
{
    return readItems (
        [] (const Items& list)
        {
            juce::Array<int> ids;
            ids.ensureStorageAllocated (static_cast<int> (list.size()));
            for (auto& item : list)
                ids.add (item.id);
            return ids;
        });
}

void VornEnumParameter::advanceListVersion() noexcept
{
    // Wraps after 99: version 99 becomes 0.
    listVersion.store ((listVersion.load() + 1) % 100);
}

void VornEnumParameter::bumpListVersion()
{
    advanceListVersion();
    postChange();
}

void VornEnumParameter::clearItems()
{
    editItems ([] (Items& list) { list.clear(); });
    {
        const std::lock_guard<std::mutex> guard (editLock);
        refillIds.clear();
    }
    // Stored directly, so no owner call or change message follows.
    selected.store (-1);
}
