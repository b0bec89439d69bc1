/*
 * Tests MIDI learning, program change handling, how MIDI settings are saved and read back, and the
 * MIDI console. Most tests use Rig, which builds the application model, an engine parameter
 * manager and a MidiMapper around a host that only records preset selections. Rig clears the
 * configuration before and after, and can write a given configuration first, so each test starts
 * from known settings. Registry records and the shared program change list are reached directly.
 * The last two tests drive the full engine through EngineRig, one of them on a separate thread
 * that counts allocations inside each audio block.
 */
#include <gtest/gtest.h>

#include "EngineFixtures.h"
#include "engine/PresetLibrary.h"
#include "midi/MidiMapper.h"
#include "midi/MidiSettings.h"
#include "midi/ProgramChangeList.h"
#include "params/ApplicationModel.h"
#include "params/MidiControlRegistry.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"
#include "support/AllocationCounter.h"
#include "support/ParameterProbes.h"

#include <thread>

namespace cornavox::test
{

namespace
{
// Host for the mapper: its reference note is 60, every note is present, and panics do nothing.
// Each preset it is asked to select is added, in order, to selected.
struct Host : MidiMapperHost
{
    juce::StringArray selected;
    int getChanterReferenceNote() const override { return 60; }
    bool chanterHasNote (int) const override { return true; }
    void stopChanterForPanic() override { }
    void stopRecorderForPanic() override { }
    void selectPresetNamed (const juce::String& name) override { selected.add (name); }
};

/** The application model (with the mapper's companion, reading configuration
    when given), an engine parameter manager and a mapper. */
struct Rig
{
    explicit Rig (const juce::String& configuration = {})
    {
        // Clearing first and then writing the given text means the model reads exactly that
        // configuration when it is made.
        FreshModel::clearConfiguration();
        if (configuration.isNotEmpty())
        {
            ConfigFile::getFile().getParentDirectory().createDirectory();
            ConfigFile::getFile().replaceWithText (configuration);
        }
        // The companion acquires the mapper's globals with the scratch library folder when the
        // model is made, and releases them when the model goes. library is declared before model,
        // so the folder already exists by then.
        model = std::make_unique<ApplicationModel> (std::vector<ApplicationModel::Companion> {
            { [this] { MidiMapper::acquireGlobals (library.folder()); }, [] { MidiMapper::releaseGlobals(); } } });
        engine = std::make_unique<VornParameterManager> (false);
        // The preset name is set before the mapper is made, so learnt program changes have a
        // current preset, Highland.
        text ("PRESET_NAME").setValue ("Highland", true);
        mapper = std::make_unique<MidiMapper> (host, *engine);
    }

    ~Rig()
    {
        // Tears down the mapper first, then the engine, then the model that releases the globals.
        // Only then is the configuration cleared for the next rig.
        mapper.reset();
        engine.reset();
        model.reset();
        FreshModel::clearConfiguration();
    }

    template <typename T> T& get (const char* key) { return engine->requireParameter<T> (key); }
    VornBoolParameter& flag (const char* key) { return get<VornBoolParameter> (key); }
    VornStringParameter& text (const char* key) { return get<VornStringParameter> (key); }
    VornStringEnumParameter& list (const char* key) { return get<VornStringEnumParameter> (key); }

    /** True when the control path used the message. */
    bool used (juce::MidiMessage message)
    {
        // The activity value is zeroed before each message, so bit 0 afterwards reflects that
        // message alone.
        get<VornDoubleParameter> ("MIDI_CONTROL_ACTIVITY").setValue (0.0, true);
        mapper->handleIncomingMessage (message);
        return ((int)get<VornDoubleParameter> ("MIDI_CONTROL_ACTIVITY").getValue() & 1) != 0;
    }

