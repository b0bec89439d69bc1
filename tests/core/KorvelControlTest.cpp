/*
 * Tests a converter that turns a sensor chanter's MIDI into engine notes: fingering controllers
 * are looked up in a fingering map to give note-ons, note-offs and pitch wheel, key pressure
 * glides between notes, and settings, calibration and heartbeat replies go out to the device.
 * KorvelRig builds the model, a parameter manager, a mapper and the control over a library folder
 * of map files, and its run() pushes one block through processMidiBlock and returns the bytes that
 * come out. What reaches the device is caught by DeviceProbe or a DefaultMidiOutput sink. The
 * threaded tests check that processing allocates nothing, that device output leaves from one
 * thread, and that a block reads one whole map while maps are swapped.
 */
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "midi/DefaultMidiOutput.h"
#include "midi/KorvelControl.h"
#include "midi/MidiMapper.h"
#include "params/ApplicationModel.h"
#include "params/NotationManager.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "platform/AppFolders.h"
#include "support/AllocationCounter.h"
#include "support/DeviceProbe.h"
#include "support/ParameterProbes.h"
#include "support/QuietMidiMapperHost.h"
#include "support/TestSupport.h"

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace cornavox::test
{

namespace
{
using QuietHost = QuietMidiMapperHost;

using Bytes = std::vector<std::vector<int>>;

// Character i of each fingering is hole i+1, X closed and O open, so XXXXXXXO is 0x7F. With a base
// key of 70 the notes -2, 0, 2 and 12 come out as keys 68, 70, 72 and 82 in the tests below.
const char* const standardMap = "<MAPPING_CHANTER>"
                                "<MAPPING fingering=\"XXXXXXXX\" note=\"-2\" pitch=\"0\"/>"
                                "<MAPPING fingering=\"XXXXXXXO\" note=\"0\" pitch=\"0\"/>"
                                "<MAPPING fingering=\"XXXXXXOO\" note=\"2\" pitch=\"300\"/>"
                                "<MAPPING fingering=\"OOOOOOOO\" note=\"12\" pitch=\"-893\"/>"
                                "</MAPPING_CHANTER>";

/** The model, an engine parameter manager, a mapper and the sensor chanter
    over a library folder holding map files. */
struct KorvelRig
{
    // The default argument gives every rig that passes no files the single standard map; a rig
    // that passes its own list gets only those files.
    explicit KorvelRig (std::map<juce::String, juce::String> mapFiles = { { "standard.KRM", standardMap } })
    {
        // Starts from a cleared configuration, as the destructor also leaves it, so a setting
        // stored by an earlier test does not reach this rig.
        FreshModel::clearConfiguration();
        library = AppFolders::getLibraryFolder();
        for (auto& [name, text] : mapFiles)
        {
            // A name such as "deep/inner.krm" lands in a subfolder, which has to exist before the
            // file can be written.
            library.getChildFile (name).getParentDirectory().createDirectory();
            library.getChildFile (name).replaceWithText (text);
        }
        // The companion acquires the mapper's globals over this library folder when the model
        // comes up and releases them when it goes. The engine, mapper and control follow in that
        // order because each takes the one built before it.
        model = std::make_unique<ApplicationModel> (std::vector<ApplicationModel::Companion> {
            { [this] { MidiMapper::acquireGlobals (library); }, [] { MidiMapper::releaseGlobals(); } } });
        engine = std::make_unique<VornParameterManager> (false);
        mapper = std::make_unique<MidiMapper> (host, *engine);
        korvel = std::make_unique<KorvelControl> (*engine, *mapper);
        // Gives the buffer room up front, so that refilling it in run() does not have to grow it
        // for a block of many messages.
        block.ensureSize (8192);
    }

    ~KorvelRig()
    {
        // Torn down in reverse order of construction, because the control refers to the mapper and
        // the engine, and the mapper to the engine.
        korvel.reset();
        mapper.reset();
        engine.reset();
        model.reset();
        // Clearing again here leaves the next rig or test without this rig's settings.
        FreshModel::clearConfiguration();
        // The next rig lists the map files of the same library folder: none may be left over.
        for (const auto& entry : juce::RangedDirectoryIterator (library, true, "*", juce::File::findFiles))
            if (entry.getFile().hasFileExtension ("krm"))
                entry.getFile().deleteFile();
    }

    // Looks a parameter up by key and type in the engine's manager; the three helpers below just
    // fix the type.
    template <typename T> T& parameter (const juce::String& key) { return engine->requireParameter<T> (key); }
    VornBoolParameter& flag (const juce::String& key) { return parameter<VornBoolParameter> (key); }
    VornDoubleParameter& number (const juce::String& key) { return parameter<VornDoubleParameter> (key); }
    VornStringEnumParameter& list (const juce::String& key) { return parameter<VornStringEnumParameter> (key); }

    // Selects the list item whose label equals the name, which makes the control load that file.
    // If no label matches, nothing is selected, and the assertion then only shows that some map
    // with entries is in place, possibly the one loaded before.
    void chooseMap (const juce::String& name)
    {
        auto& files = list ("SENSOR_MAPPING_LIST");
        for (int i = 0; i < files.getNumItems(); ++i)
            if (files.getItemLabel (i) == name)
                files.selectId (files.getItemId (i), false);
        // Inside a void helper a failed ASSERT only returns from chooseMap; the calling test keeps
        // running.
        ASSERT_EQ (korvel->getMap().getMappings().empty(), false);
    }

    /** One audio block holding messages (all at sample 0); returns what comes out. */
    Bytes run (std::initializer_list<juce::MidiMessage> messages, float seconds = 0.01f)
    {
        // Each call starts from an empty buffer, so nothing from the previous block is seen again.
        block.clear();
        for (auto& m : messages)
            block.addEvent (m, 0);
        // processMidiBlock rewrites the buffer in place, so what is read back afterwards is the
        // converted output, not the messages put in.
        korvel->processMidiBlock (block, seconds);
        Bytes out;
        // Copies the raw bytes of each event, so expected values can be written as plain integer
        // lists.
        for (const auto event : block)
            out.emplace_back (event.data, event.data + event.numBytes);
        return out;
    }

    TemporaryHome home; // a library folder of its own: no map file is left for the next rig
    juce::File library;
    QuietHost host;
    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<VornParameterManager> engine;
    std::unique_ptr<MidiMapper> mapper;
    std::unique_ptr<KorvelControl> korvel;
    juce::MidiBuffer block;
};

// Channel 1 unless told otherwise, the channel the device sends on in these tests.
juce::MidiMessage cc (int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

juce::MidiMessage pressure (int sensor, int value)
{
    // Polyphonic key pressure, with the key number used as the sensor index; sensors 0 to 8 are
    // read, higher keys pass through.
    return juce::MidiMessage::aftertouchChange (1, sensor, value);
}

/** The fingering message for holes (bit i = hole i+1 closed). */
juce::MidiMessage fingers (int holes)
{
    // Eight holes do not fit in one 7-bit controller value: hole 8 chooses the controller and the
    // other seven holes are the value. For example 0x81 gives controller 94 with value 1, and 0x7F
    // gives controller 95 with value 127.
    return holes >= 128 ? cc (94, holes - 128) : cc (95, holes);
}

// The expected-output builders below all produce channel 1 messages, as the engine receives them.
std::vector<int> noteOn (int key)
{
    return { 0x90, key, 127 };
}
std::vector<int> noteOff (int key)
{
    return { 0x80, key, 127 };
}
std::vector<int> control (int number, int value)
{
    return { 0xB0, number, value };
}
std::vector<int> wheel (int pitch)
{
    // Offsets the signed pitch by 8192 and splits it into a low and a high 7-bit byte: 300 gives
    // 8492, sent as 44 and 66; -893 gives 7299, sent as 3 and 57.
    return { 0xE0, (pitch + 8192) & 127, (pitch + 8192) >> 7 };
}
std::vector<int> program (int number)
{
    return { 0xC0, number };
}
} // namespace

// Walks one fingering sequence through the standard map and checks, step by step, which notes and
// pitch wheel values reach the engine.
TEST (KorvelControl, FingeringsBecomeChanterNotesThroughTheMap)
{
    KorvelRig rig;
    rig.chooseMap ("standard.KRM");

    // Each step: the fingering received and what the engine gets.
    struct Step
    {
        int holes;
        Bytes expected;
    };
    // The wheel only goes out when the pitch changes. It starts at 0, so the first two notes send
    // none, 0x3F sends 300, and returning to 0x7F sends 0 again. The controller 96 message comes
    // with each note-on. The all-open fingering first only ends the sounding note, while the wheel
    // already moves to that entry's -893.
    const Step steps[] = {
        { 0xFF, { noteOn (68), control (96, 0) } },
        { 0x7F, { noteOn (70), control (96, 0) } },
        { 0x7F, {} }, // same note again: nothing
        { 0x3F, { noteOn (72), control (96, 0), wheel (300) } },
        { 0x3E, { noteOff (72) } }, // no entry: the note ends, the pitch stays
        { 0x3E, {} },
        { 0x7F, { noteOn (70), control (96, 0), wheel (0) } },
        { 0x00, { noteOff (70), wheel (-893) } }, // all open while a note sounds: it ends
        { 0x00, { noteOn (82), control (96, 0) } }, // all open with nothing sounding plays its entry
    };
    for (const auto& step : steps)
    {
        // Tags any failure with the fingering it came from, since the steps repeat values.
        SCOPED_TRACE (step.holes);
        EXPECT_EQ (rig.run ({ fingers (step.holes) }), step.expected);
    }

    // Other messages pass on untouched; a system exclusive too.
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    // A note-on on channel 2 comes out as status 0x91 with its key and velocity unchanged.
    const auto out = rig.run ({ juce::MidiMessage::noteOn (2, 40, (juce::uint8)9),
                                juce::MidiMessage::createSysExMessage (sysex, sizeof (sysex)) });
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0], (std::vector<int> { 0x91, 40, 9 }));
    // The two extra bytes are the 0xF0 and 0xF7 around the system exclusive data.
    EXPECT_EQ (out[1].size(), sizeof (sysex) + 2);
}

