#include <gtest/gtest.h>

#include "midi/MidiFileFeed.h"
#include "midi/MidiMapper.h"
#include "params/ApplicationModel.h"
#include "params/MidiControlRegistry.h"
#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"
#include "support/AllocationCounter.h"
#include "support/ParameterProbes.h"

#include <functional>
#include <set>

namespace cornavox::test
{
namespace
{
/** The engine side of the mapper: a chanter with a chosen set of notes. */
struct FakeEngine : MidiMapperHost
{
    int reference = 60;
    std::function<bool (int)> hasNote = [] (int) { return true; };
    int chanterStops = 0, recorderStops = 0;
    juce::StringArray presetsSelected;

    int getChanterReferenceNote() const override { return reference; }
    bool chanterHasNote (int note) const override { return hasNote (note); }
    void stopChanterForPanic() override { ++chanterStops; }
    void stopRecorderForPanic() override { ++recorderStops; }
    void selectPresetNamed (const juce::String& name) override { presetsSelected.add (name); }
};

/** The application model, an engine parameter manager and a mapper over a
    library folder of our own. */
struct MapperRig
{
    explicit MapperRig (std::function<void (const juce::File& library)> prepareLibrary = {},
                        std::function<void (MapperRig&)> beforeMapper = {})
    {
        FreshModel::clearConfiguration();
        if (prepareLibrary)
            prepareLibrary (library.folder());

        model = std::make_unique<ApplicationModel> (std::vector<ApplicationModel::Companion> {
            { [this] { MidiMapper::acquireGlobals (library.folder()); }, [] { MidiMapper::releaseGlobals(); } } });
        engine = std::make_unique<VornParameterManager> (false);
        parameter<VornStringParameter> ("PRESET_NAME").setValue ("Highland", true);
        if (beforeMapper)
            beforeMapper (*this);
        mapper = std::make_unique<MidiMapper> (host, *engine);
    }

    ~MapperRig()
    {
        mapper.reset();
        engine.reset();
        model.reset();
        FreshModel::clearConfiguration();
    }

    template <typename ParameterType> ParameterType& parameter (const char* key)
    {
        return engine->requireParameter<ParameterType> (key);
    }

    VornStringEnumParameter& list (const char* key) { return parameter<VornStringEnumParameter> (key); }
    VornBoolParameter& flag (const char* key) { return parameter<VornBoolParameter> (key); }
    double value (const char* key) { return parameter<VornDoubleParameter> (key).getValue(); }
    int note (const char* key) { return parameter<VornNoteParameter> (key).getValue(); }

    /** Chooses a chanter type as the MIDI screens do: through MIDI_CHANTER_TYPE_DEFAULT. */
    void chooseChanter (int id)
    {
        list ("MIDI_CHANTER_TYPE_DEFAULT").selectId (id, false);
        deliverPostedMessages();
    }

    bool send (juce::MidiMessage& message) { return mapper->handleIncomingMessage (message); }

    ScratchFolder library;
    FakeEngine host;
    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<VornParameterManager> engine;
    std::unique_ptr<MidiMapper> mapper;
};

juce::MidiMessage mapperNoteOn (int channel, int note, int velocity = 100)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity);
}

juce::MidiMessage mapperNoteOff (int channel, int note)
{
    return juce::MidiMessage::noteOff (channel, note);
}

std::vector<int> notesOf (const VornNoteEnumParameter& list)
{
    std::vector<int> notes;
    for (int i = 0; i < list.getNumItems(); ++i)
        notes.push_back (list.getItemNote (i));
    return notes;
}

std::vector<int> marksOf (const VornNoteEnumParameter& list)
{
    std::vector<int> marks;
    for (int i = 0; i < list.getNumItems(); ++i)
        marks.push_back (list.getItemMark (i));
    return marks;
}

juce::String ctm (const juce::String& name, int id)
{
    return "<MIDI_CONTROLEUR name=\"" + name + "\" id=\"" + juce::String (id)
        + "\" fondamental=\"62\" chanterchannel=\"4\"><NOTE midi=\"62\"/><NOTE midi=\"64\"/></MIDI_CONTROLEUR>";
}
} // namespace

