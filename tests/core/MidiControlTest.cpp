/*
 * Checks how a boolean parameter turns MIDI switch presses and continuous values into its on/off
 * state, and how the shared control registry keeps its records. The switch tests replace the
 * monotonic clock with a variable the test sets, so each press and release happens at a chosen
 * millisecond. They also count how often the parameter's owner is told of a change. The registry
 * test clears the registry before and after, because its records outlive any one test.
 */
#include <gtest/gtest.h>

#include "params/MidiControlRegistry.h"
#include "params/MonotonicClock.h"
#include "params/VornBoolParameter.h"
#include "params/VornStringEnumParameter.h"
#include "support/ParameterProbes.h"

namespace cornavox::test
{

namespace
{
// Milliseconds that MonotonicClock reports while the fixture's source is installed. The loop sets
// it before every press or release.
juce::int64 fakeNow = 0;
juce::int64 readFakeClock()
{
    return fakeNow;
}

// One press or release, timed in milliseconds from the case's start, with the value the parameter
// must hold just after it.
struct Step
{
    juce::int64 time;
    bool press;
    bool expected;
};

struct SwitchCase
{
    const char* name;
    // An int rather than the record's enumeration, so a case can pass a value that no switch type
    // has.
    int switchType;
    bool inverted;
    bool start;
    std::vector<Step> steps;
};

class MidiSwitch : public ::testing::Test
{
protected:
    void SetUp() override { MonotonicClock::setSource (readFakeClock); }
    // Passing nullptr detaches the fake source, so later tests do not read this file's variable.
    void TearDown() override { MonotonicClock::setSource (nullptr); }
};
} // namespace

TEST_F (MidiSwitch, SwitchTypesFollowPressesAndReleases)
{
    using R = MidiControlRecord;
    // Auto switching as these cases pin it down: a release within 1000 ms of its press leaves the
    // switch latched in its new state, and a later release returns it. A hold of exactly 1000 ms
    // still latches, while 1001 ms is momentary.
    const SwitchCase cases[] = {
        { "auto: short press latches, second short press releases",
          R::autoSwitch,
          false,
          false,
          { { 0, true, true }, { 400, false, true }, { 2000, true, true }, { 2300, false, false } } },
        { "auto: a long hold is momentary",
          R::autoSwitch,
          false,
          false,
          { { 0, true, true }, { 1500, false, false } } },
        { "auto: exactly 1000 ms still latches",
          R::autoSwitch,
          false,
          false,
          { { 0, true, true }, { 1000, false, true } } },
        { "auto: 1001 ms is momentary", R::autoSwitch, false, false, { { 0, true, true }, { 1001, false, false } } },
        { "auto: short press on an on switch turns it off",
          R::autoSwitch,
          false,
          true,
          { { 0, true, true }, { 200, false, false } } },
        { "toggle: presses flip, releases do nothing",
          R::toggle,
          false,
          false,
          { { 0, true, true }, { 10, false, true }, { 20, true, false }, { 30, false, false } } },
        { "moment", R::moment, false, false, { { 0, true, true }, { 10, false, false } } },
        { "moment inverted", R::moment, true, true, { { 0, true, false }, { 10, false, true } } },
        { "unknown type acts as moment", 7, false, false, { { 0, true, true }, { 10, false, false } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VornBoolParameter parameter ("DRONE_ON", "_drone_on", "_drones", c.start);
        MidiControlRecord record (0, "DRONE_ON", false, "_drone_on", "_drones");
        record.setSwitchType (c.switchType);
        record.setInverted (c.inverted);
        parameter.setMidiControl (&record);
        OwnerProbe owner;
        parameter.setOwner (&owner);

        int changes = 0;
        bool previous = c.start;
        // The owner must be called once for each real change of value, not once for each press or
        // release. changes counts those real changes as the steps go.
        for (auto& step : c.steps)
        {
            // Every step is shifted by the same 5000 ms, which leaves the hold times between steps
            // as the case gives them.
            fakeNow = 5000 + step.time;
            parameter.setFromMidiSwitch (step.press);
            EXPECT_EQ (parameter.getValue(), step.expected) << "at " << step.time << " ms";
            changes += parameter.getValue() != previous ? 1 : 0;
            previous = parameter.getValue();
        }
        EXPECT_EQ (owner.calls, changes);
    }
}

TEST_F (MidiSwitch, ContinuousValuesOnParametersWithoutAContinuousValue)
{
    // An on/off parameter registered as continuous switches at 64.
    VornBoolParameter feedback ("DELAY_FEEDBACK", "_delay_feedback", "_delay", false);
    MidiControlRecord record (0, "DELAY_FEEDBACK", true, "_delay_feedback", "_delay");
    feedback.setMidiControl (&record);
    VornParameter& asBase = feedback;
    // Called through the base class, as a continuous MIDI value arrives. 64 is the lowest value
    // that turns the parameter on.
    asBase.setFromMidi (64);
    EXPECT_TRUE (feedback.getValue());
    asBase.setFromMidi (63);
    EXPECT_FALSE (feedback.getValue());

    // A list ignores a continuous value.
    VornStringEnumParameter harmony ("CHANTER_SECOND_HARMONY", "_chanter_second_harmony", "_second_voice");
    harmony.addItem (1, "a");
    harmony.selectId (1, true);
    OwnerProbe owner;
    harmony.setOwner (&owner);
    // Sending 127 leaves the selection at 1 and the owner is never called.
    static_cast<VornParameter&> (harmony).setFromMidi (127);
    EXPECT_EQ (harmony.getSelectedId(), 1);
    EXPECT_EQ (owner.calls, 0);
}

TEST (MidiControlRegistry, RegistersOncePerKeyInOrder)
{
    MidiControlRegistry::clear();
    MidiControlRegistry::registerMidiControl ("VOLUME", true, "_volume", "_general");
    MidiControlRegistry::registerMidiControl ("DRONE_ON", false, "_drone_on", "_drones");
    // The second registration of VOLUME is ignored: the count stays at 2 and index 0 keeps its
    // first label, _volume.
    MidiControlRegistry::registerMidiControl ("VOLUME", false, "_other", "_other");

    ASSERT_EQ (MidiControlRegistry::getNumMidiControls(), 2);
    auto* drone = MidiControlRegistry::findMidiControl ("DRONE_ON");
    ASSERT_NE (drone, nullptr);
    EXPECT_EQ (drone->getIndex(), 1);
    EXPECT_FALSE (drone->isContinuous());
    // A fresh record has no number (-1), counts as a controller and is momentary.
    EXPECT_EQ (drone->getNumber(), -1);
    EXPECT_TRUE (drone->isController());
    EXPECT_EQ (drone->getSwitchType(), MidiControlRecord::moment);
    EXPECT_EQ (MidiControlRegistry::getMidiControl (0)->getLabel(), "_volume");
    // Lookup matches case exactly. Indexes outside 0 to count-1 give nullptr.
    EXPECT_EQ (MidiControlRegistry::findMidiControl ("volume"), nullptr);
    EXPECT_EQ (MidiControlRegistry::getMidiControl (-1), nullptr);
    EXPECT_EQ (MidiControlRegistry::getMidiControl (2), nullptr);
    MidiControlRegistry::clear();
    EXPECT_EQ (MidiControlRegistry::getNumMidiControls(), 0);
}
} // namespace cornavox::test
