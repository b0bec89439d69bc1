/*
 * Tests for how fingering maps are matched, chosen, sorted, read and written, along with sensor
 * calibration files, sensor takes and the loading of a very large map. A fingering text gives each
 * character one hole bit: the first character is bit 0, 'X' sets the bit in value, '?' clears it
 * from mask and counts as a wildcard, and anything else is an open hole. The tests after that
 * build entries from such texts with the helper. They check which entry bestFor picks, the order
 * sort leaves, what KorvelFiles keeps or refuses from hand-written files, and that
 * FingeringMapList loads in linear time.
 */
#include <gtest/gtest.h>

#include "VoiceFixtures.h"
#include "midi/FingeringMapList.h"
#include "midi/FingeringMapping.h"
#include "midi/KorvelFiles.h"
#include "midi/SensorTake.h"
#include "params/VornStringEnumParameter.h"
#include "support/TestSupport.h"

namespace cornavox::test
{

namespace
{
// Builds a mapping the way the tests need it, from fingering text plus an optional note and pitch,
// with both defaulting to 0.
FingeringMapping entry (const char* text, int note = 0, int pitch = 0)
{
    FingeringMapping m;
    m.setFingeringText (text);
    m.note = note;
    m.pitch = pitch;
    return m;
}

} // namespace

TEST (FingeringMapping, ReadsHoleTextsAndMatchesFingerings)
{
    struct Case
    {
        const char* text;
        int value, mask, wildcards;
        std::vector<int> matching, notMatching;
    };
    // For "X?OOOOOO", the X sets bit 0 (value 1) and the ? clears bit 1 from the mask (255 - 2 =
    // 253). A fingering matches when (f & mask) == value, so 3 & 253 = 1 matches and 5 & 253 = 5
    // does not.
    const Case cases[] = {
        { "X?OOOOOO", 1, 253, 1, { 1, 3 }, { 0, 2, 5 } },
        { "XXXXXXXX", 255, 255, 0, { 255 }, { 127, 0 } },
        { "", 0, 255, 0, { 0 }, { 1, 128 } }, // missing characters are open holes
        { "XoZ?", 1, 247, 1, { 1, 9 }, { 3 } }, // anything but X and ? is open
        { "????????", 0, 0, 8, { 0, 77, 255 }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto m = entry (c.text);
        EXPECT_EQ (m.value, c.value);
        EXPECT_EQ (m.mask, c.mask);
        EXPECT_EQ (m.wildcards, c.wildcards);
        for (int f : c.matching)
            EXPECT_TRUE (m.matches (f)) << f;
        for (int f : c.notMatching)
            EXPECT_FALSE (m.matches (f)) << f;
    }

    // The third argument is the character written for open holes, and wildcard bits come back as
    // '?'.
    EXPECT_EQ (FingeringMapping::fingeringToText (1, 253, 'O'), "X?OOOOOO");
    EXPECT_EQ (FingeringMapping::fingeringToText (0, 255, '0'), "00000000");
}

TEST (FingeringMapping, BestEntryHasFewestWildcardsAndTheFirstWinsATie)
{
    // Both entries match 249: the wildcard entry has value 248 and mask 252, and 249 & 252 = 248,
    // while the exact entry has value 249 and mask 255. The exact entry wins because it has no
    // wildcards against two.
    const int holes1and4to8 = 0b11111001;
    std::vector<FingeringMapping> list { entry ("??OXXXXX", 4), entry ("XOOXXXXX", 4, 10) };
    EXPECT_EQ (FingeringMapping::bestFor (list, holes1and4to8), 1);
    // 250 & 252 = 248 still fits the first entry, but 250 is not 249, so the exact entry is out.
    EXPECT_EQ (FingeringMapping::bestFor (list, 0b11111010), 0); // only the wildcard entry matches
    EXPECT_EQ (FingeringMapping::bestFor (list, 0), -1);

    std::vector<FingeringMapping> tie { entry ("X???????", 1), entry ("?X??????", 2) };
    // Both entries match 3 with seven wildcards each, so the lower index wins.
    EXPECT_EQ (FingeringMapping::bestFor (tie, 3), 0);
}

TEST (FingeringMapping, SortsByNoteThenAbsolutePitchThenValue)
{
    std::vector<FingeringMapping> list { entry ("OOOOOOOO", 3), entry ("OOOOOOOO", 2, -493), entry ("XOOOOOOO", 2),
                                         entry ("OOOOOOOO", 2), entry ("OOOOOOOO", -2, 600) };
    // Notes keep their sign, so -2 sorts first. Pitch sorts by size alone, so pitch -493 comes
    // after pitch 0 within note 2, and value breaks the tie between the two pitch-0 entries of
    // note 2.
    FingeringMapping::sort (list);
    std::vector<std::tuple<int, int, int>> order;
    for (auto& m : list)
        order.emplace_back (m.note, m.pitch, m.value);
    EXPECT_EQ (order,
               (std::vector<std::tuple<int, int, int>> {
                   { -2, 600, 0 }, { 2, 0, 0 }, { 2, 0, 1 }, { 2, -493, 0 }, { 3, 0, 0 } }));
}

TEST (KorvelFiles, MapFilesRoundTripAndTakeWhatTheyCan)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("a.KRM");
    ASSERT_TRUE (KorvelFiles::writeMapping (file, { entry ("X?OOOOOO", -2, -893), entry ("XXXXXXXX", 12) }).wasOk());

    Message error;
    auto read = KorvelFiles::readMapping (file, error);
    ASSERT_TRUE (read.has_value()) << error;
    ASSERT_EQ (read->size(), 2u);
    EXPECT_EQ ((*read)[0].mask, 253);
    EXPECT_EQ ((*read)[0].note, -2);
    EXPECT_EQ ((*read)[0].pitch, -893);
    EXPECT_EQ ((*read)[1].value, 255);
    // The written file holds the fingering as text and note and pitch as signed decimal
    // attributes.
    EXPECT_TRUE (file.loadFileAsString().contains ("fingering=\"X?OOOOOO\" note=\"-2\" pitch=\"-893\""));

    // Tag names play no part; absent attributes take their defaults; an entry
    // whose note or pitch the device cannot play is refused, never brought
    // into range (it would sound another note).
    writeText (file,
               "<ANY><ROW fingering=\"OX\"/><ROW note=\"99999999999\" pitch=\"-20000\"/>"
               "<ROW note=\"-400\"/><ROW pitch=\"8192\"/><ROW note=\"-127\" pitch=\"abc\"/>"
               "<ROW note=\"127\" pitch=\"-8192\"/></ANY>");
    // Filled with one message per row that was read but not kept. The read as a whole still
    // succeeds.
    std::vector<Message> refused;
    read = KorvelFiles::readMapping (file, error, &refused);
    ASSERT_TRUE (read.has_value()) << error;
    // Three of the six rows are kept. The kept rows at note -noteLimit and +noteLimit are read
    // unchanged, and the one whose pitch text is not a number ends up with pitch 0.
    ASSERT_EQ (read->size(), 3u);
    EXPECT_EQ ((*read)[0].value, 2);
    EXPECT_EQ ((*read)[0].note, 0);
    EXPECT_EQ ((*read)[1].note, -KorvelFiles::noteLimit);
    EXPECT_EQ ((*read)[1].pitch, 0);
    EXPECT_EQ ((*read)[2].note, KorvelFiles::noteLimit);
    EXPECT_EQ ((*read)[2].pitch, KorvelFiles::lowestPitch);
    ASSERT_EQ (refused.size(), 3u);
    // The refusal quotes the note as written, even when it overflows an int.
    EXPECT_TRUE (refused[0].inEnglish().contains ("note \"99999999999\"")) << refused[0];

    // An empty file, text that is not XML, unclosed tags, and bytes with a UTF-16 byte-order mark
    // each make the whole read fail with a non-empty error.
    for (const char* bad : { "", "not xml at all", "<MAPPING_CHANTER><MAPPING", "\xff\xfe<A/>" })
    {
        writeText (file, bad);
        error = {};
        EXPECT_FALSE (KorvelFiles::readMapping (file, error).has_value()) << bad;
        EXPECT_FALSE (error.isEmpty());
    }
    EXPECT_FALSE (KorvelFiles::readMapping (scratch.file ("missing.KRM"), error).has_value());
}

TEST (KorvelFiles, CalibrationRoundTripsAndIgnoresWhatNamesNoSlot)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("c.KRP");
    // Ten sensor slots, each with an on threshold and an off threshold.
    KorvelFiles::Calibration calibration;
    for (int i = 0; i < 10; ++i)
    {
        calibration.on[(size_t)i] = 100 + i;
        calibration.off[(size_t)i] = 1000 - i;
    }
    ASSERT_TRUE (KorvelFiles::writeCalibration (file, calibration).wasOk());

