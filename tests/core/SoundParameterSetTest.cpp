/*
 * Checks the manager's fixed parameter set: its size and order, its unique keys, its count per
 * class, its numbered families, the tie between MIDI control records and parameters, its default
 * display texts, and the offline "params" tool's listing. Each test builds a fresh model, then a
 * new manager; indexOf and get find parameters by key.
 */
#include <gtest/gtest.h>

#include "params/MidiControlRecord.h"
#include "params/MidiControlRegistry.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"

#include "support/ParameterProbes.h"

#include <map>

namespace
{
/** The application-wide model as start-up builds it, then the engine's manager. */
class SoundParameterSetTest : public ::testing::Test
{
protected:
    // Declared before manager, so the model is built before it and destroyed after it.
    cornavox::test::FreshModel model;
    std::unique_ptr<VornParameterManager> manager = std::make_unique<VornParameterManager> (false);

    // Linear scan by key; returns -1 when no parameter has the key, so tests can compare
    // positions.
    int indexOf (const juce::String& key) const
    {
        for (int i = 0; i < manager->getNumParameters(); ++i)
            if (manager->getParameterAt (i)->getKey() == key)
                return i;
        return -1;
    }

    template <typename ParameterType> ParameterType& get (const juce::String& key) const
    {
        return manager->requireParameter<ParameterType> (key);
    }
};

// Returns the name of the first class that matches; the per-class counts in the first test rely on
// these names, and "other" means none matched.
const char* classOf (const VornParameter& p)
{
    if (dynamic_cast<const VornDoubleParameter*> (&p) != nullptr)
        return "double";
    if (dynamic_cast<const VornBoolParameter*> (&p) != nullptr)
        return "bool";
    if (dynamic_cast<const VornStringParameter*> (&p) != nullptr)
        return "string";
    if (dynamic_cast<const VornNoteParameter*> (&p) != nullptr)
        return "note";
    if (dynamic_cast<const VornNoteEnumParameter*> (&p) != nullptr)
        return "note list";
    if (dynamic_cast<const VornStringEnumParameter*> (&p) != nullptr)
        return "list";
    return "other";
}
} // namespace

TEST_F (SoundParameterSetTest, HoldsEveryClassInItsFixedOrderWithUniqueKeys)
{
    // The six per-class counts below add up to 223 (89 + 75 + 29 + 15 + 10 + 5), so no parameter
    // falls under "other".
    ASSERT_EQ (manager->getNumParameters(), 223);
    EXPECT_EQ (manager->getParameterAt (0)->getKey(), "VOLUME");
    EXPECT_EQ (manager->getParameterAt (222)->getKey(), "SENSOR_IS_KORVEL");

    std::map<juce::String, int> perClass;
    juce::StringArray keys;
    for (int i = 0; i < manager->getNumParameters(); ++i)
    {
        auto& p = *manager->getParameterAt (i);
        ++perClass[classOf (p)];
        // addIfNotAlreadyThere drops repeats, so a final size of 223 proves that no key is used
        // twice.
        keys.addIfNotAlreadyThere (p.getKey());
        EXPECT_TRUE (p.isEnabled()) << p.getKey();
        EXPECT_FALSE (p.isHidden()) << p.getKey();
        EXPECT_EQ (p.getOwner(), nullptr) << p.getKey();
        // Every list parameter starts empty, with no selection (-1).
        if (auto* list = dynamic_cast<VornEnumParameter*> (&p))
        {
            EXPECT_EQ (list->getNumItems(), 0) << p.getKey();
            EXPECT_EQ (list->getSelectedId(), -1) << p.getKey();
        }
    }
    EXPECT_EQ (keys.size(), 223);
    EXPECT_EQ (perClass["double"], 89);
    EXPECT_EQ (perClass["bool"], 75);
    EXPECT_EQ (perClass["list"], 29);
    EXPECT_EQ (perClass["string"], 15);
    EXPECT_EQ (perClass["note"], 10);
    EXPECT_EQ (perClass["note list"], 5);

    // Numbered runs: a drone's seven parameters together, each sensor family in one run.
    EXPECT_EQ (indexOf ("DRONE_SAMPLE_1") + 1, indexOf ("DRONE_ON_2"));
    // Adjacent indices show that drone 2's last member directly precedes drone 3's first, so each
    // drone's seven parameters form one run.
    EXPECT_EQ (indexOf ("DRONE_SAMPLE_2") + 1, indexOf ("DRONE_ON_3"));
    // The sensor families follow one another: SENSOR_9 then FINGERING_1, and SENSOR_IGNORE_9 then
    // SENSOR_PITCH_1.
    EXPECT_EQ (indexOf ("SENSOR_9") + 1, indexOf ("FINGERING_1"));
    EXPECT_EQ (indexOf ("SENSOR_IGNORE_9") + 1, indexOf ("SENSOR_PITCH_1"));

    // The shared manager holds nothing of its own.
    EXPECT_EQ (VornParameterManager::getShared()->getNumParameters(), 0);
}