//==============================================================================
TEST (MidiMapper, ApplicationWideListsFollowTheDefinitionsInNameOrder)
{
    MapperRig rig (
        [] (const juce::File& library)
        {
            library.getChildFile ("user").createDirectory();
            library.getChildFile ("user/between.CTM").replaceWithText (ctm ("Redpipe - GHB Mine", 700));
            library.getChildFile ("first.ctm").replaceWithText (ctm ("AAA pipe", 2));
        });

    auto& defaults = rig.list ("MIDI_CHANTER_TYPE_DEFAULT");
    auto& current = rig.list ("MIDI_CHANTER_TYPE_CURRENT");
    const auto& definitions = MidiMapper::getDefinitions();
    ASSERT_EQ (definitions.size(), 50);

    // One item per id: the built-in id 2 is shadowed by the user's definition, which sorts first.
    ASSERT_EQ (defaults.getNumItems(), 49);
    ASSERT_EQ (current.getNumItems(), 50);
    EXPECT_EQ (current.getItemId (0), 1000);
    EXPECT_EQ (defaults.getItemText (0), "AAA pipe");
    EXPECT_EQ (current.getItemText (1), "AAA pipe");
    for (int i = 0; i < defaults.getNumItems(); ++i)
        EXPECT_EQ (defaults.getItemId (i), current.getItemId (i + 1));

    const int mine = defaults.indexOfId (700);
    EXPECT_EQ (defaults.getItemText (mine - 1), "Redpipe - GHB Extended");
    EXPECT_EQ (defaults.getItemText (mine + 1), "Redpipe - GHB Minimal");

    // Id 2 is the default type: the user's definition is in force.
    EXPECT_EQ (defaults.getSelectedId(), 2);
    ASSERT_NE (rig.mapper->getCurrentDefinition(), nullptr);
    EXPECT_EQ (rig.mapper->getCurrentDefinition()->name, "AAA pipe");
    EXPECT_EQ (current.getSelectedId(), 2);

    // The channel lists: "_all" then channels 1 to 15; channel 1 for the chanter.
    auto& chanterChannel = rig.list ("MIDI_CHANTER_CHANNEL");
    EXPECT_EQ (chanterChannel.getNumItems(), 16);
    EXPECT_EQ (chanterChannel.getItemText (15), "15");
    EXPECT_EQ (chanterChannel.getSelectedId(), 2);
    EXPECT_EQ (rig.list ("MIDI_CONTROL_CHANNEL").getSelectedId(), 1);
    EXPECT_EQ (rig.list ("MIDI_KEYBOARD_CHANNEL").getSelectedId(), 1);

    // A second acquisition changes nothing; only the last release forgets.
    MidiMapper::acquireGlobals (rig.library.folder().getChildFile ("user"));
    EXPECT_EQ (MidiMapper::getDefinitions().size(), 50);
    MidiMapper::releaseGlobals();
    EXPECT_EQ (MidiMapper::getDefinitions().size(), 50);
}

