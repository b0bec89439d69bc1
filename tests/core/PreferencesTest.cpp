/*
 * Tests how the engine writes the preferences file local/vorn_prefs.xml and how the next start
 * reads it back. It also covers a first start that takes values from vorn_config.xml, and how the
 * file is kept when reading or saving fails. Each test builds an EngineRig whose optional callback
 * writes files into the library before the engine starts; the test then drives parameters and the
 * preset library and inspects the file with the helpers below. Saves asked off the message thread
 * are expected to be deferred to that thread and merged. Alerts are captured through
 * RecordedAlerts to count what the user would be shown.
 */
#include "EngineFixtures.h"
#include "SoundFixtures.h"
#include "effects/Metronome.h"
#include "engine/AudioThreadGate.h"
#include "engine/EngineTuning.h"
#include "engine/PreferencesFile.h"
#include "engine/PresetLibrary.h"
#include "platform/XmlFiles.h"
#include "support/UnloadablePresets.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace cornavox::test
{

namespace
{
juce::File preferencesIn (const juce::File& library)
{
    return library.getChildFile ("local/vorn_prefs.xml");
}

// Raw bytes let the tests compare whole files, including line endings and the trailing zero.
juce::MemoryBlock fileBytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** The user's list holding "My Pipes", a copy of the test library's "Test
    Pipes" in folder, with GAIN gain; cut short (unreadable) with cut. */
void writeUserList (const juce::File& library, const juce::String& folder, const juce::String& gain, bool cut)
{
    // The test library's own list supplies a preset that loads, so only its name, gain and
    // enclosing folder differ.
    auto testList = juce::parseXML (library.getChildFile ("TestPipes/TestPresets.PST"));
    ASSERT_NE (testList, nullptr);
    // The copy of the first PRESET element is handed to the group through release, which gives it
    // ownership.
    auto preset = std::make_unique<juce::XmlElement> (*testList->getChildByName ("PRESET"));
    preset->setAttribute ("NAME", "My Pipes");
    preset->setAttribute ("GAIN", gain);
    juce::XmlElement list ("VORN_PRESET_LIST");
    auto* group = list.createNewChildElement ("LIST_GROUP");
    group->setAttribute ("NAME", folder);
    group->addChildElement (preset.release());
    auto text = list.toString();
    // Cutting drops the second half of the text, so the XML no longer parses.
    writeText (library.getChildFile ("vorn_preset.PST"), cut ? text.dropLastCharacters (text.length() / 2) : text);
}

juce::String lastPresetNameIn (const juce::File& preferences)
{
    auto root = juce::parseXML (preferences);
    // "(unreadable)" cannot be mistaken for a missing or empty attribute.
    return root != nullptr ? root->getStringAttribute ("LastPresetName") : "(unreadable)";
}

juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

juce::StringArray childTags (const juce::XmlElement& element)
{
    juce::StringArray tags;
    for (auto* child : element.getChildIterator())
        tags.add (child->getTagName());
    return tags;
}
} // namespace

TEST (Preferences, WrittenWholeAndRestoredByTheNextStart)
{
    juce::MemoryBlock written;
    {
        EngineRig rig;
        auto& library = rig.engine->getPresetLibrary();
        rig.engine->loadPresetById (library.findPresetId ("Archive Pipes"));
        rig.number ("VOLUME").setValue (0.7, false);
        rig.flag ("TEMPERED").setValue (true, false);
        rig.flag ("OVERRIDE").setValue (true, false);
        rig.number ("LA3_FREQUENCY").setValue (442.0, false);
        rig.flag ("RECORDER_AUTO_STOP").setValue (true, false);
        // Three remembered paths, all set without notifying listeners, like the other values here.
        for (auto [key, text] : { std::pair { "RECORDER_LAST_FILE", "/takes/one.wav" },
                                  std::pair { "PRESET_LAST_IMPORT_EXPORT", "/music/presets" },
                                  std::pair { "MIDI_LAST_IMPORT_EXPORT", "/music/midi" } })
            rig.parameters().requireParameter<VornStringParameter> (key).setValue (text, false);
        rig.flag ("BACKGROUND_ALLOWED").setValue (true, false);
        rig.number ("METRONOME_TEMPO").setValue (90.0, false);
        rig.list ("METRONOME_MEASURE").selectId (3, false);
        auto setup = juce::parseXML ("<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"hw:1\"/>");
        rig.engine->getPreferences().setDeviceSetup (setup.get());
        rig.engine->savePreferences();

        const auto file = preferencesIn (rig.library.scratch.folder());
        written = fileBytesOf (file);
        const auto text = written.toString();
        // The header must end with CRLF and the file must end with a zero byte, as the next two
        // checks require.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        EXPECT_EQ (written[written.getSize() - 1], 0);

        Message error;
        auto root = XmlFiles::read (file, error);
        ASSERT_NE (root, nullptr) << error;
        EXPECT_EQ (root->getTagName(), "VORN_CONFIG");
        // The expected string fixes the attribute names and also their order in the file.
        EXPECT_EQ (attributeNames (*root).joinIntoString (" "),
                   "LastPresetName Volume OverrideA3 La440 Tempered A3 recordAutoOnOff recordLastFile "
                   "presetLastImportExport midiLastImportExport background");
        EXPECT_EQ (root->getStringAttribute ("LastPresetName"), "Archive Pipes");
        EXPECT_EQ (root->getStringAttribute ("A3"), "442");
        EXPECT_EQ (childTags (*root), juce::StringArray ("DEVICESETUP", "MUSICREADER", "METRONOME"));
        EXPECT_TRUE (root->getChildByName ("DEVICESETUP")->isEquivalentTo (setup.get(), false));

        // Saved again, the same bytes: the device setup is written back unchanged.
        rig.engine->savePreferences();
        EXPECT_EQ (fileBytesOf (file), written);
    }

    // A second engine starts from the bytes just saved, written into its own library before it
    // starts.
    EngineRig next (48000.0, 256,
                    [&] (const juce::File& library) { writeText (preferencesIn (library), written.toString()); });
    EXPECT_EQ (next.text ("PRESET_NAME"), "Archive Pipes");
    EXPECT_NEAR (next.number ("VOLUME").getValue(), 0.7, 1.0e-6);
    EXPECT_TRUE (next.flag ("TEMPERED").getValue());
    EXPECT_TRUE (next.flag ("OVERRIDE").getValue());
    EXPECT_TRUE (next.flag ("RECORDER_AUTO_STOP").getValue());
    EXPECT_EQ (next.text ("RECORDER_LAST_FILE"), "/takes/one.wav");
    EXPECT_FALSE (next.flag ("RECORDER_ISRECORDING").isEnabled()); // restored quietly
    EXPECT_EQ (next.text ("PRESET_LAST_IMPORT_EXPORT"), "/music/presets");
    EXPECT_EQ (next.text ("MIDI_LAST_IMPORT_EXPORT"), "/music/midi");
    EXPECT_TRUE (next.flag ("BACKGROUND_ALLOWED").getValue());
    EXPECT_EQ (next.number ("METRONOME_TEMPO").getValue(), 90.0);
    EXPECT_EQ (next.list ("METRONOME_MEASURE").getSelectedId(), 3);
    ASSERT_NE (next.engine->getPreferences().getDeviceSetup(), nullptr);
    EXPECT_EQ (next.engine->getPreferences().getDeviceSetup()->getStringAttribute ("audioOutputDeviceName"), "hw:1");

    // The A of the preferences wins over the loaded preset's own tuning.
    const auto& tuning = next.engine->getTuning();
    EXPECT_EQ (next.number ("LA3_FREQUENCY").getValue(), 442.0);
    // The product of factor, fundamental and A offset gives the effective A; being within 0.01 of
    // 442 shows the saved 442 overrode the preset's tuning.
    EXPECT_NEAR (tuning.getFactor() * tuning.getFundamentalFrequency() * tuning.getAOffset(), 442.0, 0.01);
}

TEST (Preferences, AFirstStartTakesTheConfigurationsAttributesAndWritesNothingWhileBuilding)
{
    // Only vorn_config.xml stands in the library, as on a first start.
    EngineRig rig (48000.0, 256,
                   [] (const juce::File& library)
                   {
                       // Preset 2001 is "Archive Pipes", the first preset of the first factory folder.
                       writeText (library.getChildFile ("vorn_config.xml"),
                                  "<VORN_CONFIG Volume=\"0.25\" LastPreset=\"2001\" background=\"1\">"
                                  "<METRONOME tempo=\"99\"/></VORN_CONFIG>");
                   });
    const auto file = preferencesIn (rig.library.scratch.folder());
    EXPECT_FALSE (file.exists()); // restoring changed parameters whose owners save
    EXPECT_EQ (rig.text ("PRESET_NAME"), "Archive Pipes");
    EXPECT_EQ (rig.number ("VOLUME").getValue(), 0.25);
    EXPECT_TRUE (rig.flag ("BACKGROUND_ALLOWED").getValue());
    EXPECT_EQ (rig.number ("METRONOME_TEMPO").getValue(), 60.0); // only the attributes count there

    // The first change after the start is expected to save and create the file.
    rig.flag ("BACKGROUND_ALLOWED").setValue (false, false);
    EXPECT_TRUE (file.existsAsFile());
}

// The program-change list's and the presets' choosers keep only a file the
// user chose in them. A start remembers nothing for them: the documents folder
// it finds (the library folder where there is no ~/Documents) would keep
// them there once ~/Documents is made. A folder read back, which no chooser
// keeps, was kept by such a start and is dropped.
TEST (Preferences, TheChoosersRememberOnlyAFileTheUserChose)
{
    ScratchFolder user;
    // HOME points to an empty scratch folder with no Documents folder, and XDG_CONFIG_HOME is
    // unset.
    const EnvironmentValue home ("HOME", user.folder().getFullPathName().toStdString()),
        configHome ("XDG_CONFIG_HOME", std::nullopt);
    const auto chosen = user.file ("lists/mine.CSV");
    ASSERT_TRUE (chosen.create().wasOk());
    // A marker for the library folder, which is only known inside the callback and is replaced
    // there.
    const juce::String library = "LIBRARY";
    const struct
    {
        const char* description;
        const char* file; // the file written before the start
        juce::String remembered; // in both attributes; LIBRARY: the library folder
        juce::String expected;
    } cases[] = {
        { "a first start", "vorn_config.xml", {}, {} },
        { "a folder kept by an earlier start", "local/vorn_prefs.xml", library, {} },
        { "a file chosen", "local/vorn_prefs.xml", chosen.getFullPathName(), chosen.getFullPathName() },
        { "a file chosen, since gone", "local/vorn_prefs.xml", "/music/gone.PST", "/music/gone.PST" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EngineRig rig (48000.0, 256,
                       [&] (const juce::File& folder)
                       {
                           juce::XmlElement root ("VORN_CONFIG");
                           // The attributes are written only when there is a value, so a first
                           // start has none to read.
                           const auto value = c.remembered == library ? folder.getFullPathName() : c.remembered;
                           if (value.isNotEmpty())
                               for (auto* name : { "presetLastImportExport", "midiLastImportExport" })
                                   root.setAttribute (name, value);
                           writeText (folder.getChildFile (c.file), root.toString());
                       });
        for (auto* key : { "PRESET_LAST_IMPORT_EXPORT", "MIDI_LAST_IMPORT_EXPORT" })
            EXPECT_EQ (rig.text (key), c.expected) << key;

        // Saving writes back what the start kept, so a dropped folder must not reappear in the
        // file.
        rig.engine->savePreferences();
        Message error;
        const auto saved = XmlFiles::read (preferencesIn (rig.library.scratch.folder()), error);
        ASSERT_NE (saved, nullptr) << error;
        for (auto* name : { "presetLastImportExport", "midiLastImportExport" })
            EXPECT_EQ (saved->getStringAttribute (name), c.expected) << name;
    }
}

TEST (Preferences, TheLastPresetAndValuesThatAreNotNumbers)
{
    EngineRig rig;
    auto& preferences = rig.engine->getPreferences();
    struct Case
    {
        const char* element;
        bool found;
        const char* preset;
    };
    // A name, when given and not empty, wins over the id. An empty or absent name falls back to
    // the id. An unknown name fails without trying the id, as do an id too large or one that
    // matches no preset.
    const Case cases[] = {
        { "<P LastPresetName=\"Archive Pipes\" LastPreset=\"1001\"/>", true, "Archive Pipes" },
        { "<P LastPresetName=\"\" LastPreset=\"2001\"/>", true, "Archive Pipes" },
        { "<P LastPreset=\"2001\"/>", true, "Archive Pipes" },
        { "<P LastPresetName=\"Gone\" LastPreset=\"2001\"/>", false, "Test Pipes" },
        { "<P LastPreset=\"99999999999\"/>", false, "Test Pipes" },
        { "<P LastPreset=\"5042\"/>", false, "Test Pipes" },
        { "<P/>", false, "Test Pipes" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        // Each case starts from preset 1001, so a failed lookup must leave Test Pipes loaded.
        rig.engine->loadPresetById (1001);
        auto element = juce::parseXML (c.element);
        EXPECT_EQ (preferences.loadPreferences (element.get()), c.found);
        EXPECT_EQ (rig.text ("PRESET_NAME"), c.preset);
        // No load may still be in progress after any case, found or not.
        EXPECT_FALSE (rig.engine->isLoadingPreset());
    }
    EXPECT_FALSE (preferences.loadPreferences (nullptr));

    // Values that are not numbers or flags change nothing.
    rig.number ("VOLUME").setValue (0.5, false);
    // Every value here is unparsable for its type, so VOLUME, TEMPERED and LA440 must keep what
    // they had.
    auto odd = juce::parseXML ("<P Volume=\"loud\" Tempered=\"maybe\" La440=\"\" A3=\"x\" hint_number=\"nan\"/>");
    preferences.loadPreferences (odd.get());
    EXPECT_EQ (rig.number ("VOLUME").getValue(), 0.5);
    EXPECT_FALSE (rig.flag ("TEMPERED").getValue());
    EXPECT_FALSE (rig.flag ("LA440").getValue());
}

// The last preset is the one the user left until a preset is put in force: a
// start that cannot read its list or load it plays another (the first of the
// library that loads) but writes that name back, so the start after the list is mended begins on it again; a
// preset chosen (loaded, stepped to, named) then becomes the last one.
TEST (Preferences, TheLastPresetIsKeptUntilAPresetIsChosen)
{
    struct Case
    {
        const char* name;
        const char* folder; // "A" sorts before the test library's "Test": "My Pipes" is then preset 1001
        const char* gain;
        bool cut;
        const char* startsOn;
        // Puts a preset in force in one of the three ways the case names: loaded by id, stepped
        // to, or chosen by name.
        std::function<void (VornSource&)> choose;
        const char* chosen;
    };
    // cut makes the whole user list unreadable, while a gain of -1e30 leaves it readable but has
    // its preset refused.
    const Case cases[] = {
        { "the user's list cannot be read", "User", "1", true, "Test Pipes",
          [] (VornSource& engine) { engine.loadPresetById (engine.getPresetLibrary().findPresetId ("Archive Pipes")); },
          "Archive Pipes" },
        { "the last preset is refused", "User", "-1e30", false, "Test Pipes",
          [] (VornSource& engine) { engine.getPresetLibrary().selectPreviousPreset(); }, "Archive Pipes" },
        { "the last preset, the first one, is refused", "A", "-1e30", false, "Test Pipes",
          [] (VornSource& engine) { engine.selectPresetNamed ("Archive Pipes"); }, "Archive Pipes" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Created before the rig so that alerts raised while the engine starts are recorded too.
        RecordedAlerts alerts;
        juce::String written;
        {
            EngineRig rig (48000.0, 256,
                           [&] (const juce::File& library)
                           {
                               writeUserList (library, c.folder, c.gain, c.cut);
                               writeText (preferencesIn (library), "<VORN_CONFIG LastPresetName=\"My Pipes\"/>");
                           });
            const auto file = preferencesIn (rig.library.scratch.folder());
            EXPECT_EQ (rig.text ("PRESET_NAME"), c.startsOn);
            EXPECT_FALSE (alerts.texts.isEmpty());
            rig.engine->savePreferences();
            // Test Pipes plays, yet the saved file still names My Pipes.
            EXPECT_EQ (lastPresetNameIn (file), "My Pipes");
            written = file.loadFileAsString();

            c.choose (*rig.engine);
            rig.block();
            // The change may complete only later, so messages are pumped until the chosen name
            // shows.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.text ("PRESET_NAME") == c.chosen; }));
            rig.engine->savePreferences();
            EXPECT_EQ (lastPresetNameIn (file), c.chosen);
        }

        // The next start gets a readable, loadable list together with the file saved during the
        // broken start, which still names My Pipes.
        EngineRig mended (48000.0, 256,
                          [&] (const juce::File& library)
                          {
                              writeUserList (library, c.folder, "1", false);
                              writeText (preferencesIn (library), written);
                          });
        EXPECT_EQ (mended.text ("PRESET_NAME"), "My Pipes");
    }
}

// A library of which no preset loads: the start says why of each, then no
// preset is current. None is named (PRESET_NAME hidden, no folder, no mark),
// there are no changes of one to save, and saving, saving as or deleting
// stores nothing and says why. The preferences keep the last preset they
// named, or none; an import that loads makes its preset current.
TEST (Preferences, WhileNoPresetLoadsNoneIsCurrentNoneIsStoredAndTheLastPresetStays)
{
    // Runs once with no last preset and once with one named, while every preset of the library is
    // refused.
    for (const juce::String last : { "", "Too high" })
    {
        SCOPED_TRACE (last);
        RecordedAlerts alerts;
        EngineRig rig (48000.0, 256,
                       [&] (const juce::File& library)
                       {
                           ASSERT_TRUE (refuseEveryPreset (library));
                           if (last.isNotEmpty())
                               writeText (preferencesIn (library), "<VORN_CONFIG LastPresetName=\"" + last + "\"/>");
                       });
        const auto folder = rig.library.scratch.folder();
        const auto userList = folder.getChildFile ("vorn_preset.PST");
        const auto listed = userList.loadFileAsString();
        auto& library = rig.engine->getPresetLibrary();
        EXPECT_EQ (alerts.titles.joinIntoString (" | "), "Preset refused | Preset refused");
        // -1 as the start preset and 0 as the current id both mean no preset is current.
        EXPECT_EQ (rig.engine->getStartPresetId(), -1);
        EXPECT_EQ (library.getCurrentId(), 0);
        EXPECT_TRUE (rig.parameters().requireParameter<VornStringParameter> ("PRESET_NAME").isHidden());
        EXPECT_EQ (rig.text ("PRESET_FOLDER"), "");
        EXPECT_FALSE (rig.flag ("PRESET_USER").getValue());
        EXPECT_FALSE (rig.flag ("PRESET_FACTORY").getValue());
        EXPECT_FALSE (rig.flag ("PRESET_MODIFIED").getValue());
        EXPECT_FALSE (rig.flag ("PRESET_MODIFIED").isEnabled());

        // Cleared so that only the warnings of the three attempts below are compared.
        alerts.warnings.clear();
        EXPECT_FALSE (library.saveCurrentPreset());
        EXPECT_FALSE (library.savePresetAs ("Mine too", -1, "New", false, true, false));
        library.deletePreset (true);
        const juce::String why = "No preset is loaded: none of the library loads.";
        EXPECT_EQ (alerts.warnings,
                   (juce::StringArray { "Preset not saved: " + why, "Preset not saved: " + why,
                                        "Preset not deleted: " + why }));
        EXPECT_EQ (alerts.questions, juce::StringArray());
        // The user list on disk must stay byte for byte as it was.
        EXPECT_EQ (userList.loadFileAsString(), listed);
        EXPECT_EQ (library.getNumFolders(), 2);
        rig.engine->savePreferences();
        // The file keeps the name given at the start, or stays empty.
        EXPECT_EQ (lastPresetNameIn (preferencesIn (folder)), last);

        // A preset imported that loads is current, and named.
        juce::XmlElement imported ("VORN_PRESET_LIST");
        auto* good = imported.createNewChildElement ("LIST_GROUP");
        good->setAttribute ("NAME", "Imported");
        good->addChildElement (new juce::XmlElement (*rig.library.presets->getChildByName ("PRESET")));
        good->getChildElement (0)->setAttribute ("NAME", "Good");
        const auto file = rig.library.scratch.file ("good.PST");
        ASSERT_TRUE (imported.writeTo (file));
        ASSERT_EQ (library.readPresetForImport (file), -1);
        // Saving the imported preset as "Good" makes it current, so its name is shown and it can
        // be marked as modified again.
        ASSERT_TRUE (library.savePresetAs ("Good", -1, "Imported", false, true, true));
        EXPECT_EQ (library.getPresetName (library.getCurrentId()), "Good");
        EXPECT_FALSE (rig.parameters().requireParameter<VornStringParameter> ("PRESET_NAME").isHidden());
        EXPECT_EQ (rig.text ("PRESET_NAME"), "Good");
        EXPECT_TRUE (rig.flag ("PRESET_MODIFIED").isEnabled());
        rig.engine->savePreferences();
        EXPECT_EQ (lastPresetNameIn (preferencesIn (folder)), "Good");
    }
}

TEST (Preferences, AnUnreadableFileAppliesNothingAndIsKeptAside)
{
    // One text is truncated and the other closes the wrong tag, so neither parses.
    for (const juce::String broken :
         { "<VORN_CONFIG Volume=\"0.1\"><METRONOME tempo=\"99\"",
           "<VORN_CONFIG Volume=\"0.1\"><METRONOME tempo=\"99\"></MUSICREADER></VORN_CONFIG>" })
    {
        SCOPED_TRACE (broken);
        RecordedAlerts alerts;
        EngineRig rig (48000.0, 256, [&] (const juce::File& library) { writeText (preferencesIn (library), broken); });
        const auto file = preferencesIn (rig.library.scratch.folder());
        // The default volume of 1.0 and the default preset show that nothing of the broken file
        // was applied.
        EXPECT_EQ (rig.number ("VOLUME").getValue(), 1.0);
        EXPECT_EQ (rig.text ("PRESET_NAME"), "Test Pipes");
        ASSERT_EQ (alerts.texts.size(), 1);
        // Exactly one alert, which names the unreadable file.
        EXPECT_TRUE (alerts.texts[0].contains ("vorn_prefs.xml"));
        EXPECT_NE (rig.engine->getPreferences().getLastError().inEnglish(), "");
        EXPECT_EQ (file.loadFileAsString(), broken); // reading never writes

        // The first save keeps the old file beside the new one, once.
        rig.engine->savePreferences();
        // A second save checks that the unreadable copy is made only once.
        rig.engine->savePreferences();
        EXPECT_EQ (file.getSiblingFile ("vorn_prefs.unreadable.xml").loadFileAsString(), broken);
        // The pattern counts every kept copy; one shows the second save neither added a copy nor
        // replaced the first.
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*.unreadable*.xml"), 1);
        Message error;
        EXPECT_NE (XmlFiles::read (file, error), nullptr) << error;
    }
}

TEST (Preferences, SavesAskedOffTheMessageThreadAreWrittenThereOnce)
{
    EngineRig rig;
    const auto file = preferencesIn (rig.library.scratch.folder());
    file.deleteFile();

    // A MIDI controller moves the metronome tempo: its save waits for the message thread.
    {
        const AudioThreadGate::ScopedBlock block;
        // With the gate held, these changes are expected to ask for saves that cannot be written
        // at once.
        rig.number ("METRONOME_TEMPO").setValue (100.0, false);
        rig.number ("METRONOME_VOLUME").setValue (2.0, false);
    }
    // A save asked from another thread is deferred too, so the file is still absent after the
    // join.
    std::thread other ([&] { rig.engine->savePreferences(); });
    other.join();
    EXPECT_FALSE (file.exists());

    // The write happens once messages are pumped, and it carries the tempo set above.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return file.existsAsFile(); }));
    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("METRONOME")->getStringAttribute ("tempo"), "100");

    // The three requests were one write.
    file.deleteFile();
    // Pumping more must not recreate the deleted file, which shows the pending requests were
    // merged into the one write.
    pumpMessages (50);
    EXPECT_FALSE (file.exists());
}

TEST (Preferences, AFailedSaveKeepsTheOldFileAndIsShownOnce)
{
    EngineRig rig;
    RecordedAlerts alerts;
    const auto file = preferencesIn (rig.library.scratch.folder());

    // An empty folder in the way goes; one with something in it stays.
    file.deleteFile();
    ASSERT_TRUE (file.createDirectory().wasOk());
    // The empty folder at the file's path is expected to be replaced by the saved file.
    rig.engine->savePreferences();
    EXPECT_TRUE (file.existsAsFile());

    file.deleteFile();
    ASSERT_TRUE (file.getChildFile ("keep.txt").create().wasOk());
    rig.engine->savePreferences();
    // Two failing saves for the same reason give only one alert.
    rig.engine->savePreferences();
    EXPECT_TRUE (file.getChildFile ("keep.txt").existsAsFile());
    EXPECT_EQ (alerts.texts.size(), 1);
    EXPECT_NE (rig.engine->getPreferences().getLastError().inEnglish(), "");

    // Once a save succeeds again, the next failure is shown again.
    file.deleteRecursively();
    rig.engine->savePreferences();
    EXPECT_EQ (rig.engine->getPreferences().getLastError().inEnglish(), "");
    // Restoring the blocking folder makes the next save fail again, and that failure counts as a
    // new alert.
    ASSERT_TRUE (file.deleteFile() && file.getChildFile ("keep.txt").create().wasOk());
    rig.engine->savePreferences();
    EXPECT_EQ (alerts.texts.size(), 2);
}
} // namespace cornavox::test