// Pressure on the sensor of a closed hole steers the pitch towards the note that lifting that hole
// would give, and the message itself still passes on.
TEST (KorvelControl, PressureGlidesTowardsTheNoteOfTheMovingSensor)
{
    KorvelRig rig;
    rig.chooseMap ("standard.KRM");
    // Threshold 200, read by glissandoRamp together with the block's duration below.
    rig.number ("SENSOR_GLISSANDO_THRESHOLD").setValue (200.0, true);
    rig.run ({ fingers (0x7F) }); // note 0, pitch 0

    // Sensor 6 lifts hole 7: the target is note 2 with pitch 300 (FONDAMENTAL 70).
    EXPECT_EQ (rig.run ({ pressure (6, 127) }, 0.1f),
               (Bytes { control (96, 72), control (97, 0), wheel (300), { 0xA0, 6, 127 } }));
    // Sensor 6 is reported as SENSOR_PITCH_7: the sensor index counts from 0, the hole number from
    // 1.
    EXPECT_EQ (rig.number ("SENSOR_PITCH_7").getValue(), 127.0);

    // The glissando amount follows the previous pressure along the ramp of the clock.
    const int expectedAmount = static_cast<int> (127 * KorvelControl::glissandoRamp (0.1, 200.0));
    // The wheel lies part way from the held pitch towards the target: 300 x 64 / 127 is 151.18,
    // sent as 151.
    EXPECT_EQ (rig.run ({ pressure (6, 64) }), (Bytes { control (97, expectedAmount), wheel (151), { 0xA0, 6, 64 } }));
    EXPECT_EQ (rig.number ("SENSOR_PITCH_7").getValue(), 64.0);

    // Another sensor clears the others' levels.
    rig.run ({ pressure (0, 10) });
    // Only the sensor last moved keeps a level; sensor 0 shows up as SENSOR_PITCH_1.
    EXPECT_EQ (rig.number ("SENSOR_PITCH_7").getValue(), 0.0);
    EXPECT_EQ (rig.number ("SENSOR_PITCH_1").getValue(), 10.0);

    // Keys past the ninth sensor pass on and change nothing.
    EXPECT_EQ (rig.run ({ pressure (12, 99) }), (Bytes { { 0xA0, 12, 99 } }));
}