TEST (MidiMapper, ChoosingAChanterFromTheUserSideAppliesItsChannelsAndAssignments)
{
    MapperRig rig;
    auto* drone = MidiControlRegistry::findMidiControl ("DRONE_ON");
    auto* glissando = MidiControlRegistry::findMidiControl ("GLISSANDO");
    auto* glissandoNote = MidiControlRegistry::findMidiControl ("GLISSANDO_NOTE");

    rig.chooseChanter (131015);
    ASSERT_EQ (rig.mapper->getCurrentDefinition()->name, "Korvel - GHB standard");
    EXPECT_TRUE (rig.mapper->getCurrentDefinition()->raw);
    EXPECT_FALSE (drone->isController());
    EXPECT_EQ (drone->getNumber(), 34);
    EXPECT_EQ (drone->getSwitchType(), MidiControlRecord::autoSwitch);
    EXPECT_TRUE (glissando->isController());
    EXPECT_EQ (glissando->getNumber(), 115);
    EXPECT_EQ (glissandoNote->getNumber(), 114);
    EXPECT_EQ (rig.list ("MIDI_CONTROL_CHANNEL").getSelectedId(), 1); // controlchannel 0: all channels
    EXPECT_EQ (rig.list ("MIDI_CHANTER_CHANNEL").getSelectedId(), 2); // no chanter channel: unchanged
    EXPECT_EQ (rig.note ("MIDI_BB3_EQUIV"), 70);
    EXPECT_FALSE (rig.flag ("SENSOR_IS_KORVEL").isHidden());
    EXPECT_EQ (rig.list ("MIDI_CHANTER_TYPE_CURRENT").getItemText (0),
               Translation::translate ("_default_midi_chanter") + " (Korvel - GHB standard)");

    rig.chooseChanter (7);
    ASSERT_EQ (rig.mapper->getCurrentDefinition()->name, "Redpipe - GHB Standard");
    EXPECT_FALSE (drone->isController());
    EXPECT_EQ (drone->getNumber(), 46);
    EXPECT_EQ (drone->getSwitchType(), MidiControlRecord::moment);
    EXPECT_EQ (glissando->getNumber(), 115); // no glissando controllers: kept as they were
    EXPECT_EQ (glissandoNote->getNumber(), 114);
    EXPECT_EQ (rig.list ("MIDI_CHANTER_CHANNEL").getSelectedId(), 2);
    EXPECT_EQ (rig.list ("MIDI_CONTROL_CHANNEL").getSelectedId(), 3);
    EXPECT_EQ (rig.note ("MIDI_BB3_EQUIV"), 58);
    EXPECT_TRUE (rig.flag ("SENSOR_IS_KORVEL").isHidden());

    // The type already in force changes nothing when chosen again.
    rig.list ("MIDI_CONTROL_CHANNEL").selectId (5, true);
    rig.mapper->selectChanterType (7, true);
    EXPECT_EQ (rig.list ("MIDI_CONTROL_CHANNEL").getSelectedId(), 5);

    // The preset's type (item 1000) follows whatever the default now is.
    rig.list ("MIDI_CHANTER_TYPE_CURRENT").selectId (10, false);
    EXPECT_EQ (rig.mapper->getCurrentDefinition()->id, 10);
    EXPECT_FALSE (rig.mapper->isFollowingDefault());
    EXPECT_TRUE (rig.flag ("PRESET_MODIFIED").getValue());
    rig.list ("MIDI_CHANTER_TYPE_CURRENT").selectId (1000, false);
    EXPECT_EQ (rig.mapper->getCurrentDefinition()->id, 7);
    EXPECT_TRUE (rig.mapper->isFollowingDefault());
}

