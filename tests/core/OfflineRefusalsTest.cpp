// Every command of cornavox-offline refuses what it does not understand (an
// option it does not take, an option without its value, a value it cannot
// read), naming itself and what it refused, ends with 1 and makes nothing;
// an error about a file names the file. The usage, asked for, is printed and
// the program ends with 0.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace cornavox::test
{
namespace
{
/** The commands the usage lists, by their names. */
std::set<juce::String> commandsOf (const juce::String& usage)
{
    // Keeps the first word of each nonblank line after "commands:", so "  abc FILE.mid [--title
    // T]" yields "abc".
    std::set<juce::String> commands;
    for (auto& line : juce::StringArray::fromLines (usage.fromFirstOccurrenceOf ("commands:\n", false, false)))
        if (line.trim().isNotEmpty())
            commands.insert (line.trim().upToFirstOccurrenceOf (" ", false, false));
    return commands;
}
} // namespace

// Each row runs apart from the test process and must end with 1 and write nothing to standard
// output. Every fragment in said must appear on standard error after the "cornavox-offline: "
// prefix, and every path under the temporary home must be left unchanged.
TEST (OfflineRefusals, EveryCommandRefusesWhatItDoesNotUnderstandNamesItAndMakesNothing)
{
    TemporaryHome home;
    const auto library = home.folder().getChildFile ("Cornavox/Library");
    juce::String output;
    // A real library comes first, so rows naming it, such as a repeated folder, fail on the option
    // rules and not on a missing folder.
    ASSERT_EQ (runOffline ({ "make-test-library", library.getFullPathName() }, output), 0) << output;
    // Builds absolute paths inside the temporary home, so every file a case names or would make
    // falls under the folder state that is compared.
    const auto path = [&] (const char* name) { return home.folder().getChildFile (name).getFullPathName(); };
    const auto tune = path ("tune.bww"), midi = path ("tune.mid"), junk = path ("junk.mid");
    writeText (juce::File (tune), "\"Tune\"\nTuneTempo,90\n& 2_4 I!'' LA_4 B_4 ''!I\n");
    // Starts with the MIDI header tag but is no valid file, so it reaches the "not a standard MIDI
    // file" error rather than the unreadable-file one.
    writeText (juce::File (junk), "MThd but not really");
    // A valid MIDI file made before any snapshot, so the abc rows reach their option checks
    // instead of failing on the file.
    ASSERT_EQ (runOffline ({ "note-sequence", "--out", midi, "--seconds", "1" }, output), 0) << output;
    // What a command would make, were it not refused.
    const auto made = path ("made"), wav = path ("made.wav"), mid = path ("made.mid");
    // The existing library folder, used where a second or stray folder argument is the fault.
    const auto lib = library.getFullPathName();

    // said holds fragments, not whole messages: each must appear somewhere on standard error. This
    // lets a row check the text on either side of a list it does not spell out, as with --language
    // klingon.
    const struct
    {
        juce::StringArray args;
        std::vector<juce::String> said;
    } cases[] = {
        { { "abc", midi, "--bogus", "x" },
          { "abc: unknown option --bogus", "usage: cornavox-offline abc FILE.mid [--title T]" } },
        { { "abc", midi, "--transpose" }, { "abc: --transpose needs its N" } },
        { { "abc", midi, "--transpose", "abc" }, { "abc: --transpose takes semitones from -127 to 127, not \"abc\"" } },
        { { "abc", midi, "--measure", "9" }, { "abc: --measure takes 1, 2 or 3, not \"9\"" } },
        { { "abc", midi, "--grace", "3x" }, { "abc: --grace takes 64ths from 0 to 5, not \"3x\"" } },
        { { "abc", midi, "--view", "please" }, { "abc: --view takes yes or no, not \"please\"" } },
        { { "abc", midi, "--title", "A", "--title", "B" }, { "abc: --title is given twice" } },
        { { "abc", path ("missing.mid") }, { path ("missing.mid") + ": the file cannot be read: no such file" } },
        { { "abc", junk }, { junk + ": not a standard MIDI file" } },
        { { "abc" }, { "abc needs FILE.mid" } },
        { { "bww", tune, "--articulation", "abc" },
          { "bww: --articulation takes a number from 32 to 128, not \"abc\"" } },
        { { "bww", tune, "--articulation" }, { "bww: --articulation needs its N" } },
        { { "bww", tune, "--articulation", "1000" }, { "bww: --articulation takes a number from 32 to 128" } },
        { { "bww", tune, tune }, { "bww takes FILE, not also \"" + tune + "\"" } },
        { { "chanters", "--bogus", "x" }, { "chanters: unknown option --bogus" } },
        { { "chanters", "x" }, { "chanters takes no arguments, not \"x\"" } },
        { { "install-default-library", made, "--bogus", "x" }, { "install-default-library: unknown option --bogus" } },
        { { "install-default-library" }, { "install-default-library needs DIR" } },
        { { "library-folder", "--bogus", "x" }, { "library-folder: unknown option --bogus" } },
        { { "list-library", "--bogus", "x" }, { "list-library: unknown option --bogus" } },
        { { "list-library", "--library" }, { "list-library: --library needs its DIR" } },
        { { "list-library", lib, "--library", lib }, { "list-library: the library folder is given twice" } },
        { { "list-library", "--library", made }, { "list-library: the library folder " + made + " does not exist" } },
        { { "make-test-library", made, "--bogus", "x" }, { "make-test-library: unknown option --bogus" } },
        { { "note-sequence", "--out", mid, "--program", "300" },
          { "note-sequence: --program takes a General MIDI program from 0 to 127, not \"300\"" } },
        { { "note-sequence", "--out", mid, "--seconds", "ten" },
          { "note-sequence: --seconds takes seconds from 0.01 to 14400, not \"ten\"" } },
        { { "note-sequence", "--out", mid, "--seconds", "1", "--step", "2" },
          { "note-sequence: the step (2 s) is longer than the sequence (1 s)" } },
        { { "note-sequence", "--out" }, { "note-sequence: --out needs its FILE.mid" } },
        { { "note-sequence", "--seconds", "1" }, { "note-sequence: --out FILE.mid is required" } },
        { { "parameters", "--language" }, { "parameters: --language needs its NAME" } },
        { { "parameters", "--bogus", "x" }, { "parameters: unknown option --bogus" } },
        { { "parameters", "--langauge", "klingon" }, { "parameters: unknown option --langauge" } },
        { { "parameters", "--language", "klingon" }, { "parameters: --language takes english, ", "not \"klingon\"" } },
        { { "params", "--bogus", "x" }, { "params: unknown option --bogus" } },
        { { "preset-save-loop", "--seconds", "abc" }, { "preset-save-loop: --seconds takes seconds from 0 to 3600" } },
        { { "preset-save-loop", "--library" }, { "preset-save-loop: --library needs its DIR" } },
        { { "presets", "--libary", lib },
          { "presets: unknown option --libary", "usage: cornavox-offline presets [--library DIR]" } },
        { { "presets", "--library" }, { "presets: --library needs its DIR" } },
        { { "presets", "--library", "" }, { "presets: --library needs a name, not an empty one" } },
        { { "presets", "--bogus", "x" }, { "presets: unknown option --bogus" } },
        { { "presets", lib }, { "presets takes no arguments besides its options, not \"" + lib + "\"" } },
        { { "render", "--out", wav, "--bogus", "x" }, { "render: unknown option --bogus" } },
        { { "render", "--out", wav, "--rate", "fast" }, { "render: --rate takes a sample rate from 8000 to 384000" } },
        { { "render", "--out", wav, "--block", "0" }, { "render: --block takes a block size from 1 to 16384" } },
        { { "render", "--out", wav, "--bits", "20" }, { "render: --bits takes 16, 24 or 32, not \"20\"" } },
        { { "render", "--out", wav, "--preset", "1000.5" }, { "render: --preset takes a preset id" } },
        { { "render", "--out", wav, "--seconds", "1-2" }, { "render: --seconds takes a length in seconds" } },
        { { "render", "--out", wav, "--notes", "0.1:70,0.5:7x" }, { "render: --notes takes TIME:NOTE items" } },
        { { "render", "--out", wav, "--seconds", "0.1", "--set", "VOLUME=1-2" },
          { "render: VOLUME takes a number, not \"1-2\"" } },
        { { "render", "--out", wav, "--set" }, { "render: --set needs its KEY=VALUE" } },
        { { "render", "--out", wav, "--out", wav }, { "render: --out is given twice" } },
        { { "render", "--seconds", "0.1" }, { "render: --out FILE.wav is required" } },
        { { "translate", "--bogus", "x" }, { "translate: unknown option --bogus" } },
        { { "translate" }, { "translate needs LABEL..." } },
    };

    // Every command is in the table: a new command is placed there before this passes.
    std::set<juce::String> tested;
    // The first argument of every row gives the set of commands covered.
    for (auto& c : cases)
        tested.insert (c.args[0]);
    juce::String usage, errors;
    // The usage printed for a call with no arguments supplies the list of commands.
    runOffline ({}, usage);
    // Set equality fails both on a command the usage lists but no row covers and on a row naming a
    // command the usage lacks.
    EXPECT_EQ (commandsOf (usage), tested) << usage;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        // The snapshot is taken anew for each case, so a change is charged to the row that made
        // it.
        const auto before = folderStateOf (home.folder());
        // Exit code 1 marks a refused argument of a known command; the second test expects 2 for
        // an unknown command.
        EXPECT_EQ (runOfflineApart (c.args, output, errors), 1) << output << errors;
        EXPECT_EQ (output, "");
        for (auto& text : c.said)
            EXPECT_TRUE (errors.contains (text)) << text << "\n" << errors;
        // The program's name leads the error, ahead of the command's own name in the fragment.
        EXPECT_TRUE (errors.startsWith ("cornavox-offline: ")) << errors;
        EXPECT_EQ (changedPaths (before, folderStateOf (home.folder())), std::vector<std::string>());
    }
}