    ScratchFolder library;
    Host host;
    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<VornParameterManager> engine;
    std::unique_ptr<MidiMapper> mapper;
};

MidiControlRecord& record (const char* key)
{
    // The key must be registered, because the result is dereferenced without a check.
    return *MidiControlRegistry::findMidiControl (key);
}

std::vector<ProgramChangeList::Entry> programs()
{
    return ProgramChangeList::getShared().getEntries();
}

// Every controller message in these tests is on channel 1.
juce::MidiMessage controlChange (int number, int value)
{
    return juce::MidiMessage::controllerEvent (1, number, value);
}
} // namespace

//==============================================================================
TEST (ProgramChangeList, ReadsSortedKeepsOneEntryPerNumberAndName)
{
    ProgramChangeList list;
    auto element = juce::parseXML ("<MIDI><PC NUMBER=\"7\" PRESET=\"A\"/><PC NUMBER=\"3\" PRESET=\"B\"/>"
                                   "<PC NUMBER=\"7\" PRESET=\"C\"/><pc NUMBER=\"1\" PRESET=\"lower case tag\"/>"
                                   "<PC PRESET=\"no number\"/><PC NUMBER=\"99999999999\" PRESET=\"huge\"/></MIDI>");
    list.loadFromXml (*element);

    using E = ProgramChangeList::Entry;
    // Entries come back ordered by number, and in file order when numbers are equal. Entries
    // without a usable number, whether missing or too large, come first as -1. The lowercase pc
    // tag is skipped, so number 1 is absent.
    EXPECT_EQ (list.getEntries(),
               (std::vector<E> { { -1, "no number" }, { -1, "huge" }, { 3, "B" }, { 7, "A" }, { 7, "C" } }));
    // With two entries for 7, the first one, A, answers. Lookup by name is case-sensitive.
    EXPECT_EQ (list.presetForNumber (7), "A");
    EXPECT_EQ (list.numberForPreset ("C"), 7);
    EXPECT_EQ (list.numberForPreset ("c"), -1);
    EXPECT_FALSE (list.hasNumber (1));

    // Taking number 7 for B removes both 7s and B's 3.
    list.setNumberForPreset ("B", 7);
    EXPECT_EQ (list.getEntries(), (std::vector<E> { { -1, "no number" }, { -1, "huge" }, { 7, "B" } }));
    EXPECT_TRUE (list.removeFirstNamed ("huge"));
    // Only the first entry with that name is removed, and the call reports false once none is
    // left.
    EXPECT_FALSE (list.removeFirstNamed ("huge"));

    juce::XmlElement saved ("MIDI");
    list.saveToXml (saved);
    ProgramChangeList back;
    back.loadFromXml (saved);
    // Saving and reading back gives the same entries.
    EXPECT_EQ (back.getEntries(), list.getEntries());
}

//==============================================================================
TEST (MidiLearn, ProgramChangesSelectPresetsAndAreLearnt)
{
    Rig rig;
    // Border holds number 5 and Other holds number 1 before any message arrives.
    ProgramChangeList::getShared().setNumberForPreset ("Border", 5);
    ProgramChangeList::getShared().setNumberForPreset ("Other", 1);

    // Program 4 is number 5.
    EXPECT_TRUE (rig.used (juce::MidiMessage::programChange (1, 4)));
    EXPECT_EQ (rig.host.selected, juce::StringArray ("Border"));

    // A number nobody has falls through.
    EXPECT_FALSE (rig.used (juce::MidiMessage::programChange (1, 9)));

    // With learning on, program 0 (number 1) goes to the current preset, Highland. It takes number
    // 1 away from Other and switches learning off.
    rig.flag ("PRESET_PC_LEARN").setValue (true, false);
    EXPECT_TRUE (rig.used (juce::MidiMessage::programChange (1, 0)));
    EXPECT_FALSE (rig.flag ("PRESET_PC_LEARN").getValue());
    EXPECT_EQ (programs(), (std::vector<ProgramChangeList::Entry> { { 5, "Border" }, { 1, "Highland" } }));
    auto& shown = rig.get<VornDoubleParameter> ("PRESET_PC_VALUE");
    // The shown number is visible while the preset has a number.
    EXPECT_EQ (shown.getValue(), 1.0);
    EXPECT_FALSE (shown.isHidden());

    // The number follows the preset name; removing it hides it.
    rig.text ("PRESET_NAME").setValue ("Border", true);
    // The shown number follows the name through the message thread, so the test pumps messages
    // until it changes.
    pumpMessagesUntil ([&] { return shown.getValue() == 5.0; });
    EXPECT_EQ (shown.getValue(), 5.0);
    rig.text ("PRESET_NAME").setValue ("Highland", true);
    pumpMessagesUntil ([&] { return shown.getValue() == 1.0; });
    // Removal takes effect at once: the number is -1 and the display is hidden.
    rig.mapper->removeCurrentPresetProgram();
    EXPECT_EQ (rig.mapper->programNumberOfCurrentPreset(), -1);
    EXPECT_EQ (shown.getValue(), -1.0);
    EXPECT_TRUE (shown.isHidden());
}

TEST (MidiLearn, ControllersAndNotesAreLearntForTheSelectedRecord)
{
    struct Case
    {
        const char* key;
        juce::MidiMessage message;
        bool learnt;
        int number;
        bool controller;
    };
    // VOLUME learns controllers. Controller 7 is learnt by its number, while for 96 and 97 the
    // learnt number is the message's value; 126, 127 and notes are refused. DRONE_ON learns a note
    // from either a note-on or a note-off, which makes it a note assignment, but it refuses the
    // pitch wheel.
    const Case cases[] = {
        { "VOLUME", controlChange (7, 64), true, 7, true },
        { "VOLUME", controlChange (96, 12), true, 12, true },
        { "VOLUME", controlChange (97, 40), true, 40, true },
        { "VOLUME", controlChange (126, 1), false, -1, true },
        { "VOLUME", controlChange (127, 1), false, -1, true },
        { "VOLUME", juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), false, -1, true },
        { "DRONE_ON", juce::MidiMessage::noteOn (1, 61, (juce::uint8)90), true, 61, false },
        { "DRONE_ON", juce::MidiMessage::noteOff (1, 62), true, 62, false },
        { "DRONE_ON", juce::MidiMessage::pitchWheel (1, 100), false, -1, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " " + c.message.getDescription());
        Rig rig;
        auto& chosen = record (c.key);
        // Inverted and toggle are set beforehand so the loop can check that learning leaves them
        // alone.
        chosen.setInverted (true);
        chosen.setSwitchType (MidiControlRecord::toggle);
        // List items are the record's index plus one.
        rig.list ("MIDI_CONTROL_PARAMETER").selectId (chosen.getIndex() + 1, false);
        rig.flag ("MIDI_CONTROL_LEARN").setValue (true, false);

        EXPECT_EQ (rig.used (c.message), c.learnt);
        // Learning ends when something is learnt and stays on when the message is refused. A
        // refused message leaves the number at -1 and the record a controller.
        EXPECT_EQ (rig.flag ("MIDI_CONTROL_LEARN").getValue(), !c.learnt);
        EXPECT_EQ (chosen.getNumber(), c.number);
        EXPECT_EQ (chosen.isController(), c.controller);
        EXPECT_TRUE (chosen.isInverted());
        EXPECT_EQ (chosen.getSwitchType(), MidiControlRecord::toggle);
        // The editor's value parameter shows the learnt number.
        if (c.learnt)
            EXPECT_EQ (rig.get<VornNoteParameter> ("MIDI_CONTROL_VALUE").getValue(), c.number);
    }
}