//==============================================================================
TEST (MidiMapper, RoutingTable)
{
    MapperRig rig; // "Generic MIDI chanter - Bb3=MIDI 70" on channel 1, control and keyboard on all channels
    ASSERT_EQ (rig.mapper->getCurrentDefinition()->id, 2);
    ASSERT_EQ (rig.note ("MIDI_BB3_EQUIV"), 70);

    // The control path takes an assigned controller before the chanter sees it.
    MidiControlRegistry::findMidiControl ("VOLUME")->setNumber (7);
    auto volume = juce::MidiMessage::controllerEvent (1, 7, 0);
    EXPECT_FALSE (rig.send (volume));
    EXPECT_DOUBLE_EQ (rig.value ("VOLUME"), rig.parameter<VornDoubleParameter> ("VOLUME").getMinimum());
    EXPECT_EQ (rig.value ("MIDI_CONTROL_ACTIVITY"), 1.0);
    EXPECT_EQ (rig.value ("MIDI_CHANTER_ACTIVITY"), 0.0);

    // A note nobody assigned goes on to the chanter, rewritten: 72 is 2 above the
    // reference note 70, so the engine's 60 + 2.
    auto note = mapperNoteOn (1, 72);
    EXPECT_TRUE (rig.send (note));
    EXPECT_EQ (note.getNoteNumber(), 62);
    EXPECT_EQ (note.getVelocity(), 100);
    EXPECT_EQ (rig.value ("MIDI_CONTROL_ACTIVITY"), 3.0);
    EXPECT_EQ (rig.value ("MIDI_CHANTER_ACTIVITY"), 1.0);

    rig.mapper->timerCallback();
    EXPECT_EQ (rig.value ("MIDI_CONTROL_ACTIVITY"), 0.0);
    EXPECT_EQ (rig.value ("MIDI_CHANTER_ACTIVITY"), 0.0);

    // A controller on the chanter channel that nothing uses: unused everywhere, not for the engine.
    auto stray = juce::MidiMessage::controllerEvent (1, 20, 5);
    EXPECT_FALSE (rig.send (stray));
    EXPECT_EQ (rig.value ("MIDI_CONTROL_ACTIVITY"), 2.0);
    EXPECT_EQ (rig.value ("MIDI_CHANTER_ACTIVITY"), 2.0);

    // Chanter pitch bends: a jump to 0 from far away is ignored, a following 1 is applied.
    const double semitone = std::pow (2.0, 1.0 / 12.0);
    const std::pair<int, double> bends[]
        = { { 8192, 1.0 }, { 16383, semitone }, { 0, semitone }, { 1, 1.0 / semitone } };
    for (auto [wheel, expected] : bends)
    {
        auto bend = juce::MidiMessage::pitchWheel (1, wheel);
        EXPECT_TRUE (rig.send (bend)) << wheel;
        EXPECT_NEAR (rig.value ("PITCHBEND"), expected, 1e-5) << wheel;
    }
    EXPECT_EQ (rig.mapper->getLastChanterBend(), 1);

    // Channel 16 (the on-screen piano) plays even while the keyboard is off, without detune.
    rig.parameter<VornDoubleParameter> ("MIDI_KEYBOARD_DETUNE").setValue (12.0, true);
    auto piano = mapperNoteOn (16, 60);
    EXPECT_TRUE (rig.send (piano));
    EXPECT_EQ (piano.getNoteNumber(), 60);
    auto keyboardWhileOff = mapperNoteOn (5, 60);
    EXPECT_FALSE (rig.send (keyboardWhileOff));

    // Keyboard: detune, last-note priority, releases of keys that are not on top.
    rig.flag ("MIDI_KEYBOARD_ON").setValue (true, true);
    auto pianoRelease = mapperNoteOff (16, 60);
    rig.send (pianoRelease);
    struct Step
    {
        juce::MidiMessage in;
        int note, velocity;
    };
    const Step steps[] = {
        { mapperNoteOn (5, 60, 100), 72, 100 }, // detuned by 12
        { mapperNoteOn (5, 62, 50), 74, 50 },
        { mapperNoteOff (5, 64), 74, 50 }, // never held: the sounding note again, nothing removed
        { mapperNoteOff (5, 62), 72, 100 }, // back to the held 60 with its own velocity
        { mapperNoteOff (5, 60), 72, 0 }, // last key released: stop
    };
    for (auto& step : steps)
    {
        auto message = step.in;
        EXPECT_TRUE (rig.send (message));
        EXPECT_TRUE (message.isNoteOn (true));
        EXPECT_EQ (message.getNoteNumber(), step.note);
        EXPECT_EQ (message.getVelocity(), step.velocity);
    }
    EXPECT_EQ (rig.value ("MIDI_KEYBOARD_ACTIVITY"), 1.0);

    // Chanter learn: the note becomes the reference note and passes unchanged.
    rig.flag ("MIDI_CHANTER_LEARN").setValue (true, true);
    auto learnt = mapperNoteOn (1, 65);
    EXPECT_TRUE (rig.send (learnt));
    EXPECT_EQ (learnt.getNoteNumber(), 65);
    EXPECT_EQ (rig.note ("MIDI_BB3_EQUIV"), 65);
}

