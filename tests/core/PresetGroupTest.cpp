#include <gtest/gtest.h>

#include "engine/PresetGroup.h"
#include "engine/ProgramChangeCsv.h"

namespace
{
/** A folder from a compact description: "A" a user preset, "A*" a factory
    (read-only) one, "-" a preset without a name. */
std::unique_ptr<PresetGroup> folderOf (const juce::StringArray& presets)
{
    auto folder = std::make_unique<PresetGroup> ("F", false, 0);
    for (auto& p : presets)
    {
        auto preset = std::make_unique<juce::XmlElement> ("PRESET");
        if (p != "-")
            preset->setAttribute ("NAME", p.trimCharactersAtEnd ("*"));
        if (p.endsWith ("*"))
        {
            preset->setAttribute ("FACTORY", "1");
            preset->setAttribute ("READONLY", "1");
        }
        folder->addPreset (std::move (preset));
    }
    return folder;
}

juce::String describeGroup (const PresetGroup& folder)
{
    juce::StringArray names;
    for (int i = 0; i < folder.size(); ++i)
        names.add (PresetGroup::nameOf (*folder.getPreset (i))
                   + (PresetGroup::isReadOnly (*folder.getPreset (i)) ? "*" : ""));
    return names.joinIntoString (",");
}
} // namespace

TEST (PresetGroup, MergeKeepsUserPresetsAndStoresWhatTheyReplace)
{
    struct Case
    {
        juce::StringArray into, from;
        const char *folder, *store;
    } cases[] = {
        { { "A" }, { "A*" }, "A", "A*" }, // user first
        { { "A*" }, { "A" }, "A", "A*" }, // factory first
        { { "A*", "B*" }, { "B", "A" }, "B,A", "A*,B*" },
        { { "A", "A" }, { "A" }, "A,A", "A" }, // three of one name: only the last goes
        { { "A", "B" }, { "C" }, "A,B,C", "" },
        { { "-" }, { "DEFAULT" }, "DEFAULT", "DEFAULT" }, // a missing name is "DEFAULT"
        { { "A*" }, { "A*" }, "A*", "A*" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.into.joinIntoString (",") + " + " + c.from.joinIntoString (","));
        auto into = folderOf (c.into);
        auto from = folderOf (c.from);
        PresetGroup store ("UNUSED_FACTORY_PRESET", false, 0);
        auto moved = into->mergeFrom (*from, store);
        EXPECT_EQ (describeGroup (*into), c.folder);
        EXPECT_EQ (describeGroup (store), c.store);
        EXPECT_EQ (moved, store.size());
        EXPECT_EQ (from->size(), 0);
    }
}

TEST (PresetGroup, ParseListMakesFoldersAndMarksFactoryPresets)
{
    for (bool factory : { false, true })
    {
        SCOPED_TRACE (factory ? "factory" : "user");
        auto root = juce::parseXML (R"(<VORN_PRESET_LIST NAME="Root">
            <PRESET NAME="r1"/>
            <LIST_GROUP NAME="G1"><PRESET NAME="g1"/><OTHER/><PRESET NAME="g2"/></LIST_GROUP>
            <preset NAME="wrong case"/>
            <LIST_GROUP><PRESET NAME="u"/></LIST_GROUP>
            <PRESET NAME="r2"><VOICE ISCHANTER="1"><NOTE NAME="n"/></VOICE></PRESET>
          </VORN_PRESET_LIST>)");
        ASSERT_NE (root, nullptr);
        int count = 4;
        auto folders = PresetGroup::parseList (*root, factory, count);
        EXPECT_EQ (count, factory ? 5 : 4);
        // The presets are taken out of the document, not copied.
        EXPECT_EQ (root->getNumChildElements(), 0);
        ASSERT_EQ (folders.size(), 3u);

        // LIST_GROUP folders first, never factory; the root folder last.
        const char* names[] = { "G1", "USER", "Root" };
        const char* presets[] = { "g1,g2", "u", "r1,r2" };
        for (size_t i = 0; i < 3; ++i)
        {
            auto& folder = *folders[i];
            EXPECT_EQ (folder.getName(), names[i]);
            EXPECT_EQ (folder.isFactory(), factory && i == 2);
            EXPECT_EQ (folder.getOrder(), factory && i == 2 ? 5 : 0);
            auto text = describeGroup (folder);
            EXPECT_EQ (text.removeCharacters ("*"), presets[i]);
            for (int p = 0; p < folder.size(); ++p)
            {
                EXPECT_EQ (PresetGroup::isReadOnly (*folder.getPreset (p)), factory);
                EXPECT_EQ (PresetGroup::isFactoryPreset (*folder.getPreset (p)), factory);
            }
        }
        // Presets are taken whole.
        auto* r2 = folders[2]->getPreset (1);
        ASSERT_NE (r2->getChildByName ("VOICE"), nullptr);
        EXPECT_NE (r2->getChildByName ("VOICE")->getChildByName ("NOTE"), nullptr);
    }

    int count = 0;
    for (auto text : { "<VORN_PRESET_LIST NAME='x'/>", "<VORN_PRESET_LIST>just text</VORN_PRESET_LIST>",
                       "<VORN_PRESET_LIST><OTHER/></VORN_PRESET_LIST>" })
    {
        auto empty = juce::parseXML (text);
        ASSERT_NE (empty, nullptr);
        EXPECT_TRUE (PresetGroup::parseList (*empty, true, count).empty()) << text;
    }
    // Only a root with a child element counts as a list read.
    EXPECT_EQ (count, 1);
}

