/*
 * Tests how chanter definitions are read from XML text and files, and how
 * MidiChanterDefinitionList merges its built-in table with user files from a folder into one list
 * sorted by name. Each definition stores its notes as offsets from its fondamental attribute and
 * is flagged valid or not, instead of failing outright. Unreadable files are reported through
 * Alerts, which RecordingPresenter captures as English "title: text" strings so that the exact
 * warnings can be compared. The final test runs the offline "chanters" command and checks its
 * tab-separated listing against the same list.
 */
#include <gtest/gtest.h>

#include "midi/MidiChanterDefinitionList.h"
#include "platform/Alerts.h"
#include "support/TestSupport.h"

namespace cornavox::test
{
namespace
{
// Inclusive at both ends: range (-1, 12) yields 14 values from -1 to 12, and from greater than to
// yields an empty vector.
std::vector<int> range (int from, int to)
{
    std::vector<int> values;
    for (int v = from; v <= to; ++v)
        values.push_back (v);
    return values;
}

// Decodes the text into UTF-32 so that std::u32string's operator< orders names by raw code point,
// which is the order the built-in table is expected to follow.
std::u32string codePoints (const juce::String& text)
{
    std::u32string result;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        result.push_back ((char32_t)p.getAndAdvance());
    return result;
}

// Installs itself as the Alerts presenter for its own lifetime, so each test that declares one
// sees only its own warnings; any OK/Cancel question is answered as cancelled.
struct RecordingPresenter : Alerts::Presenter
{
    RecordingPresenter() { Alerts::setPresenter (this); }
    ~RecordingPresenter() override { Alerts::setPresenter (nullptr); }
    void showWarning (const Message& title, const Message& text) override
    {
        warnings.add (title.inEnglish() + ": " + text.inEnglish());
    }
    bool askOkCancel (const Message&, const Message&, const Message&, const Message&) override { return false; }
    juce::StringArray warnings;
};

// Builds a minimal valid definition whose notes 59 and 60 against fondamental 60 read back as
// offsets -1 and 0. Any extra text lands inside the opening tag, so it must begin with a space.
juce::String definitionText (const juce::String& name, int id, const juce::String& extra = {})
{
    return "<MIDI_CONTROLEUR name=\"" + name + "\" id=\"" + juce::String (id) + "\" fondamental=\"60\"" + extra
        + "><NOTE midi=\"59\"/><NOTE midi=\"60\"/></MIDI_CONTROLEUR>";
}
} // namespace

TEST (MidiChanterDefinition, ReadsEveryAttributeAndNoteOffsets)
{
    // Neither the root's tag nor a note's tag is checked: the X element counts as a note, and the
    // duplicate 70 is kept, so 68, 70, 70, 85 minus 70 gives -2, 0, 0, 15.
    auto d = MidiChanterDefinition::fromText (
        R"(<?xml version="1.0" encoding="UTF-8"?>
        <ANY name="Test chanter" id="131015" date="2016" pc="127" fondamental="70" chanterchannel="3"
             controlchannel="0" bourdon="34" raw=" yes" glissandoNote="114" glissando="115" krm="T">
          <NOTE midi="68"/><X midi="70"/><NOTE midi="70"/><NOTE midi="85"/>
        </ANY>)");

    ASSERT_TRUE (d->valid);
    EXPECT_EQ (d->name, "Test chanter");
    EXPECT_EQ (d->id, 131015);
    EXPECT_EQ (d->pc, 127);
    EXPECT_EQ (d->fondamental, 70);
    EXPECT_EQ (d->chanterChannel, 3);
    EXPECT_EQ (d->controlChannel, 0);
    EXPECT_EQ (d->bourdon, 34);
    EXPECT_TRUE (d->raw);
    EXPECT_TRUE (d->krm);
    EXPECT_EQ (d->glissandoNote, 114);
    EXPECT_EQ (d->glissando, 115);
    EXPECT_EQ (d->offsets, (std::vector<int> { -2, 0, 0, 15 }));
    // Indexes outside the offsets yield 0, and indexOfOffset returns the first match (1, not 2) or
    // -1 when absent.
    EXPECT_EQ (d->getOffset (3), 15);
    EXPECT_EQ (d->getOffset (4), 0);
    EXPECT_EQ (d->getOffset (-1), 0);
    EXPECT_EQ (d->indexOfOffset (0), 1);
    EXPECT_EQ (d->indexOfOffset (1), -1);
    EXPECT_TRUE (MidiChanterDefinition::isSensorTypeId (d->id));
}

TEST (MidiChanterDefinition, DefaultsOddValuesAndInvalidDocuments)
{
    // A non-numeric fondamental falls back to 0, missing channels and glissando values read -1, pc
    // defaults to 1, and bourdon is clamped to 1000000; "+3" parses as 3.
    auto d = MidiChanterDefinition::fromText (
        R"(<C name="n" id="5" fondamental="abc" raw="no" bourdon="5000000"><N midi="+3"/></C>)");
    ASSERT_TRUE (d->valid);
    EXPECT_EQ (d->fondamental, 0);
    EXPECT_EQ (d->chanterChannel, -1);
    EXPECT_EQ (d->controlChannel, -1);
    EXPECT_EQ (d->glissando, -1);
    EXPECT_EQ (d->glissandoNote, -1);
    EXPECT_EQ (d->pc, 1);
    EXPECT_FALSE (d->raw);
    EXPECT_FALSE (d->krm);
    EXPECT_EQ (d->bourdon, 1000000);
    EXPECT_EQ (d->offsets, (std::vector<int> { 3 }));

    // Each text lacks something required: a name, a non-empty name, an id, a non-negative id, a
    // midi value on every note, a non-negative note, or well-formed XML at all.
    for (auto* text :
         { R"(<C id="5" fondamental="60"><N midi="60"/></C>)", R"(<C name="" id="5"><N midi="60"/></C>)",
           R"(<C name="n" fondamental="60"><N midi="60"/></C>)", R"(<C name="n" id="-1"><N midi="60"/></C>)",
           R"(<C name="n" id="5"><N midi="60"/><N/></C>)", R"(<C name="n" id="5"><N midi="-1"/></C>)",
           R"(<C name="n" id="5"><N midi="60"/>)", "", "not xml at all" })
        EXPECT_FALSE (MidiChanterDefinition::fromText (text)->valid) << text;
}

TEST (MidiChanterDefinition, MissingAndOversizeFilesWarn)
{
    ScratchFolder scratch;
    RecordingPresenter alerts;

    // A missing file yields an invalid definition and exactly one warning naming its full path.
    EXPECT_FALSE (MidiChanterDefinition::fromFile (scratch.file ("gone.CTM"))->valid);
    ASSERT_EQ (alerts.warnings.size(), 1);
    EXPECT_EQ (alerts.warnings[0], "Controler MIDI file not found: " + scratch.file ("gone.CTM").getFullPathName());

    auto big = scratch.file ("big.CTM");
    juce::String padding;
    // Padding by maxFileBytes spaces alone pushes the file past the size limit, whatever the size
    // of the rest of the text.
    padding = padding.paddedRight (' ', (int)MidiChanterDefinition::maxFileBytes);
    big.replaceWithText (definitionText ("Big", 77).replace ("<NOTE", padding + "<NOTE"));
    EXPECT_FALSE (MidiChanterDefinition::fromFile (big)->valid);
    ASSERT_EQ (alerts.warnings.size(), 2);
    EXPECT_TRUE (alerts.warnings[1].startsWith ("MIDI chanter definition not read: " + big.getFullPathName()));
    EXPECT_TRUE (alerts.warnings[1].contains ("larger than")) << alerts.warnings[1];
}

// A file that reads as XML but is not a definition is dropped with the same
// warning as one that does not read, saying why.
TEST (MidiChanterDefinition, FilesThatAreNoDefinitionSayWhy)
{
    struct Case
    {
        const char* text;
        const char* reason;
    };
    // The numbers exceed the range of int (4294967296 is 2^32), so they are rejected with the
    // attribute name and raw text rather than wrapped or clamped.
    const Case cases[] = {
        { R"(<C name="n" id="99999999999"><N midi="60"/></C>)", "id \"99999999999\" is too large a number" },
        { R"(<C name="n" id="5" bourdon="-99999999999"><N midi="60"/></C>)",
          "bourdon \"-99999999999\" is too large a number" },
        { R"(<C name="n" id="5"><N midi="60"/><N midi="4294967296"/></C>)",
          "midi \"4294967296\" is too large a number" },
        { R"(<C name="n" id="5"><N midi="60"/><N/></C>)", "the note <N> has no midi note" },
        { R"(<C id="5"><N midi="60"/></C>)", "it has no name" },
        { R"(<C name="n"><N midi="60"/></C>)", "it has no id" },
    };

    ScratchFolder scratch;
    RecordingPresenter alerts;
    for (auto& c : cases)
    {
        auto file = scratch.file ("odd.CTM");
        file.replaceWithText (c.text);
        alerts.warnings.clear();

        // A fresh list each round over a folder holding only odd.CTM, so a size of zero means that
        // one file was dropped.
        MidiChanterDefinitionList list;
        list.addDefinitionsFromFolder (scratch.folder());
        EXPECT_EQ (list.size(), 0) << c.text;
        ASSERT_EQ (alerts.warnings.size(), 1) << c.text;
        EXPECT_EQ (alerts.warnings[0],
                   "MIDI chanter definition not read: " + file.getFullPathName() + ": " + juce::String (c.reason))
            << c.text;
    }

    // A definition that reads says nothing.
    scratch.file ("odd.CTM").replaceWithText (definitionText ("Fine", 99));
    alerts.warnings.clear();
    // Read directly with fromFile rather than through a list, showing a valid read emits no
    // warning on either path.
    EXPECT_TRUE (MidiChanterDefinition::fromFile (scratch.file ("odd.CTM"))->valid);
    EXPECT_TRUE (alerts.warnings.isEmpty()) << alerts.warnings.joinIntoString ("\n");
}

TEST (MidiChanterDefinitionList, BuiltInDefinitionsFollowTheTable)
{
    MidiChanterDefinitionList list;
    list.addBuiltInDefinitions();
    ASSERT_EQ (list.size(), 48);

    juce::StringArray names;
    for (int i = 0; i < list.size(); ++i)
        names.add (list.getDefinition (i)->name);
    EXPECT_EQ (names.size(), 48);

    // Strictly increasing, so the built-in names are also distinct; a space sorts before letters,
    // which puts "OpenPipe GHB A3" ahead of "OpenPipes".
    for (int i = 1; i < list.size(); ++i)
        EXPECT_LT (codePoints (names[i - 1]), codePoints (names[i])) << names[i - 1] << " / " << names[i];

    EXPECT_EQ (names[0], "Degerpipe - Extended");
    EXPECT_LT (names.indexOf ("OpenPipe GHB A3"), names.indexOf ("OpenPipes - Bb3=MIDI 60 "));
    EXPECT_EQ (names.indexOf ("OpenPipes - Bb3=MIDI 60 ") + 1,
               names.indexOf (juce::String::fromUTF8 ("P\xc2\xb2"
                                                      "chanter - GHB")));
    EXPECT_LT (names.indexOf ("Technopipe - Welsh"), names.indexOf ("Technopipes - Asturian"));
    EXPECT_EQ (names[47], "Trino - Standard");

    auto* redpipe = list.getDefinition (list.indexOfDefinition (7));
    ASSERT_NE (redpipe, nullptr);
    EXPECT_EQ (redpipe->name, "Redpipe - GHB Standard");
    EXPECT_EQ (redpipe->fondamental, 58);
    EXPECT_EQ (redpipe->chanterChannel, 1);
    EXPECT_EQ (redpipe->controlChannel, 2);
    EXPECT_EQ (redpipe->bourdon, 46);
    EXPECT_EQ (redpipe->offsets, (std::vector<int> { -2, 0, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12 }));

    auto* krm = list.getDefinition (list.indexOfDefinition (161015));
    ASSERT_NE (krm, nullptr);
    EXPECT_EQ (krm->name, "Korvel - KRM fingering");
    EXPECT_TRUE (krm->raw && krm->krm);
    EXPECT_EQ (krm->pc, 127);
    EXPECT_EQ (krm->controlChannel, 0);
    EXPECT_EQ (krm->chanterChannel, -1);
    EXPECT_EQ (krm->glissandoNote, 114);
    EXPECT_EQ (krm->glissando, 115);

    // Definitions without a control channel or bourdon read -1 for them, as in the test above.
    auto* french = list.getDefinition (list.indexOfDefinition (24));
    EXPECT_EQ (french->name, "Technopipe - French half-closed");
    EXPECT_EQ (french->controlChannel, -1);
    EXPECT_EQ (french->bourdon, -1);
    EXPECT_EQ (french->offsets, range (-1, 12));

    auto* generic = list.getDefinition (list.indexOfDefinition (2));
    EXPECT_EQ (generic->name, "Generic MIDI chanter - Bb3=MIDI 70");
    EXPECT_EQ (generic->fondamental, 70);
    EXPECT_EQ (generic->offsets, range (-2, 24));

    auto* hevia = list.getDefinition (list.indexOfDefinition (16));
    auto expected = range (-1, 20);
    expected.insert (expected.end(), { 23, 24, 25 });
    EXPECT_EQ (hevia->offsets, expected);
    EXPECT_EQ (hevia->chanterChannel, 3);
    EXPECT_EQ (hevia->controlChannel, -2);
}

TEST (MidiChanterDefinitionList, UserFilesJoinInNameOrderAndMayReuseIds)
{
    ScratchFolder scratch;
    auto library = scratch.folder();
    library.getChildFile ("Pipes/deep").createDirectory();

    // The folder is searched recursively and the extension is matched regardless of case;
    // other.xml is skipped and broken.CTM is dropped, leaving three added to the 48 built-ins.
    library.getChildFile ("Pipes/deep/mine.ctm").replaceWithText (definitionText ("Master gaita - Mine", 500));
    library.getChildFile ("Pipes/first.Ctm").replaceWithText (definitionText ("A first chanter", 2));
    library.getChildFile ("broken.CTM").replaceWithText ("<MIDI_CONTROLEUR name=\"Broken\" id=\"999\"><NOTE/>");
    library.getChildFile ("other.xml").replaceWithText (definitionText ("Not a definition", 600));
    library.getChildFile ("Degerpipe.CTM").replaceWithText (definitionText ("Degerpipe - Standard", 601));

    MidiChanterDefinitionList list;
    list.addBuiltInDefinitions();
    list.addDefinitionsFromFolder (library);
    ASSERT_EQ (list.size(), 51);

    EXPECT_EQ (list.getDefinition (0)->name, "A first chanter");
    // A user id equal to a built-in one is kept; indexOfDefinition returns the first in list
    // order, here the user file that sorts first by name.
    EXPECT_EQ (list.indexOfDefinition (2), 0);
    EXPECT_EQ (list.getDefinition (list.indexOfDefinition (2))->offsets, (std::vector<int> { -1, 0 }));
    // Neither the skipped .xml file's id nor the broken file's id appears in the list.
    EXPECT_EQ (list.indexOfDefinition (600), -1);
    EXPECT_EQ (list.indexOfDefinition (999), -1);

    const int mine = list.indexOfDefinition (500);
    ASSERT_GT (mine, 0);
    EXPECT_EQ (list.getDefinition (mine - 1)->name, "Master gaita - Galician Extended");
    EXPECT_EQ (list.getDefinition (mine + 1)->name, "Master gaita - Standard");

    // Equal names keep the order in which they were added: the built-in one first.
    const int builtIn = list.indexOfDefinition (10);
    // The sort is stable across the two sources: the user "Degerpipe - Standard" lands right after
    // the built-in one with id 10.
    EXPECT_EQ (list.getDefinition (builtIn + 1)->id, 601);
}

TEST (MidiChanterDefinitionList, OfflineChantersListsEveryDefinitionInOrder)
{
    // The user file is written under the folder named by CORNAVOX_HOME, which the offline command
    // reads, and is deleted before any assertion so a failure does not leave it behind for other
    // tests.
    auto library = juce::File (std::getenv ("CORNAVOX_HOME")).getChildFile ("Cornavox/Library");
    auto userFile = library.getChildFile ("user.CTM");
    ASSERT_TRUE (library.createDirectory());
    userFile.replaceWithText (definitionText ("Redpipe - GHB User", 321));

    juce::String output;
    const int code = cornavox::test::runOffline ({ "chanters" }, output);
    userFile.deleteFile();
    ASSERT_EQ (code, 0) << output;

    auto lines = juce::StringArray::fromLines (output.trimEnd());
    // One header line plus the 48 built-ins and the one user file.
    ASSERT_EQ (lines.size(), 1 + 49);
    // Columns are id, quoted name, fondamental, chanter channel, control channel, bourdon and
    // comma-separated offsets, with -1 where a definition has no value.
    EXPECT_EQ (lines[1], "3\t\"Degerpipe - Extended\"\t58\t-1\t-1\t-1\t-2,0,1,2,3,4,5,6,7,8,9,10,11,12,14");
    EXPECT_EQ (lines.indexOf ("7\t\"Redpipe - GHB Standard\"\t58\t1\t2\t46\t-2,0,2,3,4,5,7,8,9,10,11,12") + 1,
               lines.indexOf ("321\t\"Redpipe - GHB User\"\t60\t-1\t-1\t-1\t-1,0"));
    EXPECT_TRUE (lines.contains ("131015\t\"Korvel - GHB standard\"\t70\t-1\t0\t34\t-2,0,2,3,4,5,6,7,8,9,10,11,12"));
}
} // namespace cornavox::test