TEST (MidiLearn, ALearntNoteDrivesItsSwitchAndTheEditorChangesTheRecord)
{
    Rig rig;
    auto& drone = record ("DRONE_ON");
    rig.list ("MIDI_CONTROL_PARAMETER").selectId (drone.getIndex() + 1, false);
    rig.flag ("MIDI_CONTROL_LEARN").setValue (true, false);
    // Learns note 50 for the drone.
    rig.used (juce::MidiMessage::noteOn (1, 50, (juce::uint8)90));

    rig.list ("MIDI_CONTROL_SWITCH_TYPE").selectId (MidiControlRecord::toggle, false);
    EXPECT_EQ (drone.getSwitchType(), MidiControlRecord::toggle);
    // With toggle, both the press and the release of the learnt note are taken, and the press
    // alone switches the drone on. Any other note falls through.
    EXPECT_TRUE (rig.used (juce::MidiMessage::noteOn (1, 50, (juce::uint8)90)));
    EXPECT_TRUE (rig.used (juce::MidiMessage::noteOff (1, 50)));
    EXPECT_TRUE (rig.flag ("DRONE_ON").getValue());
    EXPECT_FALSE (rig.used (juce::MidiMessage::noteOn (1, 51, (juce::uint8)90)));

    // Editing the value, the inverted flag and CC/note item 1 rewrites the record: number 20,
    // inverted, a controller. Controller 20 now drives the drone.
    rig.get<VornNoteParameter> ("MIDI_CONTROL_VALUE").setValue (20, false);
    rig.flag ("MIDI_CONTROL_INVERSED").setValue (true, false);
    rig.list ("MIDI_CONTROL_CC_NOTE").selectId (1, false);
    EXPECT_EQ (drone.getNumber(), 20);
    EXPECT_TRUE (drone.isInverted());
    EXPECT_TRUE (drone.isController());
    EXPECT_TRUE (rig.used (controlChange (20, 127)));

    // Clearing unassigns the selected record and resets the shown value. Controller 20 then falls
    // through.
    rig.mapper->clearSelectedControlAssignment();
    EXPECT_EQ (drone.getNumber(), -1);
    EXPECT_EQ (rig.get<VornNoteParameter> ("MIDI_CONTROL_VALUE").getValue(), -1);
    EXPECT_FALSE (rig.used (controlChange (20, 127)));
}