TEST (MidiMapper, ReferenceNoteShiftWithoutModesAndRunningStatus)
{
    MapperRig rig;
    rig.flag ("MIDI_CHANTER_MODE_MGT_ON").setValue (false, false);
    deliverPostedMessages();
    EXPECT_TRUE (rig.list ("MIDI_CHANTER_MODE").isHidden());
    EXPECT_TRUE (rig.flag ("MIDI_CHANTER_ALTERATION").isHidden());
    EXPECT_TRUE (rig.parameter<VornDoubleParameter> ("MIDI_CHANTER_DETUNE").isHidden());

    for (int offset = -12; offset < 24; ++offset)
        EXPECT_EQ (rig.mapper->chanterModeOffset (offset), 0);

    auto message = mapperNoteOn (1, 72);
    EXPECT_TRUE (rig.send (message));
    EXPECT_EQ (message.getNoteNumber(), 62);

    // Bytes as a device sends them, the status byte left out after the first note.
    const juce::uint8 bytes[] = { 0x90, 70, 90, 73, 80, 70, 0 };
    int position = 0, used = 0;
    juce::uint8 status = 0;
    std::vector<std::pair<bool, int>> played;
    while (position < (int)sizeof (bytes))
    {
        juce::MidiMessage parsed (bytes + position, (int)sizeof (bytes) - position, used, status, 0.0);
        status = parsed.getRawData()[0];
        position += used;
        EXPECT_TRUE (rig.send (parsed));
        played.emplace_back (parsed.isNoteOn(), parsed.getNoteNumber());
    }
    EXPECT_EQ (played, (std::vector<std::pair<bool, int>> { { true, 60 }, { true, 63 }, { false, 60 } }));
}

TEST (MidiMapper, NoDefinitionInForceOnlyShiftsNotes)
{
    MapperRig rig ({}, [] (MapperRig& r) { r.list ("MIDI_CHANTER_TYPE_DEFAULT").selectId (424242, true); });
    EXPECT_EQ (rig.mapper->getCurrentDefinition(), nullptr);
    rig.mapper->refreshChanterNoteMap();

    EXPECT_EQ (rig.parameter<VornNoteEnumParameter> ("MIDI_CHANTER_IN_NOTE").getNumItems(), 0);
    EXPECT_EQ (rig.parameter<VornNoteEnumParameter> ("MIDI_CHANTER_OUT_NOTE").getNumItems(), 0);
    EXPECT_EQ (rig.mapper->outputNoteOfIndex (0), 60);
    EXPECT_EQ (rig.mapper->alterationOfNote (3), 0);

    // 72 is 3 above the reference 69; mixolydian would raise 3, but with no definition nothing does.
    auto message = mapperNoteOn (1, 72);
    EXPECT_TRUE (rig.send (message));
    EXPECT_EQ (message.getNoteNumber(), 63);
    EXPECT_EQ (rig.parameter<VornNoteEnumParameter> ("MIDI_CHANTER_OUT_NOTE").getSelectedId(), -1);
}

TEST (MidiMapper, PanicFromTheScreenWaitsForTheNextBlock)
{
    MapperRig rig;
    rig.flag ("DRONE_ON").setValue (true, true);
    rig.flag ("MIDI_KEYBOARD_ON").setValue (true, true);
    auto held = mapperNoteOn (5, 60);
    rig.send (held);

    rig.mapper->panic();
    EXPECT_EQ (rig.host.chanterStops, 0);
    EXPECT_TRUE (rig.flag ("DRONE_ON").getValue());
    rig.mapper->beginBlock();
    EXPECT_EQ (rig.host.chanterStops, 1);
    EXPECT_EQ (rig.host.recorderStops, 1);
    EXPECT_FALSE (rig.flag ("DRONE_ON").getValue());
    rig.mapper->beginBlock();
    EXPECT_EQ (rig.host.chanterStops, 1);

    // Controller 123 stops at once, on the audio thread, and empties the held keys.
    rig.flag ("DRONE_ON").setValue (true, true);
    rig.send (held = mapperNoteOn (5, 62));
    auto allOff = juce::MidiMessage::controllerEvent (3, 123, 0);
    rig.send (allOff);
    EXPECT_EQ (rig.host.chanterStops, 2);
    EXPECT_FALSE (rig.flag ("DRONE_ON").getValue());
    auto release = mapperNoteOff (5, 60);
    rig.send (release);
    EXPECT_EQ (release.getVelocity(), 0);
}