// The ramp is 0 at no elapsed time and exactly 1 from twice the threshold on; at 0.2 s against a
// threshold of 200 it is a logistic value just short of 1. A zero threshold skips the ramp and
// gives 1 at once.
TEST (KorvelControl, GlissandoRampRisesToOneAtTwiceTheThreshold)
{
    EXPECT_NEAR (KorvelControl::glissandoRamp (0.2, 200.0), 1.0 / (std::exp (-6.0) + 1.0), 1e-12);
    EXPECT_EQ (KorvelControl::glissandoRamp (0.4, 200.0), 1.0);
    EXPECT_EQ (KorvelControl::glissandoRamp (3.0, 200.0), 1.0);
    EXPECT_EQ (KorvelControl::glissandoRamp (0.0, 200.0), 0.0);
    EXPECT_EQ (KorvelControl::glissandoRamp (0.0, 0.0), 1.0);
}

TEST (KorvelControl, HeartbeatKeepsTheDeviceOnItsProgram)
{
    // The probe is made before the rig, so it also catches what the rig sends on start; the first
    // take() throws that away.
    DeviceProbe device;
    KorvelRig rig;
    device.take();

    struct Case
    {
        bool raw;
        int heartbeat;
        Bytes sent;
        bool chanterStart, droneStart;
    };
    // Heartbeats 33 and 65 need no reply and differ only in which start flag they set, while 2
    // draws a program 1 message back. In raw mode every heartbeat is answered with program 127.
    const Case cases[] = {
        { false, 33, {}, true, false }, // program 1 as asked
        { false, 2, { program (1) }, false, false }, // another program: asked again
        { false, 65, {}, false, true },
        { true, 127, { program (127) }, true, true }, // raw mode repeats 127 every time
    };
    juce::uint32 lastBeat = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.heartbeat);
        // The raw flag is set again in each case, so every row only depends on its own values.
        rig.flag ("SENSOR_RAW_MODE").setValue (c.raw, true);
        // Taken just before the last heartbeat, to measure how long the device is kept as present
        // afterwards.
        lastBeat = juce::Time::getMillisecondCounter();
        // The heartbeat controller also passes on to the engine unchanged.
        EXPECT_EQ (rig.run ({ cc (126, c.heartbeat) }), (Bytes { control (126, c.heartbeat) }));
        EXPECT_EQ (device.take(), c.sent);
        EXPECT_TRUE (rig.flag ("SENSOR_IS_KORVEL").getValue());
        EXPECT_EQ (rig.flag ("SENSOR_START_CHT_PRESSURE").getValue(), c.chanterStart);
        EXPECT_EQ (rig.flag ("SENSOR_START_DRO_PRESSURE").getValue(), c.droneStart);
    }

    // Two seconds without a heartbeat: the device counts as gone, and not
    // before (a busy machine can only make it later).
    juce::uint32 goneAt = 0;
    // pumpMessagesUntil runs the message loop until the check holds; the device can only time out
    // on a timer, so the test waits for it.
    EXPECT_TRUE (pumpMessagesUntil (
        [&]
        {
            goneAt = juce::Time::getMillisecondCounter();
            return !rig.flag ("SENSOR_IS_KORVEL").getValue();
        }));
    // Unsigned differences of the millisecond counter; a heavily loaded machine makes the gap
    // longer, never shorter.
    EXPECT_GE (goneAt - lastBeat, 2000u);
}

TEST (KorvelControl, SettingsGoToTheDevice)
{
    DeviceProbe device;
    KorvelRig rig;
    device.take();
    // Choosing slot 3 sends controller 106 with 3 right away.
    rig.list ("SENSOR_SELECTION").selectId (3, false);
    EXPECT_EQ (device.take(), (Bytes { control (106, 3) }));

    struct Case
    {
        std::function<void()> edit;
        Bytes sent;
    };
    // Each threshold goes out as a high and a low 7-bit part: 300 is 2 x 128 + 44, 1024 is 8 x 128
    // + 0, and 150.7 goes out as 150, which is 1 x 128 + 22. The two start flags share controller
    // 109, and the calibration flag sends the selected slot when on and 0 when off.
    const Case cases[] = {
        { [&] { rig.number ("SENSOR_ON_THRESHOLD").setValue (300, false); }, { control (102, 2), control (103, 44) } },
        { [&] { rig.number ("SENSOR_OFF_THRESHOLD").setValue (1024, false); }, { control (104, 8), control (105, 0) } },
        { [&] { rig.number ("SENSOR_GLISSANDO_THRESHOLD").setValue (150.7, false); },
          { control (107, 1), control (108, 22) } },
        { [&] { rig.flag ("SENSOR_START_DRO_PRESSURE").setValue (true, false); }, { control (109, 2) } },
        { [&] { rig.flag ("SENSOR_START_CHT_PRESSURE").setValue (true, false); }, { control (109, 3) } },
        { [&] { rig.flag ("SENSOR_CALIBRATION_ON").setValue (true, false); }, { control (106, 3) } },
        { [&] { rig.flag ("SENSOR_CALIBRATION_ON").setValue (false, false); }, { control (106, 0) } },
        { [&] { rig.flag ("SENSOR_RAW_MODE").setValue (true, false); }, { program (127) } },
        { [&] { rig.flag ("SENSOR_RAW_MODE").setValue (false, false); }, { program (1) } },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        // Each edit is made with notification false, yet its message still reaches the device.
        cases[i].edit();
        EXPECT_EQ (device.take(), cases[i].sent);
    }
    // The thresholds are kept for slot 3, the slot selected while they were edited.
    EXPECT_EQ (rig.korvel->getOnThreshold (3), 300);
    EXPECT_EQ (rig.korvel->getOffThreshold (3), 1024);

    // Choosing another slot shows its thresholds; the calibration goes out whole.
    rig.list ("SENSOR_SELECTION").selectId (1, false);
    // Slot 1 was never given thresholds, so the shown value drops to 0.
    EXPECT_EQ (rig.number ("SENSOR_ON_THRESHOLD").getValue(), 0.0);
    device.take();
    // The whole calibration is 51 controller messages. Slot 3's selection and its on threshold sit
    // at positions 10 to 12, and the last message selects slot 1 again, the slot chosen above.
    rig.korvel->sendCalibration();
    const auto sent = device.take();
    ASSERT_EQ (sent.size(), 51u);
    EXPECT_EQ (sent[10], control (106, 3));
    EXPECT_EQ (sent[11], control (102, 2));
    EXPECT_EQ (sent[12], control (103, 44));
    EXPECT_EQ (sent.back(), control (106, 1));

    // The KRM mode locks the raw mode switch.
    rig.flag ("SENSOR_KRM_MODE").setValue (true, false);
    EXPECT_FALSE (rig.flag ("SENSOR_RAW_MODE").isEnabled());
}