TEST (MidiLearn, ChanterLearnWindowCountsDownFiveSeconds)
{
    Rig rig;
    auto& learn = rig.flag ("MIDI_CHANTER_LEARN");
    auto& label = rig.text ("MIDI_CHANTER_LEARN_TIMER");
    learn.setValue (true, false);
    EXPECT_FALSE (label.isHidden());

    juce::StringArray shown;
    // Over 25 timer callbacks the label must show 5 down to 0 in order. The window must then
    // close, which turns learning off and hides the label.
    for (int tick = 1; tick <= 25; ++tick)
    {
        EXPECT_TRUE (learn.getValue()) << tick;
        rig.mapper->timerCallback();
        if (!shown.contains (label.getValue()))
            shown.add (label.getValue());
    }
    EXPECT_EQ (shown, juce::StringArray ({ "5", "4", "3", "2", "1", "0" }));
    EXPECT_FALSE (learn.getValue());
    EXPECT_TRUE (label.isHidden());

    // Switched off early, the window ends at once.
    learn.setValue (true, false);
    rig.mapper->timerCallback();
    learn.setValue (false, false);
    EXPECT_TRUE (label.isHidden());
}

//==============================================================================
TEST (MidiSettings, ConfigurationElementIsReadWithItsDefaultsAndOlderForms)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        int chanter, keyboard, control; // items
        bool chanterOn, keyboardOn;
        int typeId;
    };
    // List items are the channel plus one. A chanter channel of 3 gives item 4, and the keyboard
    // and control lists follow it when they are not given. Channels out of range, and numbers that
    // do not fit, give item 1. The older channel attributes count from 0, so channel 4 gives item
    // 6. In the older forms controlerType decides on/off: 5 leaves the keyboard off despite
    // KeyboardMidiON, and 1 leaves the chanter off despite ChanterMidiON.
    const Case cases[] = {
        { "chanter channel only", "ChanterMidiChannel=\"3\"", 4, 4, 4, true, true, 2 },
        { "channel out of range", "ChanterMidiChannel=\"20\" KeyboardMidiChannel=\"-3\"", 1, 1, 1, true, true, 2 },
        { "older channels from 0", "channel=\"4\" controlChannel=\"0\" KeyboardMidiChannel=\"2\"", 6, 3, 2, true, true,
          2 },
        { "older chanter switch", "chanterMidi=\"yes\" KeyboardMidiON=\"1\" controlerType=\"5\"", 1, 1, 1, true, false,
          2 },
        { "older keyboard type", "controlerType=\"1\" ChanterMidiON=\"1\"", 1, 1, 1, false, true, 2 },
        { "chanter off", "chanterFondamental=\"500\" ChanterMidiON=\"no\"", 1, 1, 1, false, true, 2 },
        { "huge numbers", "channel=\"2147483647\" chanterFondamental=\"99999999999\"", 1, 1, 1, true, true, 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case's attributes go into the MIDI element of a fresh configuration, which is read
        // when the rig's model is made.
        Rig rig (juce::String ("<VORN_CONFIG><MIDI ") + c.attributes + "/></VORN_CONFIG>");
        EXPECT_EQ (rig.list ("MIDI_CHANTER_CHANNEL").getSelectedId(), c.chanter);
        EXPECT_EQ (rig.list ("MIDI_KEYBOARD_CHANNEL").getSelectedId(), c.keyboard);
        EXPECT_EQ (rig.list ("MIDI_CONTROL_CHANNEL").getSelectedId(), c.control);
        EXPECT_EQ (rig.flag ("MIDI_CHANTER_ON").getValue(), c.chanterOn);
        EXPECT_EQ (rig.flag ("MIDI_KEYBOARD_ON").getValue(), c.keyboardOn);
        EXPECT_EQ (rig.list ("MIDI_CHANTER_TYPE_DEFAULT").getSelectedId(), c.typeId);
    }
}