// Asking for help, globally or for one command, is not a refusal: usage goes to standard output
// with exit 0 and nothing on standard error.
TEST (OfflineRefusals, TheUsageAskedForIsPrintedAndEndsWithZero)
{
    TemporaryHome home;
    const struct
    {
        juce::StringArray args;
        const char* shows;
    } asked[] = {
        { { "--help" }, "commands:\n  abc FILE.mid [--title T]" },
        { { "-h" }, "commands:\n  abc FILE.mid [--title T]" },
        { { "help" }, "commands:\n  abc FILE.mid [--title T]" },
        { { "help", "presets" }, "usage: cornavox-offline presets [--library DIR]\n" },
        { { "presets", "--help" }, "usage: cornavox-offline presets [--library DIR]\n" },
        { { "render", "--set", "VOLUME=1", "--help" }, "usage: cornavox-offline render [--library DIR]" },
        { { "list-library", "--help" }, "usage: cornavox-offline list-library [DIR] [--library DIR]\n" },
    };
    // One snapshot serves all the help calls, since none of them may write.
    const auto before = folderStateOf (home.folder());
    for (auto& a : asked)
    {
        SCOPED_TRACE (a.args.joinIntoString (" "));
        juce::String output, errors;
        // --help after other options, as in the render row, still prints that command's usage
        // instead of running it.
        EXPECT_EQ (runOfflineApart (a.args, output, errors), 0) << errors;
        EXPECT_TRUE (output.startsWith ("usage: cornavox-offline ")) << output;
        EXPECT_TRUE (output.contains (a.shows)) << output;
        EXPECT_EQ (errors, "");
    }
    EXPECT_EQ (changedPaths (before, folderStateOf (home.folder())), std::vector<std::string>());

    // A name that is no command's is refused, with the usage.
    for (const juce::StringArray args : { juce::StringArray { "help", "bogus" }, { "--bogus" }, {} })
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        juce::String output, errors;
        // An unknown command name, a global option that does not exist and an empty argument list
        // all end with 2. Each prints the general usage on standard error and nothing on standard
        // output.
        EXPECT_EQ (runOfflineApart (args, output, errors), 2);
        EXPECT_EQ (output, "");
        EXPECT_TRUE (errors.contains ("usage: cornavox-offline COMMAND")) << errors;
    }
}
} // namespace cornavox::test