    Message error;
    // The second argument is the calibration the read starts from. Slots the file does not name
    // keep its values.
    auto read = KorvelFiles::readCalibration (file, {}, error);
    ASSERT_TRUE (read.has_value()) << error;
    EXPECT_EQ (read->on, calibration.on);
    EXPECT_EQ (read->off, calibration.off);
    EXPECT_TRUE (file.loadFileAsString().contains ("<SENSEUR id=\"9\" on=\"109\" off=\"991\"/>"));

    // Tag names are ignored here too. Ids 10 and -1 name no slot and are skipped. Slot 2 has no
    // off attribute, and slot 3 holds values outside the allowed range.
    writeText (file,
               "<X><calibrage><S id=\"2\" on=\"5\"/><S id=\"10\" on=\"7\" off=\"7\"/><S id=\"-1\" on=\"7\"/>"
               "<S id=\"3\" on=\"-4\" off=\"99999\"/></calibrage></X>");
    read = KorvelFiles::readCalibration (file, calibration, error);
    ASSERT_TRUE (read.has_value()) << error;
    auto expected = calibration;
    // Slot 2 takes off 0 for its missing attribute rather than keeping 991. Slot 3 is clamped to 0
    // and thresholdLimit. Unlike a mapping row, it is not refused.
    expected.on[2] = 5;
    expected.off[2] = 0;
    expected.on[3] = 0;
    expected.off[3] = KorvelFiles::thresholdLimit;
    EXPECT_EQ (read->on, expected.on);
    EXPECT_EQ (read->off, expected.off);

