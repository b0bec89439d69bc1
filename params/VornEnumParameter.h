#pragma once

#include "params/VornParameter.h"
#include "platform/PublishedObject.h"

#include <mutex>
#include <unordered_set>
#include <vector>

/** A list parameter (type code 4): item ids in insertion order and the
    selected id, -1 for no selection.

    The list version (0..99) moves whenever the items change, so that widgets
    rebuild their menus. Items are filled on the message thread; selections may
    be made on any thread (the MIDI handling selects on the audio thread). The
    items in force are an immutable snapshot that each edit replaces whole, so
    lookups on any thread never wait, never lock and never allocate; a Refill
    puts a whole refill in force at once.
*/
class VornEnumParameter : public VornParameter
{
public:
    VornEnumParameter (const juce::String& key, const juce::String& label, const juce::String& group, bool compact);

    /** CT: while a Refill lives, clearItems, addItem and the other item edits
        of its list are gathered and put in force together when it ends, so
        other threads (the audio thread selecting a note) find the old items
        or the new ones, never a list half filled. Lookups and selections made
        meanwhile see the old items: select once it has ended. */
    class Refill
    {
    public:
        explicit Refill (VornEnumParameter& list);
        ~Refill();
        Refill (const Refill&) = delete;
        Refill& operator= (const Refill&) = delete;

    private:
        VornEnumParameter& list;
    };

    /** CT: appends the id; false (and nothing changes) when it is already present. */
    bool addId (int id);

    /** ANY: selects id when the list holds it, else -1; then the change protocol. */
    void selectId (int id, bool quiet);

    /** ANY: the selected id, or -1. */
    int getSelectedId() const noexcept { return selected.load(); }
    /** ANY */
    int getNumItems() const;
    /** ANY: the id at index, or -1 out of range. */
    int getItemId (int index) const;
    /** ANY: the index of id, or -1. */
    int indexOfId (int id) const;
    /** ANY: a copy of every id in list order. */
    juce::Array<int> getItemIds() const;

    /** ANY: 0..99. */
    int getListVersion() const noexcept { return listVersion.load(); }
    /** ANY: a compact list opens as a drop-down menu even in touch-screen mode. */
    bool isCompact() const noexcept { return compact; }

    /** CT: list version + 1 (modulo 100), then a change message. Fillers call
        it once after adding or changing items. */
    void bumpListVersion();

    /** CT: empties the list and selects -1, without owner call or change message. */
    virtual void clearItems();

    /** ANY: the display text of the item at index; empty out of range. */
    virtual juce::String getItemText (int index) const = 0;

protected:
    /** One item; each kind of list uses the fields it needs. */
    struct Item
    {
        int id = -1;
        int note = 0; ///< note lists: the MIDI note
        int mark = 0; ///< note lists: 1 for a highlighted note
        juce::String label; ///< string lists: the translation label or plain text
        juce::String text; ///< the display text: translated text or note name
    };
    using Items = std::vector<Item>;

    /** ANY: the result of reader called with the items in force (lock-free; see PublishedObject). */
    template <typename Reader> decltype (auto) readItems (Reader&& reader) const
    {
        return items.read (std::forward<Reader> (reader));
    }

    /** ANY: the item at index of items, or nullptr. */
    static const Item* itemAt (const Items& items, int index) noexcept;
    /** ANY: the item with id in items, or nullptr. */
    static const Item* itemWithId (const Items& items, int id) noexcept;

    /** ANY: a field of the item at index, or fallback when there is none. */
    template <typename Value> Value valueAt (int index, Value Item::*field, Value fallback = {}) const
    {
        return readItems (
            [&] (const Items& list)
            {
                auto* item = itemAt (list, index);
                return item != nullptr ? item->*field : fallback;
            });
    }

    /** ANY: a field of the item with id, or fallback when there is none. */
    template <typename Value> Value valueOfId (int id, Value Item::*field, Value fallback = {}) const
    {
        return readItems (
            [&] (const Items& list)
            {
                auto* item = itemWithId (list, id);
                return item != nullptr ? item->*field : fallback;
            });
    }

    /** CT: changes the items by edit: a copy is edited and put in force whole,
        or, while a Refill lives, the refill's items are edited. */
    template <typename Edit> void editItems (Edit&& edit)
    {
        const std::lock_guard<std::mutex> guard (editLock);
        if (refill != nullptr)
            edit (*refill);
        else
            items.publishEdited (std::forward<Edit> (edit));
    }

    /** CT: appends item unless its id is present (see editItems); true when appended.
        Within a Refill the ids are looked up in a set, so a refill of n items takes
        time in proportion to n; each append outside one copies the whole list. */
    bool appendItem (const Item& item);

    /** CT: changes the item with id by edit (see editItems); false when there is none. */
    template <typename Edit> bool editItem (int id, Edit&& edit)
    {
        bool found = false;
        editItems (
            [&] (Items& list)
            {
                for (auto& item : list)
                    if (item.id == id)
                    {
                        edit (item);
                        found = true;
                        break;
                    }
            });
        return found;
    }

    /** List version + 1 without a change message. */
    void advanceListVersion() noexcept;

private:
    PublishedObject<Items> items { std::make_unique<Items>() };
    std::mutex editLock; // serialises edits; readers never take it
    std::unique_ptr<Items> refill; // the items of the Refill under way
    std::unordered_set<int> refillIds; // their ids

    std::atomic<int> selected { -1 };
    std::atomic<int> listVersion { 0 };
    const bool compact;
};