TEST_F (SoundParameterSetTest, NumberedFamiliesStopAtTheirLastMember)
{
    // The lines below expect getParameter to return parameter 0 for an unknown key, while
    // findParameter returns null for it.
    auto* first = manager->getParameterAt (0);
    const std::pair<const char*, int> families[] = {
        { "DRONE_ON_", 3 },   { "DRONE_PAN_", 3 },     { "DRONE_DETUNE_", 3 }, { "DRONE_NOTE_", 3 },
        { "DRONE_GAIN_", 3 }, { "DRONE_TUNING_", 3 },  { "DRONE_SAMPLE_", 3 }, { "SENSOR_", 9 },
        { "FINGERING_", 9 },  { "SENSOR_IGNORE_", 9 }, { "SENSOR_PITCH_", 9 },
    };
    // For each family, members 1 to size exist, member 0 does not, and size + 1 falls back to the
    // first parameter.
    for (auto& [prefix, size] : families)
    {
        for (int n = 1; n <= size; ++n)
            EXPECT_NE (manager->findParameter (prefix + juce::String (n)), nullptr) << prefix << n;
        EXPECT_EQ (manager->findParameter (prefix + juce::String (0)), nullptr) << prefix;
        EXPECT_EQ (manager->getParameter (prefix + juce::String (size + 1)), first) << prefix;
    }
    EXPECT_EQ (manager->getParameter ("SENSOR_10"), first);
    EXPECT_EQ (manager->getParameter ("FINGERING_10"), first);
    // Members share their family's label (FINGERING's is empty), while a drone's group carries its
    // number, as in "_drone_3".
    EXPECT_EQ (get<VornDoubleParameter> ("SENSOR_PITCH_9").getLabel(), "_sensor_pitch");
    EXPECT_EQ (get<VornBoolParameter> ("FINGERING_4").getLabel(), "");
    EXPECT_EQ (get<VornBoolParameter> ("DRONE_ON_3").getGroup(), "_drone_3");
}

TEST_F (SoundParameterSetTest, EveryMidiRecordSitsOnTheParameterOfItsOwnKey)
{
    ASSERT_EQ (MidiControlRegistry::getNumMidiControls(), 64);

    int continuous = 0, switches = 0, withRecord = 0;
    for (int i = 0; i < MidiControlRegistry::getNumMidiControls(); ++i)
    {
        auto* record = MidiControlRegistry::getMidiControl (i);
        // own is null when the record's key has no parameter; the ASSERT then stops the test.
        auto* own = indexOf (record->getKey()) >= 0 ? manager->getParameterAt (indexOf (record->getKey())) : nullptr;
        ASSERT_NE (own, nullptr) << record->getKey();
        EXPECT_EQ (own->getMidiControl(), record) << record->getKey();
        EXPECT_EQ (record->getLabel(), own->getLabel()) << record->getKey();
        EXPECT_EQ (record->getGroup(), own->getGroup()) << record->getKey();
        (record->isContinuous() ? continuous : switches)++;

        // Switches drive on/off parameters; continuous records drive numbers,
        // except the two whose classes take a controller value their own way.
        juce::String cls = classOf (*own);
        // DELAY_FEEDBACK is a bool parameter and CHANTER_SECOND_HARMONY a string list, yet both
        // have continuous records, so they are exempt from the number check.
        if (!record->isContinuous())
            EXPECT_EQ (cls, "bool") << record->getKey();
        else if (record->getKey() != "DELAY_FEEDBACK" && record->getKey() != "CHANTER_SECOND_HARMONY")
            EXPECT_TRUE (cls == "double" || cls == "note") << record->getKey();
    }
    // 44 continuous and 20 switch records make the registry's 64.
    EXPECT_EQ (continuous, 44);
    EXPECT_EQ (switches, 20);

    // The reverse check: each parameter's record must carry that parameter's key, and 64 such
    // parameters means every record is attached to exactly one parameter.
    for (int i = 0; i < manager->getNumParameters(); ++i)
        if (auto* record = manager->getParameterAt (i)->getMidiControl())
        {
            ++withRecord;
            EXPECT_EQ (record->getKey(), manager->getParameterAt (i)->getKey());
        }
    EXPECT_EQ (withRecord, 64);
    EXPECT_EQ (get<VornBoolParameter> ("DELAY_FEEDBACK").getMidiControl()->isContinuous(), true);
    EXPECT_EQ (get<VornBoolParameter> ("MIDI_CHANTER_ALTERATION").getMidiControl()->isContinuous(), false);
}