TEST (PresetGroup, NamesCompareIgnoringCaseAccentsIncluded)
{
    auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    EXPECT_EQ (PresetGroup::compareNames ("abc", "ABC"), 0);
    EXPECT_EQ (PresetGroup::compareNames (utf8 ("\xc3\xa9t\xc3\xa9"), utf8 ("\xc3\x89T\xc3\x89")), 0); // été, ÉTÉ
    EXPECT_LT (PresetGroup::compareNames ("Zoo", utf8 ("\xc3\xa9t\xc3\xa9")), 0); // accented letters come after Z
    EXPECT_LT (PresetGroup::compareNames ("a", "B"), 0);
    EXPECT_LT (PresetGroup::compareNames ("ab", "abc"), 0);
    EXPECT_GT (PresetGroup::compareNames ("b", "A"), 0);
}

TEST (ProgramChangeCsv, WritesZeroTerminatedLinesAndReadsEveryLineEnd)
{
    auto bytes = ProgramChangeCsv::write (
        { { "A", "F", 3 }, { "b", "F", -1 }, { juce::String::fromUTF8 ("\xc3\xa9"), "G", 128 } });
    const char written[] = "A;F;3\n\0b;F;\n\0\xc3\xa9;G;128\n";
    EXPECT_EQ (bytes, juce::MemoryBlock (written, sizeof (written))); // the last zero ends the last line

    const char text[] = "\xef\xbb\xbf"
                        "one;F;5\r\n"
                        "two;;7\n"
                        "three;F;12abc\0"
                        "nonumber;F;\n"
                        "zero;F;0\n"
                        "neg;F;-4\n"
                        ";F;9\n"
                        "onesep;9\n"
                        "letters;F;x\n"
                        "huge;F;99999999999999\n"
                        "semi;colon;F;8\n"
                        "\xc3\xa9t\xc3\xa9;F; 6";
    Message error;
    auto lines = ProgramChangeCsv::read (juce::MemoryBlock (text, sizeof (text) - 1), error);
    EXPECT_TRUE (error.isEmpty());

    juce::StringArray found;
    for (auto& line : lines)
        found.add (line.presetName + "=" + juce::String (line.number));
    // "semi;colon;F;8": the folder part runs to the second ";", leaving "F;8", no number.
    EXPECT_EQ (found.joinIntoString (" "), juce::String::fromUTF8 ("one=5 two=7 three=12 \xc3\xa9t\xc3\xa9=6"));

    // Found by fuzzing: a ';' spelt in two bytes (an overlong form) was taken
    // for text, then read as a separator, so the list written from it read
    // back otherwise.
    for (const char* notText : { "a;F;1\n\xff\xfe;F;2\n", "a;F;1\nb\xc0\xbb;F;2\n", "a\xed\xa0\x80;F;3\n" })
    {
        auto broken = ProgramChangeCsv::read (juce::MemoryBlock (notText, std::strlen (notText)), error);
        EXPECT_TRUE (broken.empty()) << notText;
        EXPECT_EQ (error.inEnglish(), "the file is not UTF-8 text") << notText;
    }

    // Found by fuzzing: a first name beginning with U+FEFF (a byte-order mark
    // of a file pasted into another, or two at the start) lost it when the
    // list was written and read back.
    const auto marked = juce::String::fromUTF8 ("\xef\xbb\xbfH");
    for (const std::vector<ProgramChangeCsv::Line>& list :
         { std::vector<ProgramChangeCsv::Line> { { marked, "", 9 } },
           std::vector<ProgramChangeCsv::Line> { { "A", "F", 1 }, { marked, "", 9 } } })
    {
        auto again = ProgramChangeCsv::read (ProgramChangeCsv::write (list), error);
        ASSERT_EQ (again.size(), list.size());
        EXPECT_EQ (again.back().presetName, marked);
        EXPECT_EQ (again.front().presetName, list.front().presetName);
    }
}

// The merge in one pass against the walk it stands for, written out plainly:
// each preset against the last later one of its name.
TEST (PresetGroup, MergeGivesWhatTheWalkOverEveryLaterPresetGives)
{
    auto walk = [] (PresetGroup& folder, PresetGroup& store)
    {
        for (int j = 0; j < folder.size() - 1;)
        {
            const auto name = PresetGroup::nameOf (*folder.getPreset (j));
            int duplicate = -1;
            for (int k = folder.size() - 1; k > j && duplicate < 0; --k)
                if (PresetGroup::nameOf (*folder.getPreset (k)) == name)
                    duplicate = k;
            if (duplicate >= 0 && PresetGroup::isReadOnly (*folder.getPreset (j)))
                store.addPreset (folder.removePreset (j)); // j holds the next one now
            else
            {
                if (duplicate >= 0)
                    store.addPreset (folder.removePreset (duplicate));
                ++j;
            }
        }
    };

    juce::Random random (1234);
    for (int round = 0; round < 300; ++round)
    {
        juce::StringArray into, from;
        for (auto* side : { &into, &from })
            for (int i = random.nextInt (8); --i >= 0;)
                side->add (juce::String::charToString ('A' + random.nextInt (3)) + (random.nextBool() ? "*" : ""));
        SCOPED_TRACE (into.joinIntoString (",") + " + " + from.joinIntoString (","));

        auto merged = folderOf (into);
        PresetGroup store ("S", false, 0);
        merged->mergeFrom (*folderOf (from), store);

        auto expected = folderOf (into);
        for (auto& preset : folderOf (from)->takeAll())
            expected->addPreset (std::move (preset));
        PresetGroup expectedStore ("S", false, 0);
        walk (*expected, expectedStore);

        EXPECT_EQ (describeGroup (*merged), describeGroup (*expected));
        EXPECT_EQ (describeGroup (store), describeGroup (expectedStore));
    }
}