TEST (KorvelControl, TheDeviceReportsItsSlotsInTwoParts)
{
    KorvelRig rig;
    // Each row: the messages from the device and none of them passes on.
    EXPECT_TRUE (rig.run ({ cc (103, 5) }).empty()); // low part without high part: nothing
    EXPECT_EQ (rig.number ("SENSOR_ON_THRESHOLD").getValue(), 0.0);

    // Slot 4 with on threshold 3 x 128 + 5 = 389 and off threshold 1 x 128 + 0 = 128.
    EXPECT_TRUE (rig.run ({ cc (106, 4), cc (102, 3), cc (103, 5), cc (104, 1), cc (105, 0) }).empty());
    EXPECT_EQ (rig.list ("SENSOR_SELECTION").getSelectedId(), 4);
    EXPECT_EQ (rig.korvel->getOnThreshold (4), 389);
    EXPECT_EQ (rig.korvel->getOffThreshold (4), 128);
    EXPECT_EQ (rig.number ("SENSOR_ON_THRESHOLD").getValue(), 389.0);

    // Reselecting a slot shows the thresholds stored for it.
    rig.run ({ cc (106, 1) });
    EXPECT_EQ (rig.number ("SENSOR_ON_THRESHOLD").getValue(), 0.0);
    rig.run ({ cc (106, 4) });
    EXPECT_EQ (rig.number ("SENSOR_OFF_THRESHOLD").getValue(), 128.0);
    // Slot numbers 0 and 11 are ignored, and the selection stays on 4.
    rig.run ({ cc (106, 0), cc (106, 11) }); // no such slots
    EXPECT_EQ (rig.list ("SENSOR_SELECTION").getSelectedId(), 4);

    // The level is 2 x 128 + 1 = 257; controllers 109 and 110 give the second value 0 x 128 + 7 =
    // 7.
    rig.run ({ cc (107, 2), cc (108, 1), cc (109, 0), cc (110, 7) });
    EXPECT_EQ (rig.number ("SENSOR_LEVEL").getValue(), 257.0);
    EXPECT_EQ (rig.korvel->getLevelHistory(), std::vector<int> { 257 });
    EXPECT_EQ (rig.korvel->getSecondHistory(), std::vector<int> { 7 });

    // Fills the history with exactly its capacity of new levels, pushing the first one out.
    for (int i = 0; i < SensorHistory::capacity; ++i)
        rig.run ({ cc (107, 0), cc (108, i % 128) });
    const auto history = rig.korvel->getLevelHistory();
    ASSERT_EQ (history.size(), (size_t)SensorHistory::capacity);
    // Newest first: the loop's last value is at the front and its first value, 0, at the back.
    EXPECT_EQ (history.front(), (SensorHistory::capacity - 1) % 128);
    EXPECT_EQ (history.back(), 0); // 257, the oldest, is gone

    // Selecting another slot empties the level history.
    rig.run ({ cc (106, 2) });
    EXPECT_TRUE (rig.korvel->getLevelHistory().empty());
}

TEST (KorvelControl, MapListEditsAndPreview)
{
    KorvelRig rig;
    rig.chooseMap ("standard.KRM");
    auto& mapping = rig.list ("SENSOR_MAPPING");

    // Item text is the fingering with 0 for open holes, then the note name of the key, then the
    // pitch only when it is not zero.
    ASSERT_EQ (mapping.getNumItems(), 4);
    EXPECT_EQ (mapping.getItemText (0), "XXXXXXXX " + NotationManager::getNoteName (68));
    EXPECT_EQ (mapping.getItemText (3), "00000000 " + NotationManager::getNoteName (82) + " pitch=-893");
    EXPECT_EQ (mapping.getItemText (1), "XXXXXXX0 " + NotationManager::getNoteName (70));

    // Selecting an entry shows it and previews it in the next block without MIDI.
    mapping.selectId (3, false);
    EXPECT_EQ (rig.parameter<VornNoteParameter> ("SENSOR_NOTE").getValue(), 72);
    EXPECT_EQ (rig.number ("SENSOR_PITCH").getValue(), 300.0);
    EXPECT_TRUE (rig.flag ("FINGERING_1").getValue());
    EXPECT_FALSE (rig.flag ("FINGERING_7").getValue());
    // The preview goes out once in the next block; a second block with no input adds nothing.
    EXPECT_EQ (rig.run ({}), (Bytes { noteOn (72), wheel (300) }));
    EXPECT_TRUE (rig.run ({}).empty());

    // Editing the selected entry keeps it selected and previews it.
    rig.number ("SENSOR_PITCH").setValue (-40, false);
    // Only the pitch changed, so the preview is the wheel alone; the note change below sends both.
    EXPECT_EQ (rig.run ({}), (Bytes { wheel (-40) }));
    rig.parameter<VornNoteParameter> ("SENSOR_NOTE").setValue (75, false);
    EXPECT_EQ (rig.run ({}), (Bytes { noteOn (75), wheel (-40) }));
    EXPECT_EQ (mapping.getSelectedId(), 3);
    EXPECT_EQ (mapping.getItemText (2), "XXXXXX00 " + NotationManager::getNoteName (75) + " pitch=-40");

    // Ignoring hole 1 makes it a wildcard: its bit leaves the mask, 255 becomes 254, and closing
    // hole 7 turns the value from 0x3F into 0x7F. Now 0x7E masked with 254 equals 0x7F masked with
    // 254, so index 2 is the best match, while the exact XXXXXXXO entry does not match 0x7E.
    rig.flag ("SENSOR_IGNORE_1").setValue (true, false);
    rig.flag ("FINGERING_7").setValue (true, false);
    const auto& edited = rig.korvel->getMap().getMappings()[2];
    EXPECT_EQ (edited.mask, 254);
    EXPECT_EQ (edited.wildcards, 1);
    EXPECT_EQ (edited.value, 0x7F);
    EXPECT_EQ (rig.korvel->bestMappingFor (0x7E), 2);

    // The map commands: duplicate, delete, add for the fingering last received.
    rig.korvel->getMap().duplicateMapping();
    ASSERT_EQ (rig.korvel->getMap().getMappings().size(), 5u);
    EXPECT_NE (rig.korvel->getMap().getMappings()[2].id, rig.korvel->getMap().getMappings()[3].id);
    // Deleting leaves four entries with the first one selected.
    rig.korvel->getMap().deleteMapping();
    EXPECT_EQ (rig.korvel->getMap().getMappings().size(), 4u);
    EXPECT_EQ (mapping.getSelectedId(), 1);

    // 0x81 closes holes 1 and 8; the new entry copies that fingering with every hole fixed and
    // note 0.
    rig.run ({ fingers (0x81) });
    rig.korvel->addMappingFromSensors();
    const auto& added = rig.korvel->getMap().getMappings()[(size_t)mapping.getSelectedId() - 1];
    EXPECT_EQ (added.value, 0x81);
    EXPECT_EQ (added.mask, 255);
    EXPECT_EQ (added.note, 0);
}