TEST (MidiMapper, LastEventTextAndIdleBlocks)
{
    MapperRig rig;
    struct Case
    {
        juce::MidiMessage message;
        const char* text;
    };
    const Case cases[] = { { mapperNoteOn (1, 60), "ON  C3" },
                           { mapperNoteOff (2, 61), "OFF Db3" },
                           { juce::MidiMessage::controllerEvent (1, 7, 100), "CC7=100" },
                           { juce::MidiMessage::programChange (1, 0), "PC=1" },
                           { juce::MidiMessage::pitchWheel (1, 8192), "PB=8192" },
                           { juce::MidiMessage::midiStart(), "PB=8192" } };
    for (auto& c : cases)
    {
        auto message = c.message;
        rig.send (message);
        EXPECT_EQ (rig.mapper->getLastEventText(), c.text);
    }

    rig.mapper->updateLastEventDisplay (false);
    for (int block = 0; block < 1000; ++block)
        rig.mapper->updateLastEventDisplay (true);
    rig.mapper->timerCallback();
    EXPECT_EQ (rig.parameter<VornStringParameter> ("MIDI_LAST_EVENT").getValue(), "PB=8192");
    rig.mapper->updateLastEventDisplay (true);
    rig.mapper->timerCallback();
    EXPECT_EQ (rig.parameter<VornStringParameter> ("MIDI_LAST_EVENT").getValue(), "");
}

//==============================================================================
TEST (MidiMapper, IonianAndRemappingAgainstAChanterWithFewerNotes)
{
    MapperRig rig;
    rig.chooseChanter (7); // Redpipe - GHB Standard: offsets -2, 0, 2..5, 7..12 from 58
    rig.mapper->selectChanterMode (3);
    EXPECT_EQ (rig.list ("MIDI_CHANTER_MODE").getSelectedId(), 13);

    auto& outNotes = rig.parameter<VornNoteEnumParameter> ("MIDI_CHANTER_OUT_NOTE");
    auto& inNotes = rig.parameter<VornNoteEnumParameter> ("MIDI_CHANTER_IN_NOTE");
    EXPECT_EQ (notesOf (inNotes), (std::vector<int> { 56, 58, 60, 61, 62, 63, 65, 66, 67, 68, 69, 70 }));
    // Ionian raises -2, 8 and 10 a semitone.
    EXPECT_EQ (notesOf (outNotes), (std::vector<int> { 59, 60, 62, 63, 64, 65, 67, 69, 69, 71, 71, 72 }));
    EXPECT_EQ (marksOf (outNotes), (std::vector<int> { 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0 }));

    auto raised = mapperNoteOn (1, 59); // offset 1 sounds as offset 2
    rig.send (raised);
    EXPECT_EQ (raised.getNoteNumber(), 62);
    auto plain = mapperNoteOn (1, 58);
    rig.send (plain);
    EXPECT_EQ (plain.getNoteNumber(), 60);
    EXPECT_EQ (outNotes.getSelectedId(), 2);

    // A chanter lacking 59, 63 and 71: the low note rises to the first playable
    // one, the others fall to the highest playable note below.
    const std::set<int> missing { 59, 63, 71 };
    rig.host.hasNote = [missing] (int n) { return missing.count (n) == 0; };
    rig.mapper->refreshChanterNoteMap();
    EXPECT_EQ (notesOf (outNotes), (std::vector<int> { 60, 60, 62, 62, 64, 65, 67, 69, 69, 69, 69, 72 }));
    EXPECT_EQ (marksOf (outNotes), (std::vector<int> { 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0 }));
    EXPECT_EQ (rig.mapper->getChanterModes()[0].offsetForNote (3), -1);
    EXPECT_EQ (rig.mapper->getChanterModes()[0].offsetForNote (8), 1); // ionian's own pairs are there too
    EXPECT_EQ (outNotes.getSelectedId(), 2);

    // Nothing is remapped before the first preset is applied.
    rig.parameter<VornStringParameter> ("PRESET_NAME").setValue ("presetpardefaut2016", true);
    rig.mapper->refreshChanterNoteMap();
    EXPECT_EQ (notesOf (outNotes), (std::vector<int> { 59, 60, 62, 63, 64, 65, 67, 69, 69, 71, 71, 72 }));

    // A chanter that plays nothing keeps every note as it is.
    rig.parameter<VornStringParameter> ("PRESET_NAME").setValue ("Highland", true);
    rig.host.hasNote = [] (int) { return false; };
    rig.mapper->refreshChanterNoteMap();
    EXPECT_EQ (notesOf (outNotes), (std::vector<int> { 59, 60, 62, 63, 64, 65, 67, 69, 69, 71, 71, 72 }));
}

