/*
 * Tests for Transposer, a map of note pairs in which each pair links an input note to an output
 * note. offsetForNote gives output minus input, and mappedNote adds that offset to a note.
 * setNoteMapping takes an offset rather than an output note, and an offset of 0 removes the pair.
 * pairsOf flattens the map into (in, out) pairs in stored order, so each test compares the whole
 * contents and their order at once. The tests cover editing, duplicate pairs from XML, default and
 * out-of-range attributes, the save/load round trip, and copying pairs between maps.
 */
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "midi/Transposer.h"

namespace
{
// Reads the pairs by index from 0 to getNumPairs() - 1, so the vector keeps the map's own order
// and comparisons also check where a pair sits.
std::vector<std::pair<int, int>> pairsOf (const Transposer& map)
{
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < map.getNumPairs(); ++i)
        pairs.emplace_back (map.getNoteIn (i), map.getNoteOut (i));
    return pairs;
}

using Pairs = std::vector<std::pair<int, int>>;
} // namespace

TEST (Transposer, NewMapIsCustomAndEmpty)
{
    Transposer map;
    // A fresh map is expected to be named "_custom" with id -2 and no pairs, so any note, even a
    // negative one, maps to itself with offset 0.
    EXPECT_EQ (map.getName(), "_custom");
    EXPECT_EQ (map.getId(), -2);
    EXPECT_EQ (map.getNumPairs(), 0);
    EXPECT_EQ (map.offsetForNote (5), 0);
    EXPECT_EQ (map.mappedNote (-3), -3);
}

TEST (Transposer, SetNoteMappingAddsChangesAndRemoves)
{
    Transposer map;
    // The second argument is an offset: (5, 2) stores the pair 5 → 7.
    map.setNoteMapping (5, 2);
    EXPECT_EQ (pairsOf (map), (Pairs { { 5, 7 } }));
    EXPECT_EQ (map.offsetForNote (5), 2);
    EXPECT_EQ (map.mappedNote (5), 7);

    map.setNoteMapping (-1, -2);
    // Changing the offset of note 5 edits its existing pair in place rather than appending a new
    // one, so 5 → 4 still comes before -1 → -3.
    map.setNoteMapping (5, -1);
    EXPECT_EQ (pairsOf (map), (Pairs { { 5, 4 }, { -1, -3 } }));

    map.setNoteMapping (5, 0);
    EXPECT_EQ (pairsOf (map), (Pairs { { -1, -3 } }));
    EXPECT_EQ (map.offsetForNote (5), 0);

    // Offset 0 on a note with no pair must neither remove anything nor store a neutral 9 → 9 pair.
    map.setNoteMapping (9, 0); // nothing to remove, nothing added
    EXPECT_EQ (map.getNumPairs(), 1);
}

TEST (Transposer, FirstPairWinsAndMappingTouchesEveryDuplicate)
{
    // The tags here are T and N, while the tests below use TRANSPOSER/NOTE and Transposer/Note, so
    // the load is expected to read children by their attributes whatever their tag. Note 3 appears
    // twice, and offsetForNote takes the first pair: 4 - 3 = 1.
    auto xml = juce::parseXML (R"(<T><N noteIn="3" noteOut="4"/><N noteIn="3" noteOut="1"/></T>)");
    Transposer map;
    map.loadFromXml (*xml);
    EXPECT_EQ (map.offsetForNote (3), 1);

    // The mapping rewrites every pair for note 3, so both become 3 → 8, and offset 0 then removes
    // both.
    map.setNoteMapping (3, 5);
    EXPECT_EQ (pairsOf (map), (Pairs { { 3, 8 }, { 3, 8 } }));
    map.setNoteMapping (3, 0);
    EXPECT_EQ (map.getNumPairs(), 0);
}

TEST (Transposer, LoadSkipsNeutralChildrenAndDefaultsMissingValues)
{
    // Expected result, child by child: 1 → 2 is kept; 4 → 4 is neutral and skipped; a missing
    // noteIn reads as 0, giving 0 → -2; a missing noteOut reads as 0, giving 7 → 0; an empty NOTE
    // is 0 → 0 and is skipped; "x" reads as 0, giving 0 → 3.
    auto xml = juce::parseXML (R"(<TRANSPOSER>
        <NOTE noteIn="1" noteOut="2"/>
        <NOTE noteIn="4" noteOut="4"/>
        <NOTE noteOut="-2"/>
        <NOTE noteIn="7"/>
        <NOTE/>
        <NOTE noteIn="x" noteOut="3"/>
    </TRANSPOSER>)");
    Transposer map;
    // This pair must be gone after the load, which shows that a load replaces the pairs instead of
    // merging with them.
    map.setNoteMapping (11, 1); // replaced by the load
    map.loadFromXml (*xml);

    // No name attribute is given, and the load is expected to name the map "GHB" and reset the id
    // to -2.
    EXPECT_EQ (map.getName(), "GHB");
    EXPECT_EQ (map.getId(), -2);
    EXPECT_EQ (pairsOf (map), (Pairs { { 1, 2 }, { 0, -2 }, { 7, 0 }, { 0, 3 } }));
}

