/*
 * Tests the list parameters, string and note enumerations, through probes that count calls to the
 * owner and deliveries to listeners. Each list keeps its ids unique and has a list version that
 * wraps at 100 and rises when the texts it shows change. Those texts follow the global LANGUAGE
 * and NOTATION parameters. A Refill held around clearItems and addItem makes another thread see
 * the old items or the new ones, never a mix, and refill time grows linearly with the item count.
 */
#include <gtest/gtest.h>

#include "params/NotationManager.h"
#include "params/Translation.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "support/ParameterProbes.h"

#include <atomic>
#include <thread>

namespace cornavox::test
{

TEST (ListParameter, IdsAreUniqueAndUnknownIdsSelectNothing)
{
    // The second addId of 3 is refused, so the id list holds a single 3.
    VornStringEnumParameter list ("L", "_l", "_g");
    EXPECT_TRUE (list.addId (3));
    EXPECT_FALSE (list.addId (3));
    EXPECT_EQ (list.getItemIds(), juce::Array<int> ({ 3 }));

    // Each case runs twice: a quiet selection must not call the owner, but listeners are told in
    // both runs.
    for (bool quiet : { false, true })
    {
        SCOPED_TRACE (quiet ? "quiet" : "notifying");
        VornStringEnumParameter l ("L", "_l", "_g");
        for (int id : { 1, 2, 3 })
            l.addItem (id, "item " + juce::String (id));
        l.selectId (2, true);
        OwnerProbe owner;
        l.setOwner (&owner);
        ListenerProbe listener (l);

        // An unknown id is not kept: the selection drops from 2 to -1 with empty text, and counts
        // as one change.
        l.selectId (7, quiet);
        EXPECT_EQ (l.getSelectedId(), -1);
        EXPECT_EQ (l.getValueText(), "");
        EXPECT_EQ (owner.calls, quiet ? 0 : 1);
        EXPECT_EQ (listener.delivered(), 1);

        // With the selection already at -1, neither -1 nor another unknown id changes anything, so
        // nothing is told.
        l.selectId (-1, quiet);
        l.selectId (9, quiet);
        EXPECT_EQ (owner.calls, quiet ? 0 : 1);
        EXPECT_EQ (listener.delivered(), 0);

        l.selectId (3, quiet);
        EXPECT_EQ (l.getValueText(), "item 3");
        // Clearing drops the selection to -1 and all items, and an index past the end gives empty
        // text.
        l.clearItems();
        EXPECT_EQ (l.getSelectedId(), -1);
        EXPECT_EQ (l.getNumItems(), 0);
        EXPECT_EQ (l.getItemText (0), "");
        EXPECT_EQ (owner.calls, quiet ? 0 : 2);
        EXPECT_EQ (listener.delivered(), 1); // the selection of 3 only
    }
}

TEST (ListParameter, VersionsAndCustomItem)
{
    VornStringEnumParameter types ("MIDI_CHANTER_TYPE_DEFAULT", "_t", "_midi");
    types.addItem (1, "Generic");
    ListenerProbe listener (types);
    auto start = types.getListVersion();

    // The custom text applies only to item 1000, so while that item is missing the version stays
    // and nothing is delivered.
    types.setCustomItemText ("_default_midi_chanter"); // no item 1000 yet
    EXPECT_EQ (types.getListVersion(), start);
    EXPECT_EQ (listener.delivered(), 0);

    types.addItem (1000, "x");
    // Item 1000 sits at index 1, so its text and label both change, and the version rises by one
    // with one delivery.
    types.setCustomItemText ("Default (Generic)");
    EXPECT_EQ (types.getItemText (1), "Default (Generic)");
    EXPECT_EQ (types.getItemLabel (1), "Default (Generic)");
    EXPECT_EQ (types.getListVersion(), (start + 1) % 100);
    EXPECT_EQ (listener.delivered(), 1);

    // One earlier rise plus 99 bumps makes 100 steps, which wraps back to start; bumps deliver
    // nothing to listeners.
    for (int i = 0; i < 99; ++i)
        types.bumpListVersion();
    EXPECT_EQ (types.getListVersion(), start);
    EXPECT_EQ (listener.delivered(), 1);
}

TEST (ListParameter, NoteListsByIndexAndById)
{
    VornNoteEnumParameter notes ("MIDI_CHANTER_IN_NOTE", "_in", "_midi");
    EXPECT_FALSE (notes.isCompact());
    notes.addItem (1, 60, 0);
    notes.addItem (2, 61, 1);
    notes.addItem (3, 130, 0);
    // The repeated id 2 is refused, so three items remain. Note 60 reads C3, note 130 (above
    // MIDI's 127) reads "-", and unknown id 42 gives note 0 and mark 0.
    notes.addItem (2, 10, 0); // refused

    EXPECT_EQ (notes.getNumItems(), 3);
    EXPECT_EQ (notes.getItemText (0), "C3");
    EXPECT_EQ (notes.getItemText (2), "-");
    EXPECT_EQ (notes.getNoteForId (2), 61);
    EXPECT_EQ (notes.getMarkForId (2), 1);
    EXPECT_EQ (notes.getNoteForId (42), 0);
    EXPECT_EQ (notes.getMarkForId (42), 0);

    ListenerProbe listener (notes);
    // The text becomes D3 and the mark stays 1; unknown id 9 then changes nothing and delivers
    // nothing.
    notes.setNoteForId (2, 62);
    EXPECT_EQ (notes.getItemText (1), "D3");
    EXPECT_EQ (notes.getItemMark (1), 1);
    EXPECT_EQ (listener.delivered(), 1);
    notes.setNoteForId (9, 62);
    EXPECT_EQ (listener.delivered(), 0);

    notes.selectId (2, true);
    EXPECT_EQ (notes.getValueText(), "D3");
}

TEST (ListParameter, TextsFollowLanguageAndNotation)
{
    FreshModel fresh;
    VornStringEnumParameter list ("L", "_l", "_g", true, true);
    EXPECT_TRUE (list.isGrouped());
    EXPECT_TRUE (list.isCompact());
    // "_error" has a translation; "_no_such_label" has none, so it shows as its key in either
    // language.
    list.addItem (1, "_error");
    list.addItem (2, "_no_such_label");
    list.selectId (1, true);
    VornNoteEnumParameter notes ("N", "_n", "_g");
    notes.addItem (1, 60, 0);
    ListenerProbe listListener (list), noteListener (notes);
    auto listVersion = list.getListVersion();
    auto noteVersion = notes.getListVersion();

    EXPECT_EQ (list.getValueText(), "Error");
    EXPECT_EQ (list.getItemText (1), "_no_such_label");

    // Language id 2 gives French texts, bumps the version once and delivers once to the list's
    // listener.
    VornParameterManager::requireGlobalParameter<VornEnumParameter> ("LANGUAGE").selectId (2, false);
    EXPECT_EQ (listListener.delivered(), 1);
    EXPECT_EQ (list.getValueText(), "Erreur");
    EXPECT_EQ (list.getItemText (1), "_no_such_label");
    EXPECT_EQ (list.getListVersion(), (listVersion + 1) % 100);

    // Notation id 2 renames note 60 from C3 to Do3.
    VornParameterManager::requireGlobalParameter<VornEnumParameter> ("NOTATION").selectId (2, false);
    EXPECT_EQ (noteListener.delivered(), 1);
    EXPECT_EQ (notes.getItemText (0), "Do3");
    EXPECT_EQ (notes.getListVersion(), (noteVersion + 1) % 100);
}

TEST (ListParameter, ARefillIsSeenWholeByOtherThreads)
{
    // The chanter refills its note list on a transposition while the audio
    // thread selects notes in it: a lookup finds the old items or the new ones.
    VornNoteEnumParameter notes ("CHANTER_NOTE", "_n", "_g");
    for (int id = 1; id <= 9; ++id)
        notes.addItem (id, 60 + id, 0);

    std::atomic<bool> done { false };
    std::atomic<int> lookups { 0 }, misses { 0 };
    std::thread audio (
        [&]
        {
            while (!done.load())
            {
                const int note = notes.getNoteForId (5);
                // Round parity sets id 5's note: 60+5 on even rounds, 66 on odd ones; its index
                // must stay 4 throughout.
                if (notes.indexOfId (5) != 4 || (note != 65 && note != 66))
                    ++misses;
                ++lookups;
            }
        });

    // At least 2000 rounds, and on until the reader has made 1000 lookups, so refills overlap its
    // reads.
    for (int round = 1; round <= 2000 || lookups.load() < 1000; ++round)
    {
        const VornEnumParameter::Refill refill (notes);
        notes.clearItems();
        for (int id = 1; id <= 9; ++id)
            notes.addItem (id, 60 + id + round % 2, 0);
        // Inside the first refill the new note 66 is not yet seen: new items show only when the
        // Refill ends.
        if (round == 1)
            EXPECT_EQ (notes.getNoteForId (5), 65); // still the old items
    }
    done.store (true);
    audio.join();

    EXPECT_EQ (misses.load(), 0);
    EXPECT_EQ (notes.getNumItems(), 9);
    EXPECT_EQ (notes.getItemText (4), NotationManager::getNoteName (notes.getItemNote (4)));
}

// A refill looks ids up in a set: 100,000 items (a library of 100 folders of
// 999 presets lists that many) take eight times what 12,500 take, not 64
// (a scan of the list per item took minutes).
TEST (ListParameter, ARefillOfAHundredThousandItemsIsLinear)
{
    constexpr int count = 100000;
    VornStringEnumParameter list ("L", "_l", "_g");
    const auto growth = measureGrowth (
        count, [] (int) {},
        [&] (int n)
        {
            const VornEnumParameter::Refill refill (list);
            list.clearItems();
            for (int id = 1; id <= n; ++id)
                list.addItem (id, "item");
            // Adding n/2 again is refused, so the list ends with exactly n items.
            list.addItem (n / 2, "again");
        });
    EXPECT_LT (growth.ratio(), Growth::linearLimit)
        << growth.eighthSeconds << " s, then " << growth.fullSeconds << " s";
    EXPECT_EQ (list.getNumItems(), count) << "an id already there is not added again";
    EXPECT_EQ (list.getItemId (count - 1), count);

    // A refill starting from the items there keeps refusing their ids.
    {
        // This refill starts without clearItems, so the existing ids stay, 7 is refused and only
        // count+1 is added.
        const VornEnumParameter::Refill refill (list);
        list.addItem (7, "seven again");
        list.addItem (count + 1, "new");
    }
    EXPECT_EQ (list.getNumItems(), count + 1);
}
} // namespace cornavox::test