TEST_F (SoundParameterSetTest, AControllerOnTheDelayFeedbackSwitchesItByHalves)
{
    auto& feedback = get<VornBoolParameter> ("DELAY_FEEDBACK");
    auto* record = feedback.getMidiControl();
    ASSERT_NE (record, nullptr);
    VornParameter& base = feedback;
    cornavox::test::OwnerProbe owner;
    feedback.setOwner (&owner);

    // Inverted, the top controller value switches the feedback off and zero switches it on.
    record->setInverted (true);
    base.setFromMidi (127);
    EXPECT_FALSE (feedback.getValue());
    base.setFromMidi (0);
    EXPECT_TRUE (feedback.getValue());
    record->setInverted (false);

    // A switch type left on a continuous record must not turn a sweeping
    // controller into a flip-flop: the value follows the controller's half.
    for (int type : { MidiControlRecord::toggle, MidiControlRecord::autoSwitch })
    {
        record->setSwitchType (type);
        for (int value : { 70, 80, 90, 100 })
        {
            base.setFromMidi (value);
            EXPECT_TRUE (feedback.getValue()) << type << " " << value;
        }
        base.setFromMidi (10);
        EXPECT_FALSE (feedback.getValue()) << type;
    }
    // Restores the moment type so the shared record is left as the other tests expect it.
    record->setSwitchType (MidiControlRecord::moment);
    // Five matches the value changes above if the switch starts on, as the tool listing shows
    // true: off, on, then off, on, off across the two switch types; repeated values above half add
    // no calls.
    EXPECT_EQ (owner.calls, 5);
}