TEST (KorvelControl, MapFilesAreListedLoadedAndSaved)
{
    // A subfolder file, an unreadable file and a non-map file, to test what listing and loading
    // accept.
    KorvelRig rig ({ { "standard.KRM", standardMap },
                     { "deep/inner.krm", "<M><E fingering=\"????????\" note=\"5\"/></M>" },
                     { "broken.KRM", "<M><E" },
                     { "notes.txt", "" } });
    auto& files = rig.list ("SENSOR_MAPPING_LIST");
    juce::StringArray names;
    for (int i = 0; i < files.getNumItems(); ++i)
        names.add (files.getItemLabel (i));
    names.sort (true);
    // Listing finds map files in subfolders whatever the case of the extension and skips other
    // files; nothing is selected yet, hence -1.
    EXPECT_EQ (names, juce::StringArray ({ "broken.KRM", "inner.krm", "standard.KRM" }));
    EXPECT_EQ (files.getSelectedId(), -1);

    rig.chooseMap ("inner.krm"); // found in its subfolder
    ASSERT_EQ (rig.korvel->getMap().getMappings().size(), 1u);
    EXPECT_EQ (rig.korvel->getMap().getMappings()[0].note, 5);

    // A link leading outside the library folder is neither listed nor read.
    const auto outside = rig.home.folder().getChildFile ("outside.KRM");
    ASSERT_TRUE (outside.replaceWithText (standardMap));
    // A symbolic link inside the library that points at a file in the home folder outside it.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(),
                          rig.library.getChildFile ("linked.KRM").getFullPathName().toRawUTF8()),
               0);
    rig.korvel->getMap().listMappingFiles();
    // Relisting still gives three: the link is left out.
    EXPECT_EQ (files.getNumItems(), 3);

    // Unreadable, missing and outside files leave the map as it was.
    for (const char* name : { "broken.KRM", "missing.KRM", "../outside.KRM", "linked.KRM", "" })
    {
        SCOPED_TRACE (name);
        // Each failing load returns an error and keeps the one-entry map from inner.krm.
        EXPECT_TRUE (rig.korvel->getMap().loadMappingFile (name).failed());
        ASSERT_EQ (rig.korvel->getMap().getMappings().size(), 1u);
    }
    EXPECT_TRUE (
        rig.korvel->getMap().loadMappingFile ("linked.KRM").getMessage().inEnglish().contains ("leads outside"));

    // One chosen from the list that cannot be read is skipped with a warning.
    {
        // Captures the alert titles shown while this object is alive instead of showing them.
        RecordedAlerts alerts;
        rig.chooseMap ("broken.KRM");
        EXPECT_EQ (alerts.titles, juce::StringArray ("Fingering map not read"));
        ASSERT_EQ (rig.korvel->getMap().getMappings().size(), 1u);
    }

    // Saving under a new name lists and selects it.
    const auto saved = rig.library.getChildFile ("mine.KRM");
    // Saving a file that is not in the list yet adds it and selects it, while the entries stay as
    // they were.
    ASSERT_TRUE (rig.korvel->getMap().saveMappingFile (saved).wasOk());
    EXPECT_EQ (files.getValueText(), "mine.KRM");
    EXPECT_EQ (rig.korvel->getMap().getMappings().size(), 1u);
}