TEST (MidiSettings, ConfigurationKeepsAssignmentsProgramsAndPreferencesAcrossRuns)
{
    juce::String written;
    {
        Rig rig;
        record ("VOLUME").setNumber (7);
        auto& drone = record ("DRONE_ON");
        drone.setIsCC (false);
        drone.setNumber (50);
        drone.setSwitchType (MidiControlRecord::autoSwitch);
        drone.setInverted (true);
        rig.mapper->setProgramNumberForPreset ("Border", 4);
        rig.list ("MIDI_KEYBOARD_CHANNEL").selectId (5, true);
        rig.get<VornDoubleParameter> ("MIDI_HOLDTIME").setValue (0.25, true);
        rig.get<VornDoubleParameter> ("MIDI_KEYBOARD_DETUNE").setValue (-12.0, true);
        rig.flag ("MIDI_VELOCITY").setValue (true, true);

        auto configuration = ConfigFile::createConfiguration();
        auto* midi = configuration->getChildByName ("MIDI");
        ASSERT_NE (midi, nullptr);
        EXPECT_EQ (midi->getNumChildElements(), 3); // two assignments, one program
        EXPECT_EQ (midi->getChildElement (1)->getIntAttribute ("toggle"), 2);
        // The written text becomes the configuration of the second rig.
        written = configuration->toString();
    }

    // A new rig reading the text must restore the assignments, the program and the preferences.
    // GAIN was never assigned and must stay at -1.
    Rig again (written);
    EXPECT_EQ (record ("VOLUME").getNumber(), 7);
    EXPECT_TRUE (record ("VOLUME").isController());
    auto& drone = record ("DRONE_ON");
    EXPECT_EQ (drone.getNumber(), 50);
    EXPECT_FALSE (drone.isController());
    EXPECT_EQ (drone.getSwitchType(), MidiControlRecord::autoSwitch);
    EXPECT_TRUE (drone.isInverted());
    EXPECT_EQ (record ("GAIN").getNumber(), -1);
    EXPECT_EQ (programs(), (std::vector<ProgramChangeList::Entry> { { 4, "Border" } }));
    EXPECT_EQ (again.list ("MIDI_KEYBOARD_CHANNEL").getSelectedId(), 5);
    EXPECT_EQ (again.get<VornDoubleParameter> ("MIDI_HOLDTIME").getValue(), 0.25);
    EXPECT_EQ (again.get<VornDoubleParameter> ("MIDI_KEYBOARD_DETUNE").getValue(), -12.0);
    EXPECT_TRUE (again.flag ("MIDI_VELOCITY").getValue());
}