    // A root with no readings, broken markup, and an empty file each fail to read.
    for (const char* bad : { "<CONFIGURATION_CHANTER/>", "<<<", "" })
    {
        writeText (file, bad);
        EXPECT_FALSE (KorvelFiles::readCalibration (file, calibration, error).has_value()) << bad;
    }
}

TEST (SensorTake, MessagesAreAppendedInOrderWhenTheClockRestarts)
{
    // Each message added at a time; a replay restarts the clock at 0.
    struct Step
    {
        // The time passed to add.
        double at;
        // The time the take is expected to store for that message.
        float kept;
    };
    // The 0.25 and 0.0 steps arrive earlier than the last kept time of 1.0, so they are stored at
    // 1.0. The step at 1.5 is later and is kept as given.
    const Step steps[] = { { 0.5, 0.5f }, { 1.0, 1.0f }, { 0.25, 1.0f }, { 0.0, 1.0f }, { 1.5, 1.5f } };
    SensorTake take;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (take.add (steps[i].at, juce::MidiMessage::controllerEvent (1, 95, i)));
    ASSERT_EQ (take.size(), 5);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (take.messageAt (i).getControllerValue(), i);
        EXPECT_EQ (take.timeAt (i), steps[i].kept);
    }
}

// A map of 100,000 entries (a few megabytes of "<M/>") loads, sorts and lists
// in eight times what 12,500 take, not 64 (a scan of the list per entry took
// minutes).
TEST (FingeringMapList, AHundredThousandEntriesLoadInLinearTime)
{
    EngineParameters parameters;
    ScratchFolder scratch;
    constexpr int count = 100000;
    // The callback's arguments are ignored, because only the load's result and timing matter here.
    FingeringMapList map (*parameters.manager, scratch.folder(), [] (bool, int, int) {});
    auto loaded = Status::ok();

    // The first lambda writes a file of n entries before timing. The second is the timed load, and
    // the ratio compares the time for count with the time for count / 8.
    const auto growth = measureGrowth (
        count,
        [&] (int n)
        {
            juce::MemoryOutputStream text; // appending to a juce::String copies it each time
            text << "<MAPPING_CHANTER>";
            // Fingerings cycle through all 256 hole patterns and notes through 0..24, so many
            // entries share a note and sorting has real work to do.
            for (int i = 0; i < n; ++i)
                text << "<M fingering=\"" << FingeringMapping::fingeringToText (i % 256, 255, 'O') << "\" note=\""
                     << (i % 25) << "\"/>";
            text << "</MAPPING_CHANTER>";
            writeText (scratch.file ("huge.KRM"), text.toString());
        },
        [&] (int) { loaded = map.loadMappingFile ("huge.KRM"); });

    ASSERT_TRUE (loaded.wasOk()) << loaded.getMessage().inEnglish();
    EXPECT_LT (growth.ratio(), Growth::linearLimit)
        << growth.eighthSeconds << " s, then " << growth.fullSeconds << " s";
    ASSERT_EQ (map.getMappings().size(), static_cast<size_t> (count));
    // After sorting by note, the lowest note (0) is first and the highest (24) is last.
    EXPECT_EQ (map.getMappings().front().note, 0);
    EXPECT_EQ (map.getMappings().back().note, 24);
    // The SENSOR_MAPPING choice parameter gets one item per loaded entry.
    EXPECT_EQ (parameters.get<VornStringEnumParameter> ("SENSOR_MAPPING").getNumItems(), count);
}
} // namespace cornavox::test