TEST (KorvelControl, PresetElementKeepsMapAndGlissando)
{
    KorvelRig rig (
        { { "standard.KRM", standardMap }, { "other.KRM", "<M><E fingering=\"XXXXXXXX\" note=\"1\"/></M>" } });
    rig.chooseMap ("standard.KRM");
    rig.number ("SENSOR_GLISSANDO_THRESHOLD").setValue (321.5, true);
    rig.number ("GLISSANDO_RATE").setValue (-1.25, true);

    juce::XmlElement preset ("PRESET");
    preset.createNewChildElement ("VOICE");
    rig.korvel->savePresetXml (preset);
    // The element is appended after the existing VOICE child, with the map's file name as its
    // first attribute.
    auto* korvel = preset.getChildElement (1);
    ASSERT_NE (korvel, nullptr);
    EXPECT_EQ (korvel->getTagName(), "KORVEL");
    EXPECT_EQ (korvel->getAttributeName (0), "fingering");
    EXPECT_EQ (korvel->getStringAttribute ("fingering"), "standard.KRM");
    EXPECT_EQ (korvel->getDoubleAttribute ("glissando_threshold"), 321.5);
    EXPECT_EQ (korvel->getDoubleAttribute ("glissando_rate"), -1.25);

    DeviceProbe device;
    juce::XmlElement other ("KORVEL");
    other.setAttribute ("fingering", "other.KRM");
    // The element carries no glissando attributes, so both fall back to 150 and 0, and the
    // threshold, 1 x 128 + 22, goes out to the device.
    rig.korvel->loadPresetXml (&other);
    EXPECT_EQ (rig.number ("SENSOR_GLISSANDO_THRESHOLD").getValue(), 150.0);
    EXPECT_EQ (rig.number ("GLISSANDO_RATE").getValue(), 0.0);
    EXPECT_EQ (device.take(), (Bytes { control (107, 1), control (108, 22) }));
    ASSERT_EQ (rig.korvel->getMap().getMappings().size(), 1u);
    EXPECT_EQ (rig.list ("SENSOR_MAPPING_LIST").getValueText(), "other.KRM");

    // A map the list does not hold changes nothing; nor does no element.
    for (const char* name : { "gone.KRM", "../standard.KRM", "OTHER.krm" })
    {
        juce::XmlElement missing ("KORVEL");
        missing.setAttribute ("fingering", name);
        rig.korvel->loadPresetXml (&missing);
        EXPECT_EQ (rig.korvel->getMap().getMappings().size(), 1u) << name;
    }
    // A null element changes nothing either.
    rig.korvel->loadPresetXml (nullptr);
    EXPECT_EQ (rig.list ("SENSOR_MAPPING_LIST").getValueText(), "other.KRM");
}

TEST (KorvelControl, APlayedTakeReplaysAndEndsWithAllHolesOpen)
{
    KorvelRig rig;
    rig.chooseMap ("standard.KRM");
    // Consumes the preview of the first entry so it does not end up in the take.
    rig.run ({}); // the preview of the map's first entry

    // The first fingering starts a take: follow turns on and play speed is locked for as long as
    // it runs.
    rig.run ({ fingers (0x7F) }, 0.1f);
    EXPECT_TRUE (rig.flag ("SENSOR_FOLLOW").getValue());
    EXPECT_FALSE (rig.parameter<VornDoubleParameter> ("SENSOR_PLAY_SPEED").isEnabled());
    rig.run ({ pressure (6, 50) }, 0.1f);
    rig.run ({ fingers (0x3F) }, 0.1f);
    // The all-open fingering closes the take.
    rig.run ({ fingers (0x00) }, 0.1f); // the take ends
    EXPECT_FALSE (rig.flag ("SENSOR_FOLLOW").getValue());
    EXPECT_TRUE (rig.parameter<VornDoubleParameter> ("SENSOR_PLAY_SPEED").isEnabled());

    rig.flag ("SENSOR_PLAY").setValue (true, false);
    Bytes heard;
    // At most 20 blocks of 0.05 s; playing stops by itself once the take is through.
    for (int i = 0; i < 20 && rig.flag ("SENSOR_PLAY").getValue(); ++i)
        for (auto& m : rig.run ({}, 0.05f))
            heard.push_back (m);
    EXPECT_FALSE (rig.flag ("SENSOR_PLAY").getValue());
    // The replay sends the same messages at the same 0.1 s steps; 300 x 50 / 127 = 118.1 gives the
    // wheel 118.
    const Bytes expected { noteOn (70),      control (96, 0), wheel (0), // 0.0 s
                           control (96, 72), control (97, 0), wheel (118), { 0xA0, 6, 50 }, // 0.1 s
                           noteOn (72),      control (96, 0), wheel (300), // 0.2 s
                           noteOff (72),     wheel (-893) }; // the closing all-open fingering
    EXPECT_EQ (heard, expected);
}

TEST (KorvelControl, FingeringTableGoesToTheDeviceEntryByEntry)
{
    KorvelRig rig (
        std::map<juce::String, juce::String> { { "t.KRM",
                                                 "<M><E fingering=\"???X????\" note=\"4\" pitch=\"-893\"/>"
                                                 "<E fingering=\"OOOXOOOX\" note=\"-2\" pitch=\"300\"/></M>" } });
    rig.chooseMap ("t.KRM");
    // With no device output the call returns at once, so the call below is the only one timed.
    rig.korvel->sendFingeringTable(); // no output: nothing, at once

    DeviceProbe device;
    const auto start = juce::Time::getMillisecondCounter();
    rig.korvel->sendFingeringTable();
    // Each of the 256 fingerings is sent at least tableMessageMilliseconds apart.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 256u * FingeringMapList::tableMessageMilliseconds);
    const auto sent = device.take();
    ASSERT_EQ (sent.size(), 256u);
    // Fingering 200 (0xC8, holes 4, 7 and 8) matches only the wildcard entry. Its data bytes are
    // 200 & 127 = 72, key (4 - 58) & 127 = 74, which is 70 + 4, and pitch -893 as 14 bits, 15491 =
    // 121 x 128 + 3, high part first.
    EXPECT_EQ (sent[200], (std::vector<int> { 0xF0, 0x5E, 72, (4 - 58) & 127, 0x79, 0x03, 0xF7 }));
    // Fingering 136 (0x88, holes 4 and 8) matches the exact entry: key 68 and pitch 300 as 2 and
    // 44.
    EXPECT_EQ (sent[136], (std::vector<int> { 0xF0, 0x5E, 8, (-2 - 58) & 127, 2, 44, 0xF7 }));
    EXPECT_EQ (sent[1], (std::vector<int> { 0xF0, 0x5F, 1, 0, 0, 0, 0xF7 })); // no entry
}

