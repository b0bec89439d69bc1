/*
 * Checks BwwFileReader, which turns bagpipe music text into the notes of a TuneModel.
 * describeNotes writes each note as pitch:length. The tests cover playing order with unfolded
 * repeats, header lines, title, comments and tempo, Latin-1 input, and which inputs it refuses.
 * They also cover the offline bww dump, whose output comes from running the program.
 */
#include <gtest/gtest.h>

#include "TuneFixtures.h"
#include "support/TestSupport.h"
#include "tunes/BwwFileReader.h"

namespace cornavox::test
{
namespace
{
struct FileCase
{
    const char* name;
    const char* text;
    const char* notes;
};

// Notes are told apart by pitch: LG 67, LA 69, B 71, C 72, D 74, E 76, F 77.
const FileCase fileCases[] = {
    { "bare music line", "LA_4 B_4", "69:1 71:1" },
    { "bar line", "! LA_4 B_4", "69:1 71:1" },
    { "staff marker glued to a word", "&sharpf LA_4 F_4", "69:1 77:1" },
    { "tabs and runs of spaces", "!\tLA_4  \t B_4   ", "69:1 71:1" },
    { "single-word lines", "!\n&\n!LA_4\n&sharpf\n! B_4", "71:1" },
    { "staff line resets accidentals", "& sharpf F_4\n! F_4\n& F_4", "78:1 78:1 77:1" },
    { "accidentals survive bar lines", "& sharpc C_4 ! C_4\n! C_4", "73:1 73:1 73:1" },
    { "headers ignored", "Bagpipe Reader:1.0\nMIDINoteMappings,(54,56)\nFontSizes,90,100\nTuneFormat,(1,0)\n! LA_4",
      "69:1" },
    { "staff line after a quoted text", "\"Intro\",(I,L,0,0) & LA_4 B_4", "69:1 71:1" },
    { "bar line after a quoted text", "\"x\" y ! D_4", "74:1" },
    { "line endings", "! LA_4\r! B_4\r\n! C_4\n\n! D_4", "69:1 71:1 72:1 74:1" },
    // Repeats and endings unfold into playing order.
    { "repeat", "& I!'' LG_4 LA_4 B_4 ''!I C_4 D_4", "67:1 69:1 71:1 67:1 69:1 71:1 72:1 74:1" },
    { "repeat end after the first ending", "& I!'' LG_4 LA_4 '1 B_4 C_4 _' ''!I '2 D_4 E_4 _' F_4",
      "67:1 69:1 71:1 72:1 67:1 69:1 74:1 76:1 77:1" },
    { "repeat end after both endings", "& I!'' LG_4 LA_4 '1 B_4 C_4 _' '2 D_4 E_4 _' ''!I F_4",
      "67:1 69:1 71:1 72:1 67:1 69:1 74:1 76:1 77:1" },
    { "two repeat ends in a row", "& I!'' LG_4 LA_4 ''!I B_4 ''!I C_4", "67:1 69:1 67:1 69:1 71:1 72:1" },
    { "repeat end without a start", "& LG_4 ''!I LA_4", "67:1 69:1" },
    { "ending left open", "& I!'' LG_4 '1 LA_4 ''!I B_4", "67:1 69:1 71:1" },
    { "two repeated parts", "& I!'' LG_4 ''!I I!'' LA_4 B_4 ''!I C_4", "67:1 67:1 69:1 71:1 69:1 71:1 72:1" },
};

TEST (BwwFileReader, ReadsNotesInPlayingOrder)
{
    for (auto& c : fileCases)
    {
        TuneModel tune;
        ASSERT_TRUE (readBww (tune, c.text).wasOk()) << c.name;
        EXPECT_EQ (describeNotes (tune), c.notes) << c.name;
    }
}

TEST (BwwFileReader, TakesTitleCommentsAndTempo)
{
    TuneModel tune;
    tune.commentLines.add ("left from the last tune");
    // The first comment line, left from an earlier tune, must be gone. The empty and blank quoted
    // texts must not become comments, while the unclosed quote still does.
    const auto text = "Bagpipe Music Writer Gold:1.0\n"
                      "\"Scotland's Pride\",(T,L,0,0,Times New Roman,16,700,0,0,18,0,0,0)\n"
                      "\"\"\n"
                      "\"  \",(Y,C,0,0)\n"
                      "\"March\",(Y,C,0,0,Times New Roman,14,400,0,0,18,0,0,0)\n"
                      "\"Arr. by nobody\n"
                      "TuneTempo,84\n"
                      "& LA_4\n";
    ASSERT_TRUE (readBww (tune, text).wasOk());
    EXPECT_FALSE (tune.titlePending);
    EXPECT_EQ (tune.title, "Scotland's Pride");
    EXPECT_EQ (tune.commentLines, juce::StringArray ({ "March", "Arr. by nobody" }));
    EXPECT_EQ (tune.tempoRead, 84);
}

TEST (BwwFileReader, ReadsTheTempoInteger)
{
    // The tempo is the leading signed integer after the comma. No digits give 0, an overflow
    // clamps to the int maximum, and the first number on the line wins.
    const std::pair<const char*, int> cases[] = { { "TuneTempo,500", 500 },
                                                  { "TuneTempo, -12x", -12 },
                                                  { "TuneTempo,abc", 0 },
                                                  { "TuneTempo,99999999999", 2147483647 },
                                                  { "TuneTempo,72,TuneTempo,9", 72 } };
    for (auto& [line, value] : cases)
    {
        TuneModel tune;
        ASSERT_TRUE (readBww (tune, juce::String (line) + "\n! LA_4").wasOk());
        EXPECT_EQ (tune.tempoRead, value) << line;
    }

    TuneModel lowerCase;
    // The keyword must match case, so a lower-case line leaves the tempo unset.
    ASSERT_TRUE (readBww (lowerCase, "tunetempo,84\n! LA_4").wasOk());
    EXPECT_FALSE (lowerCase.tempoRead.has_value());
}

TEST (BwwFileReader, ALoadStartsAfreshButKeepsTheAccidentals)
{
    TuneModel tune;
    ASSERT_TRUE (readBww (tune, "\"First\"\n6_8\n! sharpf F_4").wasOk());
    // The second load replaces the notes and resets the title state and the beat factor set by
    // 6_8. The sharp from the first load still makes its F_4 78.
    ASSERT_TRUE (readBww (tune, "! F_4 LA_4").wasOk());
    EXPECT_EQ (describeNotes (tune), "78:1 69:1");
    EXPECT_TRUE (tune.titlePending);
    EXPECT_EQ (tune.beatFactor, 1.0f);
}

TEST (BwwFileReader, ReadsLatin1AndSkipsTheByteOrderMark)
{
    TuneModel tune;
    // Byte e9 read as Latin-1 must come out as the UTF-8 é. The size leaves out the array's
    // closing nul.
    const char latin1[] = "\"Caf\xe9\"\n! LA_4";
    ASSERT_TRUE (BwwFileReader (tune).readBytes (latin1, sizeof (latin1) - 1).wasOk());
    EXPECT_EQ (tune.title, juce::String::fromUTF8 ("Caf\xc3\xa9"));

    const char marked[] = "\xef\xbb\xbf\"Title\"\n! LA_4";
    ASSERT_TRUE (BwwFileReader (tune).readBytes (marked, sizeof (marked) - 1).wasOk());
    EXPECT_EQ (tune.title, "Title");
}

TEST (BwwFileReader, RefusesWhatHoldsNoTune)
{
    // The explicit length keeps the nul byte and the bar after it. The case is still readable.
    const std::string zeroBytes ("! LA_4\0! B_4", 12);
    const std::pair<std::string, bool> cases[] = {
        { "", false },
        { "\"Title only\"\nTuneTempo,90\n& sharpf 2_4 ! !I", false },
        { "! LA_ REST_ gg", true }, // a grace note alone is a tune
        { "\x01\x02\xff\xfe garbage \x80", false },
        { zeroBytes, true },
        { std::string (300, '\'') + " ^3 ''!I _' I!''", false },
    };

    for (auto& [bytes, readable] : cases)
    {
        TuneModel tune;
        // The note put in beforehand shows that a refused read leaves the tune empty.
        tune.addNote (TuneModel::lowA, 1.0f, false);
        const auto result = BwwFileReader (tune).readBytes (bytes.data(), bytes.size());
        EXPECT_EQ (result.wasOk(), readable) << bytes;
        if (!readable)
        {
            EXPECT_EQ (result.getMessage().inEnglish(), "the file holds no notes");
            EXPECT_TRUE (tune.getNotes().empty());
        }
    }
}

TEST (BwwFileReader, RefusesMissingAndOversizedFiles)
{
    ScratchFolder scratch;
    TuneModel tune;
    EXPECT_EQ (BwwFileReader (tune).readFile (scratch.file ("none.bww")).getMessage().inEnglish(),
               "the file cannot be read: no such file");
    // An empty name gives the scratch folder itself, which is refused as not a regular file.
    EXPECT_EQ (BwwFileReader (tune).readFile (scratch.file ("")).getMessage().inEnglish(),
               "the file cannot be read: a folder, not a regular file");

    const auto big = scratch.file ("big.bww");
    {
        juce::FileOutputStream out (big);
        ASSERT_TRUE (out.openedOk());
        const std::string line (1024 * 1024, ' ');
        for (int i = 0; i <= 8; ++i)
            out.write (line.data(), line.size());
    }
    const auto result = BwwFileReader (tune).readFile (big);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getMessage().inEnglish().contains ("larger than"));
    EXPECT_TRUE (tune.getNotes().empty());
}

TEST (BwwFileReader, OfflineDumpShowsTheTune)
{
    ScratchFolder scratch;
    auto file = scratch.file ("tune.bww");
    ASSERT_TRUE (file.replaceWithText ("\"Dump\"\nTuneTempo,120\n& 6_8 I!'' LA_4 gg B_8 ''!I\n"));

    juce::String output;
    ASSERT_EQ (cornavox::test::runOffline ({ "bww", file.getFullPathName() }, output), 0) << output;
    // The notes are LA, gg and B, played twice: 6 notes and length (1 + 0.5) × 2 = 3. In each note
    // row, the last column matches start ÷ beat factor × 60 ÷ tempo: 1 ÷ 2 × 0.5 = 0.25, and 2.5
    // gives 0.625.
    for (auto* line : { "title\tDump\n", "tempo\t120\n", "beat factor\t2\n", "total length\t3\n",
                        "duration\t0.8\t0:00.8\n", "mark\trepeat start\t0\n", "mark\trepeat end\t3\n", "notes\t6\n",
                        "2\tmelody\t71\t0.5\t1\t0.25\n", "4\tgrace\t79\t-1=0.0625\t2.5\t0.625\n" })
        EXPECT_TRUE (output.contains (line)) << line << output;

    ASSERT_TRUE (file.replaceWithText ("\"Nothing\"\n"));
    // A file with only a title has no notes, so the dump exits with 1.
    EXPECT_EQ (cornavox::test::runOffline ({ "bww", file.getFullPathName() }, output), 1);
    EXPECT_TRUE (output.contains ("BWW file corrupted")) << output;
}
} // namespace
} // namespace cornavox::test