TEST (MidiSettings, ThePresetElementKeepsTypeSwitchesAndTheCustomMode)
{
    Rig rig;
    // Type 2 is chosen and pitch bend is switched off so that both differ from what a reset brings
    // back.
    rig.list ("MIDI_CHANTER_TYPE_CURRENT").selectId (2, false);
    rig.flag ("MIDI_CHANTER_PITCHBEND").setValue (false, false);
    rig.flag ("MIDI_GLISSANDO").setValue (true, false);
    // Altering note 1 by -1 makes mode 0 the custom mode. Its pair count is kept for comparison
    // after reloading.
    rig.mapper->setNoteAlteration (1, -1, true);
    ASSERT_EQ (rig.mapper->getCurrentModeIndex(), 0);
    const auto customPairs = rig.mapper->getChanterModes()[0].getNumPairs();

    juce::XmlElement preset ("PRESET");
    // The preset's MIDI element holds the current type as controlerType and the custom mode's
    // pairs in a Transposer child.
    rig.mapper->savePresetXml (preset);
    auto* midi = preset.getChildByName ("MIDI");
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (midi->getIntAttribute ("controlerType"), 2);
    EXPECT_NE (midi->getChildByName ("Transposer"), nullptr);

    // Resets and selects mode 0 afresh first, so what follows can only be restored from the
    // element.
    rig.mapper->resetPresetSettings();
    rig.mapper->selectChanterMode (0);
    rig.mapper->loadPresetXml (*midi);
    // A stored type means the preset no longer follows the default.
    EXPECT_FALSE (rig.mapper->isFollowingDefault());
    EXPECT_FALSE (rig.flag ("MIDI_CHANTER_PITCHBEND").getValue());
    EXPECT_TRUE (rig.flag ("MIDI_GLISSANDO").getValue());
    EXPECT_EQ (rig.mapper->getCurrentModeIndex(), 0);
    EXPECT_EQ (rig.mapper->getChanterModes()[0].getNumPairs(), customPairs);
    EXPECT_EQ (rig.mapper->alterationOfNote (1), -1);

    // Another mode writes no pairs; no type follows the default.
    rig.mapper->selectChanterMode (0);
    juce::XmlElement other ("PRESET");
    rig.mapper->savePresetXml (other);
    EXPECT_EQ (other.getChildByName ("MIDI")->getChildByName ("Transposer"), nullptr);
    // An empty MIDI element brings back the defaults: following the default type, with pitch bend
    // on.
    rig.mapper->loadPresetXml (*juce::parseXML ("<MIDI/>"));
    EXPECT_TRUE (rig.mapper->isFollowingDefault());
    EXPECT_TRUE (rig.flag ("MIDI_CHANTER_PITCHBEND").getValue());
}