TEST (KorvelControl, SwapReturnsToTheEntrySelectedBefore)
{
    KorvelRig rig;
    rig.chooseMap ("standard.KRM");
    auto& entries = rig.list ("SENSOR_MAPPING");
    // A freshly loaded map selects its first entry, id 1.
    ASSERT_EQ (entries.getSelectedId(), 1);

    // Freshly loaded: no entry was selected before the first, so nothing changes.
    rig.korvel->selectPreviousMapping();
    EXPECT_EQ (entries.getSelectedId(), 1);

    entries.selectId (3, false);
    const int shownNote = rig.parameter<VornNoteParameter> ("SENSOR_NOTE").getValue();
    // Each call swaps the selection with the one before, so it alternates between 3 and 1.
    const int expected[] = { 1, 3, 1, 3 };
    for (int id : expected)
    {
        rig.korvel->selectPreviousMapping();
        EXPECT_EQ (entries.getSelectedId(), id);
    }
    EXPECT_EQ (rig.parameter<VornNoteParameter> ("SENSOR_NOTE").getValue(), shownNote) << "entry 3 shown again";

    // The entry to return to is gone: nothing changes.
    rig.korvel->getMap().deleteMapping(); // entry 3 goes, entry 1 is selected
    // Deleting removed entry 3, the one to return to, and selected entry 1.
    ASSERT_EQ (entries.getSelectedId(), 1);
    rig.korvel->selectPreviousMapping();
    EXPECT_EQ (entries.getSelectedId(), 1);
}

TEST (KorvelControl, FingeringTablesExportAsArraysWithTheirAnalysis)
{
    KorvelRig rig (std::map<juce::String, juce::String> {
        { "t.KRM", "<M><E fingering=\"???X????\" note=\"4\" pitch=\"-893\"/>"
                   "<E fingering=\"OOOXOOOX\" note=\"-2\" pitch=\"300\"/>"
                   "<E fingering=\"O??X????\" note=\"7\" pitch=\"0\"/></M>" } });
    rig.chooseMap ("t.KRM");

    // The export goes to a fixed file under the temporary folder, deleted first so that the checks
    // read this export's output.
    const auto file = KorvelControl::getFingeringTablesFile();
    ASSERT_TRUE (file.isAChildOf (AppFolders::getTemporaryFolder()));
    file.deleteFile();
    ASSERT_TRUE (rig.korvel->exportFingeringTables().wasOk());

    // The arrays read back as the device tables: 256 keys, then 256 pitches.
    const auto text = file.loadFileAsString();
    std::vector<int> keys, pitches;
    for (auto* values : { &keys, &pitches })
    {
        const auto name = values == &keys ? "fingeringKeys[256] = {" : "fingeringPitches[256] = {";
        ASSERT_TRUE (text.contains (name));
        // Takes the text between each array's opening brace and its first closing brace.
        const auto body = text.fromFirstOccurrenceOf (name, false, false).upToFirstOccurrenceOf ("}", false, false);
        for (auto& item : juce::StringArray::fromTokens (body, ", \n", ""))
            if (item.isNotEmpty())
                values->push_back (item.getIntValue());
    }
    ASSERT_EQ (keys.size(), 256u);
    ASSERT_EQ (pitches.size(), 256u);
    struct Case
    {
        int fingering, key, pitch;
    };
    // The entry with the fewest wildcards wins where several match: 0x08 matches the first and
    // third entries and gets the third's key 70 + 7 = 77. With hole 1 closed, in 0x09, the third
    // entry no longer matches.
    const Case cases[] = {
        { 0x88, 68, 300 }, // holes 4 and 8 exactly: the entry without wildcards
        { 0x08, 77, 0 }, // hole 4 and hole 1 open: fewer wildcards than the first entry
        { 0x09, 74, -893 }, // hole 1 closed too: only the first entry
        { 0x01, 0, 0 }, // hole 4 open: no entry
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fingering);
        EXPECT_EQ (keys[(size_t)c.fingering], c.key);
        EXPECT_EQ (pitches[(size_t)c.fingering], c.pitch);
    }

    // Half the fingerings (hole 4 open) have no entry; every entry is reached.
    juce::String analysis;
    // This overload also returns the text of the analysis of which fingerings and entries match.
    ASSERT_TRUE (rig.korvel->getMap().exportFingeringTables (file, KorvelControl::baseKey, analysis).wasOk());
    EXPECT_TRUE (analysis.contains ("128 of 256 fingerings matched")) << analysis;
    EXPECT_TRUE (analysis.contains ("Fingerings without an entry (128): OOOOOOOO XOOOOOOO")) << analysis;
    EXPECT_TRUE (analysis.contains ("Every entry is reached")) << analysis;

    // An entry hidden behind one with fewer wildcards for every fingering it matches.
    rig.korvel->getMap().selectMappingById (rig.korvel->getMap().getMappings().front().id);
    rig.korvel->getMap().duplicateMapping();
    ASSERT_TRUE (rig.korvel->getMap().exportFingeringTables (file, KorvelControl::baseKey, analysis).wasOk());
    EXPECT_TRUE (analysis.contains ("Entry no fingering reaches: ")) << analysis;
}

TEST (KorvelControl, ConvertingAllocatesNothing)
{
    // The heartbeats below draw program changes, so sending to the device is counted too.
    DeviceProbe device; // heartbeats answer with program changes
    KorvelRig rig;
    rig.chooseMap ("standard.KRM");
    // Warms up every path once before counting: a note, pressure, a heartbeat reply and playback.
    rig.run ({ fingers (0x7F), pressure (6, 1), cc (126, 2) });
    rig.flag ("SENSOR_PLAY").setValue (true, false);
    rig.run ({});

    // On a thread of its own, as the audio thread: parameter changes post nothing there.
    long allocations = -1;
    std::thread audio (
        [&]
        {
            juce::MidiBuffer block;
            block.ensureSize (8192);
            // Counts allocations made on this thread while it is alive, so only the 200 rounds are
            // counted.
            AllocationCounter counter;
            for (int i = 0; i < 200; ++i)
            {
                block.clear();
                block.addEvent (fingers (i % 2 == 0 ? 0x7F : 0x3F), 0);
                for (int k = 0; k < 9; ++k)
                    block.addEvent (pressure (k, (i * 7 + k) & 127), k + 1);
                block.addEvent (cc (126, 2), 20);
                block.addEvent (cc (107, 1), 21);
                block.addEvent (cc (108, i & 127), 22);
                rig.korvel->processMidiBlock (block, 0.01f);
                block.clear();
                // An empty block after each full one covers the playback and preview path with no
                // input.
                rig.korvel->processMidiBlock (block, 0.01f);
            }
            allocations = counter.count();
        });
    audio.join();
    EXPECT_EQ (allocations, 0);
}