TEST (MidiMapper, ModeSelectionAndNoteAlteration)
{
    MapperRig rig;
    rig.chooseChanter (7);
    auto& alteration = rig.flag ("MIDI_CHANTER_ALTERATION");
    auto& outNotes = rig.parameter<VornNoteEnumParameter> ("MIDI_CHANTER_OUT_NOTE");

    // Mode -1 switches the alteration off and takes mixolydian.
    rig.mapper->selectChanterMode (-1);
    EXPECT_FALSE (alteration.getValue());
    EXPECT_EQ (rig.mapper->getCurrentModeIndex(), 1);
    EXPECT_EQ (rig.list ("MIDI_CHANTER_MODE").getSelectedId(), 10);
    EXPECT_TRUE (rig.list ("MIDI_CHANTER_MODE").isHidden());
    EXPECT_EQ (rig.mapper->chanterModeOffset (3), 0);
    alteration.setValue (true, false);
    EXPECT_EQ (rig.mapper->chanterModeOffset (3), 1);

    // An unknown mode warns and keeps the current one.
    rig.mapper->selectChanterMode (40);
    EXPECT_EQ (rig.mapper->getCurrentModeIndex(), 1);

    // Dorian, then one note edited on the MIDI screen: the custom mode becomes current.
    rig.list ("MIDI_CHANTER_MODE").selectId (11, false);
    EXPECT_EQ (rig.mapper->getCurrentModeIndex(), 2);
    auto played = mapperNoteOn (1, 60); // note 3 of the definition selects item 3
    rig.send (played);
    ASSERT_EQ (outNotes.getSelectedId(), 3);
    EXPECT_FALSE (rig.parameter<VornDoubleParameter> ("MIDI_CHANTER_DETUNE").isHidden());

    rig.parameter<VornNoteParameter> ("CURRENT_NOTE").setValue (played.getNoteNumber(), true);
    rig.parameter<VornDoubleParameter> ("MIDI_CHANTER_DETUNE").setValue (2.0, false);
    EXPECT_EQ (rig.mapper->getCurrentModeIndex(), 0);
    EXPECT_EQ (rig.list ("MIDI_CHANTER_MODE").getSelectedId(), 8);
    const auto& custom = rig.mapper->getChanterModes()[0];
    const auto& dorian = rig.mapper->getChanterModes()[2];
    EXPECT_EQ (custom.offsetForNote (2), 2);
    for (int i = 0; i < dorian.getNumPairs(); ++i)
        if (dorian.getNoteIn (i) != 2)
            EXPECT_EQ (custom.offsetForNote (dorian.getNoteIn (i)), dorian.getNoteOut (i) - dorian.getNoteIn (i));
    EXPECT_EQ (outNotes.getNoteForId (3), 64);
    EXPECT_EQ (rig.note ("NEXT_NOTE"), 64); // not sounding yet: played once
    EXPECT_TRUE (rig.flag ("PRESET_MODIFIED").getValue());

    // The preset's reset empties the note map and follows the default type again.
    rig.mapper->resetPresetSettings();
    EXPECT_TRUE (rig.mapper->isFollowingDefault());
    EXPECT_EQ (rig.list ("MIDI_CHANTER_TYPE_CURRENT").getSelectedId(), 1000);
    EXPECT_TRUE (alteration.getValue());
    EXPECT_TRUE (rig.flag ("MIDI_CHANTER_PITCHBEND").getValue());
    EXPECT_FALSE (rig.flag ("MIDI_GLISSANDO").getValue());
}