//==============================================================================
TEST (MidiConsole, LinesAreStampedNewestFirstAndCut)
{
    // The stamp shows the time of day to the millisecond, followed by padding.
    const auto millis = juce::Time (2024, 0, 1, 14, 5, 9, 42).toMilliseconds();
    const juce::String stamp = "14:05:09.042     ";
    struct Case
    {
        juce::MidiMessage message;
        juce::String line;
    };
    // A note-on with velocity 0 prints as Note Off, and the program change shows program 0 as 1.
    // Start and stop lines carry no stamp, and a clock message gives no line at all.
    const Case cases[] = {
        { juce::MidiMessage::noteOn (1, 70, (juce::uint8)100),
          stamp + "Canal    1Note On   \t   70  Bb3Velocity 100\n" },
        { juce::MidiMessage::noteOn (12, 60, (juce::uint8)0), stamp + "Canal   12Note Off  \t   60   C3Velocity 0\n" },
        { controlChange (7, 100), stamp + " Canal    1Ctrl Chng \t    7--   Value    100\n" },
        { juce::MidiMessage::programChange (3, 0), stamp + "Canal    3Prog Chng \t1\n" },
        { juce::MidiMessage::pitchWheel (1, 8192), stamp + "Canal    1Pitchbend \t8192\n" },
        { juce::MidiMessage::midiStart(), "Start MIDI\n" },
        { juce::MidiMessage::midiStop(), "Stop MIDI\n" },
        { juce::MidiMessage::midiClock(), "" },
    };
    for (auto& c : cases)
        EXPECT_EQ (MidiConsole::lineFor (c.message, millis), c.line) << c.message.getDescription();

    Rig rig;
    auto& console = rig.text ("MIDI_LAST_INPUT");
    // With the console off, nothing is written to MIDI_LAST_INPUT, but the last event text is
    // still kept.
    rig.used (juce::MidiMessage::programChange (1, 0));
    EXPECT_EQ (console.getValue(), "");
    EXPECT_EQ (rig.mapper->getLastEventText(), "PC=1");

    rig.flag ("MIDI_CONSOLE_ACTIVE").setValue (true, false);
    // Switching the console on adds a Console ON line. Because lines go newest first, later lines
    // come before it.
    EXPECT_TRUE (console.getValue().endsWith ("Console ON\n"));
    rig.used (juce::MidiMessage::programChange (1, 1));
    rig.used (juce::MidiMessage::midiStop());
    EXPECT_TRUE (console.getValue().startsWith ("Stop MIDI\n"));
    EXPECT_TRUE (console.getValue().fromFirstOccurrenceOf ("\n", false, false).contains ("Prog Chng \t2\n"));

    // The text is cut to maximumLength and still holds the newest line, whose value is 499 % 128 =
    // 115.
    for (int i = 0; i < 500; ++i)
        rig.used (controlChange (7, i % 128));
    EXPECT_EQ (console.getValue().length(), MidiConsole::maximumLength);
    EXPECT_TRUE (console.getValue().contains ("Value    115\n")); // 499 % 128, the newest

    // Clearing through the mapper's console empties the parameter at once.
    rig.mapper->getConsole().clear();
    EXPECT_EQ (console.getValue(), "");
}

//==============================================================================
TEST (EngineProgramChange, AProgramChangeRequestsItsPresetAndPresetsKeepTheirMidiElement)
{
    EngineRig rig;
    auto& engine = *rig.engine;
    // Number 3 goes to Archive Pipes, and program change 2 is number 3.
    engine.setProgramNumberForPreset ("Archive Pipes", 3);
    EXPECT_EQ (engine.getProgramNumberForPreset ("Archive Pipes"), 3);

    rig.block ({ juce::MidiMessage::programChange (1, 2) });
    const int archive = engine.getPresetLibrary().findPresetId ("Archive Pipes");
    ASSERT_GT (archive, 0);
    // The block only marks the preset as pending.
    EXPECT_EQ (engine.getPendingPresetId(), archive);
    // The load waits for blocks to ask for it: blocks, until it is done.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    // Runs blocks and pumps messages for up to 30 s.
    while (engine.getPresetLibrary().getCurrentId() != archive && juce::Time::getMillisecondCounter() < deadline)
    {
        rig.block();
        pumpMessages (10);
    }
    EXPECT_EQ (rig.text ("PRESET_NAME"), "Archive Pipes");

    // The preset in force is not asked for again.
    rig.block ({ juce::MidiMessage::programChange (1, 2) });
    EXPECT_EQ (engine.getPendingPresetId(), -1);

    // Assigns number 9 to the preset now current, Archive Pipes.
    engine.assignProgramToCurrentPreset (9);
    EXPECT_EQ (engine.getProgramNumberForPreset (rig.text ("PRESET_NAME")), 9);

    auto preset = engine.createPresetXml();
    ASSERT_NE (preset->getChildByName ("MIDI"), nullptr);
    // Loading a preset whose MIDI element sets Glissando turns the flag on.
    preset->getChildByName ("MIDI")->setAttribute ("Glissando", 1);
    ASSERT_TRUE (engine.loadPreset (*preset));
    EXPECT_TRUE (rig.flag ("MIDI_GLISSANDO").getValue());
}

