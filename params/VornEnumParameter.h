#pragma once

#include "params/VornParameter.h"

/** A list parameter (type code 4): item ids in insertion order and the
    selected id, -1 for no selection.

    The list version (0..99) moves whenever the items change, so that widgets
    rebuild their menus. Items are filled on the message thread; selections may
    be made on any thread (the MIDI handling selects on the audio thread). The
    item arrays are guarded by a short lock, so a refill never races a lookup.
*/
class VornEnumParameter : public VornParameter
{
public:
    VornEnumParameter (const juce::String& key, const juce::String& label, const juce::String& group, bool compact);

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

    /** CT: empties every item array and selects -1, without owner call or change message. */
    virtual void clearItems();

    /** ANY: the display text of the item at index; empty out of range. */
    virtual juce::String getItemText (int index) const = 0;

protected:
    /** These expect textLock to be held. */
    bool addIdLocked (int id);
    int indexOfIdLocked (int id) const { return ids.indexOf (id); }

    /** List version + 1 without a change message. */
    void advanceListVersion() noexcept;

private:
    juce::Array<int> ids;
    std::atomic<int> selected { -1 };
    std::atomic<int> listVersion { 0 };
    const bool compact;
};