//==============================================================================
TEST (MidiMapper, MidiFileFromARedpipeChanterPlaysNotesAndSwitchesDrones)
{
    MapperRig rig;
    rig.chooseChanter (7); // chanter on channel 1, controls on channel 2, drone switch on note 46
    ASSERT_EQ (rig.mapper->getCurrentModeIndex(), 1); // mixolydian: 3 and 8 rise, 11 falls

    juce::MidiMessageSequence track;
    const double quarter = 96;
    track.addEvent (mapperNoteOn (2, 46), 0);
    const int tune[] = { 58, 56, 60, 61, 66, 69 }; // offsets 0, -2, 2, 3, 8, 11
    for (int i = 0; i < 6; ++i)
    {
        track.addEvent (mapperNoteOn (1, tune[i]), quarter * (i + 1));
        track.addEvent (mapperNoteOff (1, tune[i]), quarter * (i + 2) - 1);
    }
    track.addEvent (mapperNoteOff (2, 46), quarter * 8);
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote ((short)quarter);
    file.addTrack (track);

    MidiFileFeed feed;
    feed.setEvents (file);

    // The engine's use of the mapper, block by block: the last chanter note-on
    // of a block wins; a note-off of the current note stops it when no note-on came first.
    const double rate = 44100.0;
    const int blockSize = 512;
    int current = -1;
    std::vector<int> notes;
    std::vector<std::pair<int, bool>> droneSwitches;
    bool drones = rig.flag ("DRONE_ON").getValue();
    long audioThreadAllocations = 0;

    for (int block = 0; !feed.isFinished(); ++block)
    {
        juce::MidiBuffer buffer;
        feed.fillBlock (buffer, blockSize, rate);
        int candidate = -2;
        {
            AllocationCounter counting;
            rig.mapper->beginBlock();

            for (const auto metadata : buffer)
            {
                auto message = metadata.getMessage();
                if (!rig.mapper->handleIncomingMessage (message))
                    continue;
                if (message.isNoteOn())
                    candidate = message.getNoteNumber();
                else if (message.isNoteOff() && message.getNoteNumber() == current && candidate == -2)
                    candidate = -1;
            }

            rig.mapper->updateLastEventDisplay (buffer.isEmpty());
            audioThreadAllocations += counting.count();
        }
        if (candidate != -2 && candidate != current)
        {
            current = candidate;
            if (current >= 0)
                notes.push_back (current);
        }
        if (rig.flag ("DRONE_ON").getValue() != drones)
            droneSwitches.emplace_back (block, drones = rig.flag ("DRONE_ON").getValue());
    }

    EXPECT_EQ (notes, (std::vector<int> { 60, 58, 62, 64, 69, 70 }));
    EXPECT_EQ (audioThreadAllocations, 0);
    EXPECT_EQ (current, -1);
    ASSERT_EQ (droneSwitches.size(), 2u);
    EXPECT_EQ (droneSwitches[0], (std::pair<int, bool> { 0, true }));
    EXPECT_EQ (droneSwitches[1].second, false);
    EXPECT_EQ (droneSwitches[1].first, (int)(4.0 * rate / blockSize)); // beat 8 at 0.5 s a beat
    EXPECT_GT (rig.value ("MIDI_CHANTER_ACTIVITY"), 0.0);
    EXPECT_GT (rig.value ("MIDI_CONTROL_ACTIVITY"), 0.0);
}
} // namespace cornavox::test