// Learning, program changes and the console run inside the audio block: they
// must not allocate there, and what they leave to the message thread must happen.
TEST (EngineProgramChange, LearningAndTheConsoleAllocateNothingOnTheAudioThread)
{
    EngineRig rig;
    auto& engine = *rig.engine;
    engine.setProgramNumberForPreset ("Archive Pipes", 3);
    // The console is on, and VOLUME is the record that control learning will fill.
    rig.flag ("MIDI_CONSOLE_ACTIVE").setValue (true, false);
    rig.list ("MIDI_CONTROL_PARAMETER").selectId (record ("VOLUME").getIndex() + 1, false);
    // A first block, with a chanter note, runs before the counted thread starts.
    rig.block ({ chanterNoteOn (72) });

    // The framework's collector hands a block only the messages of its last 32
    // block lengths: one that waited longer (this thread held up on a busy
    // machine) is gone, as it would be behind a stalled device. Such a message
    // is sent again; each of these means the same when it comes twice.
    const double keptMilliseconds = 32.0 * rig.blockSize / rig.rate * 1000.0;
    long allocations = 0;
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, rig.blockSize);
            // Program 0, with program learning on, gives number 1 to the current preset. Program 2
            // asks for Archive Pipes. Controller 21, with control learning on, is learnt for
            // VOLUME. The pitch wheel reaches the console.
            const juce::MidiMessage messages[]
                = { juce::MidiMessage::programChange (1, 0), juce::MidiMessage::programChange (1, 2),
                    controlChange (21, 5), juce::MidiMessage::pitchWheel (1, 9000) };
            for (auto& message : messages)
            {
                // The learn flags are set for each message before it is sent, outside the counted
                // section.
                rig.flag ("PRESET_PC_LEARN")
                    .setValue (message.isProgramChange() && message.getProgramChangeNumber() == 0, true);
                rig.flag ("MIDI_CONTROL_LEARN").setValue (message.isController(), true);
                for (bool taken = false; !taken;)
                {
                    const double sent = juce::Time::getMillisecondCounterHiRes();
                    rig.send (message);
                    juce::AudioSourceChannelInfo region (&buffer, 0, rig.blockSize);
                    // Only allocations made inside getNextAudioBlock are counted.
                    AllocationCounter counter;
                    engine.getNextAudioBlock (region);
                    allocations += counter.count();
                    // A block that came later than the kept span may have lost the message, so the
                    // message is sent again. Sending it twice has the same effect as once.
                    taken = juce::Time::getMillisecondCounterHiRes() - sent < keptMilliseconds;
                }
            }
        });
    audio.join();
    EXPECT_EQ (allocations, 0);

    // What the blocks left to the message thread must arrive: the learnt program, the pending
    // preset, the learnt controller and the console line.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return engine.getProgramNumberForPreset (rig.text ("PRESET_NAME")) == 1; }));
    const int archive = engine.getPresetLibrary().findPresetId ("Archive Pipes");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return engine.getPendingPresetId() == archive; }));
    EXPECT_EQ (record ("VOLUME").getNumber(), 21);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.text ("MIDI_LAST_INPUT").contains ("Pitchbend \t9000"); }));
    // The registry record is shared, so the learnt number is removed before the next test.
    record ("VOLUME").setNumber (-1);
}
} // namespace cornavox::test