TEST (KorvelControl, HeartbeatRepliesAndSettingsLeaveThroughOneSender)
{
    // Watches who calls the device and whether two calls ever overlap.
    struct Watcher : DefaultMidiOutput::Sink
    {
        Watcher() { DefaultMidiOutput::setSink (this); }
        ~Watcher() override { DefaultMidiOutput::setSink (nullptr); }
        void sendMessageNow (const juce::MidiMessage& message) override
        {
            // fetch_add returns the count from before, so any value but 0 means another call is
            // still inside.
            if (inside.fetch_add (1) != 0)
                overlapped = true;
            const std::lock_guard<std::mutex> guard (lock);
            callers.insert (std::this_thread::get_id());
            sent.emplace_back (message.getRawData(), message.getRawData() + message.getRawDataSize());
            inside.fetch_sub (1);
        }
        std::atomic<int> inside { 0 };
        std::atomic<bool> overlapped { false };
        std::mutex lock;
        std::set<std::thread::id> callers;
        Bytes sent;
    };

    Watcher device;
    KorvelRig rig;
    // Each calibration is 51 controllers, as in SettingsGoToTheDevice.
    constexpr int heartbeats = 200, calibrations = 8;

    // The device beats on program 5 while the player is on 1: each beat is answered with program 1.
    std::thread::id audioThread;
    std::thread audio (
        [&]
        {
            audioThread = std::this_thread::get_id();
            for (int i = 0; i < heartbeats; ++i)
            {
                rig.run ({ cc (126, 5) });
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }
        });
    // Calibrations go out from the main thread while the audio thread answers heartbeats.
    for (int i = 0; i < calibrations; ++i)
        rig.korvel->sendCalibration(); // 51 controllers each
    audio.join();
    // Waits until every queued message has reached the sink before the sink is read.
    ASSERT_TRUE (DefaultMidiOutput::waitUntilSent());

    const std::lock_guard<std::mutex> guard (device.lock);
    EXPECT_FALSE (device.overlapped.load());
    // Exactly one thread called the sink, and it was neither the audio thread nor the main thread.
    ASSERT_EQ (device.callers.size(), 1u);
    EXPECT_EQ (device.callers.count (audioThread), 0u);
    EXPECT_EQ (device.callers.count (std::this_thread::get_id()), 0u);

    // Nothing lost, and each thread's messages in the order it sent them.
    Bytes replies, settings;
    for (auto& m : device.sent)
        (m == program (1) ? replies : settings).push_back (m);
    EXPECT_EQ (replies.size(), static_cast<size_t> (heartbeats));
    ASSERT_EQ (settings.size(), static_cast<size_t> (calibrations * 51));
    for (int i = 0; i < calibrations; ++i)
    {
        // Calibrations are split by position: every block of 51 starts and ends with slot 1
        // selected, which fails if messages were lost or mixed up.
        EXPECT_EQ (settings[(size_t)i * 51], control (106, 1));
        EXPECT_EQ (settings[(size_t)i * 51 + 50], control (106, 1));
    }
}

TEST (KorvelControl, APressureMessageReadsOneMapWhileMapsAreReplaced)
{
    // Hole 1 lifted from holes 1..7: the held entry (note 0) glides to note 2.
    // At pressure 64 the pitch is (63 x held + 64 x lifted) / 127: 50 in map a,
    // 1503 in map b; a mix of the two would give 1007 or 546.
    KorvelRig rig ({ { "a.KRM",
                       "<M><E fingering=\"XXXXXXXO\" note=\"0\" pitch=\"0\"/>"
                       "<E fingering=\"OXXXXXXO\" note=\"2\" pitch=\"100\"/></M>" },
                     { "b.KRM",
                       "<M><E fingering=\"XXXXXXXO\" note=\"0\" pitch=\"1000\"/>"
                       "<E fingering=\"OXXXXXXO\" note=\"2\" pitch=\"2000\"/></M>" } });
    rig.chooseMap ("a.KRM");

    // Reads go on until the map they read has changed under them many times:
    // on a busy machine either thread may stand still for longer than any
    // fixed number of reads lasts.
    constexpr int leastReads = 20000, leastChanges = 100;
    std::atomic<bool> stop { false };
    std::set<int> pitches;
    int changes = 0;
    std::thread audio (
        [&]
        {
            // A two-minute deadline bounds the run if changes never reach the minimum.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
            int previous = 0;
            for (int i = 0; i < leastReads
                 || (changes < leastChanges && !stop.load() && std::chrono::steady_clock::now() < deadline);
                 ++i)
            {
                // Holes 1 to 7 closed, then sensor 0 at pressure 64: the glide from the held entry
                // towards the fingering with hole 1 lifted.
                rig.run ({ fingers (0x7F) });
                for (auto& m : rig.run ({ pressure (0, 64) }))
                    if (m[0] == 0xE0)
                    {
                        // Rebuilds the signed pitch from the two 7-bit bytes.
                        const int pitch = m[1] + m[2] * 128 - 8192;
                        pitches.insert (pitch);
                        // Counts switches between the two maps' pitches; the first reading has no
                        // previous value to compare.
                        changes += previous != 0 && pitch != previous ? 1 : 0;
                        previous = pitch;
                    }
            }
            // Also ends the loading loop on the main thread.
            stop.store (true);
        });
    // Keeps swapping between the two maps for as long as the audio thread reads.
    for (int i = 0; !stop.load(); ++i)
        if (!rig.korvel->getMap().loadMappingFile (i % 2 == 0 ? "b.KRM" : "a.KRM").wasOk())
        {
            ADD_FAILURE() << "map file " << i << " not loaded";
            stop.store (true);
        }
    audio.join();

    // Only the two pure values may appear; 1007 or 546 would show a block that read entries from
    // both maps.
    for (const int pitch : pitches)
        EXPECT_TRUE (pitch == 50 || pitch == 1503) << pitch;
    EXPECT_EQ (pitches.size(), 2u);
    EXPECT_GE (changes, leastChanges);
}
} // namespace cornavox::test