TEST_F (SoundParameterSetTest, DefaultsShowAsTheirDisplaysSay)
{
    auto& volume = get<VornDoubleParameter> ("VOLUME");
    // At its default, volume shows 0.0 dB; at value 0 it shows the -60 dB display minimum.
    EXPECT_EQ (volume.getValueText(), "0.0 dB");
    EXPECT_DOUBLE_EQ (volume.getDisplayMinimum(), -60.0);
    volume.setValue (0.0, true);
    EXPECT_EQ (volume.getValueText(), "-60.0 dB");
    volume.setFromMidi (64);
    // MIDI 64 gives -60 × (1 - 64/127) ≈ -29.76 dB, which fits the controller being spread
    // linearly over the -60 to 0 dB display.
    EXPECT_NEAR (volume.getDisplayValue(), -29.8, 0.05);

    auto& balance = get<VornDoubleParameter> ("BALANCE");
    EXPECT_EQ (balance.getValueText(), "0.0 dB");
    EXPECT_NEAR (balance.getDisplayMinimum(), -20.0, 1e-4);
    EXPECT_NEAR (balance.getDisplayMaximum(), 20.0, 1e-4);

    // The second voice starts well under the melody, not at unity.
    auto& presence = get<VornDoubleParameter> ("CHANTER_SECOND_PRESENCE");
    // 0.316228 is 10^(-10/20), which is why the text reads -10.0 dB.
    EXPECT_DOUBLE_EQ (presence.getValue(), 0.316228);
    EXPECT_EQ (presence.getValueText(), "-10.0 dB");

    EXPECT_EQ (get<VornDoubleParameter> ("VALVE_VOLUME").getValueText(), "-40.00 dB");
    EXPECT_EQ (get<VornDoubleParameter> ("EQ_DRO_BASS").getValueText(), "0 %");
    EXPECT_DOUBLE_EQ (get<VornDoubleParameter> ("EQ_DRO_BASS").getDisplayMinimum(), -90.0);
    EXPECT_DOUBLE_EQ (get<VornDoubleParameter> ("REV_CHT_WIDTH").getDisplayValue(), 76.0);
    EXPECT_EQ (get<VornDoubleParameter> ("TONE").getValueText(), "0 1/2 tone");
    EXPECT_EQ (get<VornDoubleParameter> ("SENSOR_GLISSANDO_THRESHOLD").getValueText(), "200 ms");
    EXPECT_EQ (get<VornNoteParameter> ("SENSOR_NOTE").getValueText(), "C3");
    EXPECT_EQ (get<VornNoteParameter> ("CURRENT_NOTE").getValueText(), "-");
    EXPECT_EQ (get<VornStringParameter> ("PRESET_NAME").getValue(), "preset courant");
    EXPECT_TRUE (get<VornBoolParameter> ("MIDI_CHANTER_PITCHBEND").getValue());
    EXPECT_EQ (get<VornDoubleParameter> ("PRESET_PC_VALUE").getValueText(), "-1");
    EXPECT_TRUE (get<VornStringEnumParameter> ("PRESET_LIST").isGrouped());
    EXPECT_TRUE (get<VornStringEnumParameter> ("VIBRATO_LIST").isCompact());
    EXPECT_FALSE (get<VornStringEnumParameter> ("VIBRATO_SHAPE").isCompact());
}

TEST (SoundParameterSetTool, PrintsTheWholeSetInOrder)
{
    juce::String output;
    // runOffline returns 0 on success; the output is kept so a failure can show it.
    ASSERT_EQ (cornavox::test::runOffline ({ "params" }, output), 0) << output;

    auto lines = juce::StringArray::fromLines (output.trimEnd());
    // One tab-separated line per parameter, in manager order; classes without a numeric range
    // print "-" in the three columns after the class name.
    ASSERT_EQ (lines.size(), 223) << output;
    EXPECT_EQ (lines[0], "VOLUME\tVornDoubleParameter\t0\t1\t0.000001\t1\t0.0 dB\tcontinuous");
    EXPECT_EQ (lines[222], "SENSOR_IS_KORVEL\tVornBoolParameter\t-\t-\t-\tfalse\t0\t-");

    // Matches on the first field, the key, and returns an empty string when no line has it, so the
    // SENSOR_10 check confirms the family stops at 9.
    auto lineOf = [&lines] (const juce::String& key)
    {
        for (auto& line : lines)
            if (line.upToFirstOccurrenceOf ("\t", false, false) == key)
                return line;
        return juce::String();
    };
    EXPECT_EQ (lineOf ("DELAY_FEEDBACK"), "DELAY_FEEDBACK\tVornBoolParameter\t-\t-\t-\ttrue\t1\tcontinuous");
    EXPECT_EQ (lineOf ("TONE"), "TONE\tVornDoubleParameter\t-12\t12\t1\t0\t0 1/2 tone\tcontinuous");
    EXPECT_EQ (lineOf ("SENSOR_NOTE"), "SENSOR_NOTE\tVornNoteParameter\t-2\t127\t1\t60\tC3\t-");
    EXPECT_EQ (lineOf ("CHANTER_SECOND_HARMONY"),
               "CHANTER_SECOND_HARMONY\tVornStringEnumParameter\t-\t-\t-\t-1\t\tcontinuous");
    EXPECT_EQ (lineOf ("PRESET_NAME"), "PRESET_NAME\tVornStringParameter\t-\t-\t-\tpreset courant\tpreset courant\t-");
    EXPECT_EQ (lineOf ("CHANTER_NOTE"), "CHANTER_NOTE\tVornNoteEnumParameter\t-\t-\t-\t-1\t\t-");
    EXPECT_EQ (lineOf ("SENSOR_10"), "");
}