// Offsets reach the MIDI mapper's additions: pairs beyond 127 semitones, or
// beyond int, are refused with one warning for the map, never wrapped.
TEST (Transposer, LoadRefusesPairsBeyondTheirRangeWithOneWarning)
{
    // Only -127 → 127 is expected to survive. noteIn 128, values at or beyond the int limits and
    // 99999999999 are refused. The kept pair's offset of 254 shows that the limit applies to each
    // note value, not to the difference between them.
    auto xml = juce::parseXML (R"(<Transposer name="odd">
        <Note noteIn="-2" noteOut="2147483647"/>
        <Note noteIn="-2147483648" noteOut="0"/>
        <Note noteIn="128" noteOut="1"/>
        <Note noteIn="3" noteOut="99999999999"/>
        <Note noteIn="-127" noteOut="127"/>
    </Transposer>)");
    // Records the alerts raised during this test: four refused pairs must produce a single alert
    // for the whole map.
    cornavox::test::RecordedAlerts alerts;
    Transposer map;
    map.loadFromXml (*xml);

    EXPECT_EQ (pairsOf (map), (Pairs { { -127, 127 } }));
    EXPECT_EQ (map.offsetForNote (-127), 254);
    ASSERT_EQ (alerts.titles, juce::StringArray ("Note pairs refused"));
    // The alert text quotes each refused pair's attributes exactly as written in the XML.
    EXPECT_TRUE (alerts.texts[0].contains ("noteIn \"-2\" noteOut \"2147483647\"")) << alerts.texts[0];
    EXPECT_TRUE (alerts.texts[0].contains ("noteOut \"99999999999\"")) << alerts.texts[0];
}

TEST (Transposer, SaveAndLoadKeepPairsAndNameButNotId)
{
    Transposer map;
    map.setName ("_mode_dorian");
    map.setId (1);
    map.setNoteMapping (4, -1);
    map.setNoteMapping (1, 1);
    map.setNoteMapping (-8, -1);

    // The preset already holds an "Other" child, so the saved Transposer must be appended at index
    // 1 instead of replacing anything.
    juce::XmlElement preset ("MIDI");
    preset.createNewChildElement ("Other");
    map.saveToXml (preset);

    auto* saved = preset.getChildElement (1);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "Transposer");
    // The id is not saved, so loading resets it to -2 even though back was given id 7.
    EXPECT_FALSE (saved->hasAttribute ("id"));
    EXPECT_EQ (saved->getChildElement (0)->getTagName(), "Note");

    Transposer back;
    back.setId (7);
    // Going through toString and parseXML checks that the pairs and the name survive text
    // serialisation, not just the element in memory.
    back.loadFromXml (*juce::parseXML (preset.toString())->getChildElement (1));
    EXPECT_EQ (back.getName(), "_mode_dorian");
    EXPECT_EQ (back.getId(), -2);
    EXPECT_EQ (pairsOf (back), pairsOf (map));
}

TEST (Transposer, AssignPairsKeepsNameAndId)
{
    Transposer source;
    source.setName ("_mode_ionian");
    source.setId (3);
    source.setNoteMapping (1, 1);

    Transposer target;
    target.setNoteMapping (2, 1);
    // assignPairs replaces the target's own 2 → 3 pair with the source's pairs and leaves the
    // target's name and id untouched.
    target.assignPairs (source);
    EXPECT_EQ (target.getName(), "_custom");
    EXPECT_EQ (target.getId(), -2);
    EXPECT_EQ (pairsOf (target), (Pairs { { 1, 2 } }));

    // Clearing the target leaves the source with its pair, so the two maps do not share storage.
    target.clearPairs();
    EXPECT_EQ (target.getNumPairs(), 0);
    EXPECT_EQ (source.getNumPairs(), 1);
}
