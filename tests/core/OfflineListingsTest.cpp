// The commands of cornavox-offline that only list read the home as a start
// of the window reads it, and leave it as they found it: no byte, no time of
// change, no file made or removed, whatever the configuration holds. What
// they list is what is stored, in the language the configuration names.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace cornavox::test
{
namespace
{
/** The last field of the listing's line for key, or "(no line)". */
juce::String listedValue (const juce::String& listing, const juce::String& key)
{
    for (auto& line : juce::StringArray::fromLines (listing))
        if (line.startsWith (key + "\t"))
            return line.fromLastOccurrenceOf ("\t", false, false);
    return "(no line)";
}

/** Stored by a window of an earlier run, laid out as no save of ours writes
    it, so that any rewrite shows in its bytes. */
juce::String storedConfiguration (const char* language)
{
    return juce::String::fromUTF8 (
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<VORN_CONFIG source=\"pc_mac\" notation=\"1\" droneOnOff=\"1\" audioChannelSplit=\"0\" "
               "touchScreen=\"0\" version=\"3\" hint_number=\"4\">\n"
               "  <MIDI transpose=\"2\" ChanterMidiChannel=\"3\" ChanterMidiON=\"1\" KeyboardMidiChannel=\"4\" "
               "KeyboardMidiON=\"0\" ControlMidiChannel=\"5\" controlerType=\"2\" chanterFondamental=\"70\" "
               "ChanterModeMgtOn=\"1\" Staccato=\"1\" Velocity=\"1\" Holdtime=\"0.25\">\n"
               "    <MIDI_PARAM name=\"VOLUME\" value=\"7\" CC=\"1\" inversed=\"0\" toggle=\"0\"/>\n"
               "    <PC NUMBER=\"5\" PRESET=\"Test Pipes\"/>\n"
               "    <PC NUMBER=\"9\" PRESET=\"Archive Pipes\"/>\n"
               "  </MIDI>\n"
               "  <LANGUAGE language=\"")
        + juce::String::fromUTF8 (language) + "\"/>\n</VORN_CONFIG>\n";
}

/** The commands that write by design: each is tested where it writes. */
const std::set<juce::String> writingCommands { "abc",           "install-default-library", "make-test-library",
                                               "note-sequence", "preset-save-loop",        "render" };
} // namespace

TEST (OfflineListings, EveryListingLeavesTheHomeAsItWasAndListsWhatIsStoredInItsLanguage)
{
    TemporaryHome home;
    const auto library = home.folder().getChildFile ("Cornavox/Library");
    juce::String output;
    ASSERT_EQ (runOffline ({ "make-test-library", library.getFullPathName() }, output), 0) << output;
    writeText (library.getChildFile ("vorn_preset.PST"),
               "<VORN_PRESET_LIST><LIST_GROUP NAME=\"Mine\"><PRESET VERSION=\"3\" NAME=\"Mine\">"
               "<VOICE ISCHANTER=\"1\"/></PRESET></LIST_GROUP></VORN_PRESET_LIST>");
    writeText (library.getChildFile ("local/vorn_prefs.xml"), "<VORN_PREFS/>");
    const auto tune = home.folder().getChildFile ("tune.bww");
    writeText (tune, "\"Tune\"\nTuneTempo,90\n& 2_4 I!'' LA_4 B_4 ''!I\n");

    const std::vector<juce::StringArray> listings {
        { "library-folder" },
        { "list-library" },
        { "presets" },
        { "chanters" },
        { "params" },
        { "parameters" },
        { "parameters", "--language", juce::String::fromUTF8 ("español") },
        { "translate", "_1/2_tone" },
        { "bww", tune.getFullPathName() },
    };

    // Every command is one of these or one that writes by design: a new
    // command is placed in one of the two before this passes.
    std::set<juce::String> tested (writingCommands);
    for (auto& args : listings)
        tested.insert (args[0]);
    std::set<juce::String> commands;
    runOffline ({}, output);
    for (auto& line : juce::StringArray::fromLines (output.fromFirstOccurrenceOf ("commands:\n", false, false)))
        if (line.trim().isNotEmpty())
            commands.insert (line.trim().upToFirstOccurrenceOf (" ", false, false));
    EXPECT_EQ (commands, tested) << output;

    const struct
    {
        const char* language;
        const char *transposition, *stereo;
    } homes[] = {
        { "english", "2 1/2 tone", "Stereo" },
        { "français", "2 1/2 ton", "Stéréo" },
        { "español", "2 1/2 tono", "Estéreo" },
    };
    for (auto& h : homes)
    {
        SCOPED_TRACE (h.language);
        writeText (library.getChildFile ("vorn_config.xml"), storedConfiguration (h.language));
        const auto before = folderStateOf (home.folder());
        for (auto& args : listings)
        {
            SCOPED_TRACE (args.joinIntoString (" "));
            juce::String errors;
            ASSERT_EQ (runOfflineApart (args, output, errors), 0) << errors;
            EXPECT_EQ (changedPaths (before, folderStateOf (home.folder())), std::vector<std::string>());

            if (args[0] != "parameters")
                continue;
            const bool asked = args.size() > 1;
            EXPECT_EQ (listedValue (output, "LANGUAGE"), juce::String::fromUTF8 (asked ? "español" : h.language));
            EXPECT_EQ (listedValue (output, "MIDI_KEYBOARD_DETUNE"),
                       juce::String::fromUTF8 (asked ? "2 1/2 tono" : h.transposition));
            EXPECT_EQ (listedValue (output, "AUDIO_OUTPUT_TYPE"),
                       juce::String::fromUTF8 (asked ? "Estéreo" : h.stereo));
            EXPECT_EQ (listedValue (output, "MIDI_HOLDTIME"), "0.250 s");
            for (auto* key : { "MIDI_STACCATO", "MIDI_VELOCITY", "DRONE_AUTO_ON_OFF" })
                EXPECT_EQ (listedValue (output, key), "1") << key;
            EXPECT_EQ (listedValue (output, "MIDI_KEYBOARD_ON"), "0");
            EXPECT_EQ (listedValue (output, "MIDI_CHANTER_CHANNEL"), "3");
            EXPECT_EQ (listedValue (output, "MIDI_CONTROL_CHANNEL"), "5");
            EXPECT_TRUE (output.contains ("\nPROGRAM_CHANGE\t5\tTest Pipes\nPROGRAM_CHANGE\t9\tArchive Pipes\n"))
                << output;
        }
    }
}
} // namespace cornavox::test
