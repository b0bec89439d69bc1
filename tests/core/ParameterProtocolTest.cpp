/*
 * These tests check the change protocol that every parameter class follows. A non-quiet change of
 * value calls the owner at once. Listeners get an asynchronous ChangeBroadcaster callback, and
 * several changes made before the message loop runs merge into one callback. The ParameterKind
 * table lets a single test run every combination over five classes. Further tests cover forced
 * sets, flag and label changes, bool normalisation and gestures, and sets from another thread,
 * which must reach listeners on the message thread without allocating.
 */
#include <gtest/gtest.h>

#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"
#include "support/AllocationCounter.h"
#include "support/ParameterProbes.h"

#include <atomic>
#include <functional>
#include <thread>

namespace cornavox::test
{

namespace
{
/** One parameter class: how to make one and how to set it to its current or a new value. */
struct ParameterKind
{
    // Name used in the SCOPED_TRACE text.
    const char* name;
    // Builds a new parameter in its known starting state.
    std::function<std::unique_ptr<VornParameter>()> make;
    // With newValue false, set writes the value the parameter already has; with true, a different
    // one.
    std::function<void (VornParameter&, bool newValue, bool quiet)> set;
    // Reads the value as text, so a change can be detected the same way for every class.
    std::function<juce::String (VornParameter&)> value;
};

// Each "same" value equals the starting value of its parameter: false, "old", 2.0, note 60 and
// list id 1.
std::vector<ParameterKind> kinds()
{
    return {
        { "bool", [] { return std::make_unique<VornBoolParameter> ("B", "_b", "_g", false); },
          [] (VornParameter& p, bool fresh, bool quiet)
          { static_cast<VornBoolParameter&> (p).setValue (fresh, quiet); },
          [] (VornParameter& p) { return p.getValueText(); } },
        { "string", [] { return std::make_unique<VornStringParameter> ("S", "_s", "_g", "old"); },
          [] (VornParameter& p, bool fresh, bool quiet)
          { static_cast<VornStringParameter&> (p).setValue (fresh ? "new" : "old", quiet); },
          [] (VornParameter& p) { return p.getValueText(); } },
        { "double",
          [] { return std::make_unique<VornDoubleParameter> ("D", "_d", "_g", 0.0, 10.0, 0.5, 2.0, 1, 1.0, ""); },
          [] (VornParameter& p, bool fresh, bool quiet)
          { static_cast<VornDoubleParameter&> (p).setValue (fresh ? 3.5 : 2.0, quiet); },
          [] (VornParameter& p) { return p.getValueText(); } },
        { "note", [] { return std::make_unique<VornNoteParameter> ("N", "_n", "_g", 60); },
          [] (VornParameter& p, bool fresh, bool quiet)
          { static_cast<VornNoteParameter&> (p).setValue (fresh ? 62 : 60, quiet); },
          [] (VornParameter& p) { return p.getValueText(); } },
        { "list",
          []
          {
              auto list = std::make_unique<VornStringEnumParameter> ("L", "_l", "_g");
              list->addItem (1, "one");
              list->addItem (2, "two");
              // The starting selection is made quietly, before any owner or listener is attached.
              list->selectId (1, true);
              return list;
          },
          [] (VornParameter& p, bool fresh, bool quiet)
          { static_cast<VornStringEnumParameter&> (p).selectId (fresh ? 2 : 1, quiet); },
          [] (VornParameter& p) { return p.getValueText(); } },
    };
}
} // namespace

TEST (ChangeProtocol, SameOrNewValueQuietOrNotWithOrWithoutListener)
{
    for (auto& kind : kinds())
    {
        for (int mask = 0; mask < 8; ++mask)
        {
            // The three bits of mask select the case. For example, mask 5 (binary 101) means a new
            // value, notifying, with a listener.
            bool fresh = mask & 1, quiet = mask & 2, withListener = mask & 4;
            SCOPED_TRACE (juce::String (kind.name) + (fresh ? " new" : " same") + (quiet ? " quiet" : " notifying")
                          + (withListener ? " listened" : " unlistened"));

            auto parameter = kind.make();
            OwnerProbe owner;
            parameter->setOwner (&owner);
            auto before = kind.value (*parameter);

            std::unique_ptr<ListenerProbe> listener;
            if (withListener)
                listener = std::make_unique<ListenerProbe> (*parameter);

            kind.set (*parameter, fresh, quiet);
            // Only a non-quiet change of value calls the owner. The check at 274 shows that a
            // quiet change still reaches the listener.
            EXPECT_EQ (owner.calls, fresh && !quiet ? 1 : 0);
            if (owner.calls == 1)
                EXPECT_EQ (owner.last, parameter.get());
            EXPECT_EQ (kind.value (*parameter) != before, fresh);

            // A listener that comes only after the set must not receive anything.
            if (!withListener)
                listener = std::make_unique<ListenerProbe> (*parameter);
            // As the counts in these tests show, delivered() reports the callbacks received since
            // its previous call.
            EXPECT_EQ (listener->delivered(), fresh && withListener ? 1 : 0);
        }
    }
}

// The owner is called on every one of the ten sets, while the listener's callbacks merge into one.
// Because Reader reads the value inside the callback, it sees the last value, 10.
TEST (ChangeProtocol, TenSetsBeforeTheLoopRunsGiveOneCallbackWithTheLastValue)
{
    VornDoubleParameter parameter ("D", "_d", "_g", 0.0, 100.0, 1.0, 0.0, 0, 1.0, "");
    OwnerProbe owner;
    parameter.setOwner (&owner);

    struct Reader : juce::ChangeListener
    {
        VornDoubleParameter& p;
        juce::Array<double> seen;
        explicit Reader (VornDoubleParameter& d)
            : p (d)
        {
            p.addChangeListener (this);
        }
        ~Reader() override { p.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { seen.add (p.getValue()); }
    } reader (parameter);

    for (int i = 1; i <= 10; ++i)
        parameter.setValue (i, false);

    deliverPostedMessages();
    EXPECT_EQ (owner.calls, 10);
    ASSERT_EQ (reader.seen.size(), 1);
    EXPECT_EQ (reader.seen[0], 10.0);
}

TEST (ChangeProtocol, ForcedStringFlagsAndLabels)
{
    VornStringParameter text ("S", "_s", "_g", "same");
    OwnerProbe owner;
    text.setOwner (&owner);
    ListenerProbe listener (text);

    // The third argument forces a notification even though the value does not change. Non-quiet,
    // it reaches both the owner and the listener; quiet (317), it reaches the listener only.
    text.setValue ("same", false, true);
    EXPECT_EQ (owner.calls, 1);
    EXPECT_EQ (listener.delivered(), 1);
    text.setValue ("same", true, true);
    EXPECT_EQ (owner.calls, 1);
    EXPECT_EQ (listener.delivered(), 1);

    // The first call changes the flag and the second does not. A third call with the same value
    // delivers nothing, so a flag set to its current value sends no notification.
    text.setHidden (true);
    text.setHidden (true);
    EXPECT_EQ (listener.delivered(), 1);
    text.setHidden (true);
    EXPECT_EQ (listener.delivered(), 0);
    text.setEnabled (false);
    EXPECT_EQ (listener.delivered(), 1);

    // Unlike the flags, setLabel notifies the listener even when the label stays the same, as both
    // calls here show.
    text.setLabel ("_s");
    EXPECT_EQ (listener.delivered(), 1);
    text.setLabel ("_s");
    EXPECT_EQ (listener.delivered(), 1);
    EXPECT_EQ (owner.calls, 1); // flags and labels never call the owner
    EXPECT_TRUE (text.isHidden());
    EXPECT_FALSE (text.isEnabled());
}

TEST (BoolParameter, GesturesTextsAndPositions)
{
    VornBoolParameter flag ("B", "_b", "_g", true);
    OwnerProbe owner;
    flag.setOwner (&owner);

    // A set ends an active gesture even when it leaves the value unchanged and the owner is not
    // called.
    flag.beginGesture();
    EXPECT_TRUE (flag.isGestureActive());
    flag.setValue (true, false); // unchanged, yet the gesture ends
    EXPECT_FALSE (flag.isGestureActive());
    EXPECT_EQ (owner.calls, 0);

    // Normalised text is OFF at 0.0005 and below, including negative values, and ON at 0.002, so
    // the switch point lies between those two values.
    EXPECT_EQ (flag.getTextForNormalisedValue (0.0005), "OFF");
    EXPECT_EQ (flag.getTextForNormalisedValue (-0.0005), "OFF");
    EXPECT_EQ (flag.getTextForNormalisedValue (0.002), "ON");

    // From true, 0.5 changes nothing. 0.0004 and 0.9995 each flip the value, which gives the two
    // owner calls checked below.
    flag.setNormalisedValue (0.5);
    EXPECT_TRUE (flag.getValue());
    flag.setNormalisedValue (0.0004);
    EXPECT_FALSE (flag.getValue());
    EXPECT_EQ (flag.getValueText(), "0");
    EXPECT_EQ (flag.getNormalisedValue(), 0.0f);
    flag.setNormalisedValue (0.9995);
    EXPECT_TRUE (flag.getValue());
    EXPECT_EQ (flag.getValueText(), "1");
    EXPECT_EQ (owner.calls, 2);
}

TEST (ChangeProtocol, SetsFromAnotherThreadReachTheListenerOnTheMessageThread)
{
    VornDoubleParameter level ("LEVEL_LEFT", "_level_left", "_g", 0.0, 1.0, 0.001, 0.0, 3, 1.0, "");
    VornStringParameter file ("PLAYER_LAST_FILE", "_player_last_file", "_g", "");
    ListenerProbe levelListener (level), fileListener (file);

    std::thread audio (
        [&]
        {
            for (int i = 1; i <= 1000; ++i)
            {
                level.setValue (i / 1000.0, false);
                file.setValue (juce::String (i), true);
            }
        });
    // While the other thread writes, every read must give either the empty start or a whole
    // positive number, never a partly written string.
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE (file.getValue().isEmpty() || file.getValue().getIntValue() > 0);
    audio.join();

    // Off the message thread a set only marks the parameter; the message
    // thread's timer posts one message for all of them.
    EXPECT_EQ (levelListener.calls, 0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return levelListener.calls > 0 && fileListener.calls > 0; }));
    // A thousand sets from the other thread reach each listener as one callback, and that callback
    // carries the final values.
    EXPECT_EQ (levelListener.delivered(), 1);
    EXPECT_EQ (fileListener.delivered(), 1);
    EXPECT_EQ (level.getValue(), 1.0);
    EXPECT_EQ (file.getValue(), "1000");
}

TEST (ChangeProtocol, SetsOffTheMessageThreadAllocateNothing)
{
    // Sets as the audio thread makes them, with a listener waiting and the
    // message loop running between them (as between audio blocks), so that
    // the message queue drains each time.
    VornDoubleParameter level ("LEVEL_LEFT", "_level_left", "_g", 0.0, 1.0, 0.001, 0.0, 3, 1.0, "");
    ListenerProbe listener (level);
    std::atomic<int> loops { 0 };
    std::atomic<bool> done { false };
    // -1 marks a count that the audio thread has not yet written.
    long allocations = -1;

    std::thread audio (
        [&]
        {
            AllocationCounter counter;
            for (int i = 1; i <= 20; ++i)
            {
                level.setValue (i / 20.0, false);
                // After each set the thread waits until the main loop has run twice more. This
                // lets any message posted by that set drain before the next set.
                const int seen = loops.load();
                while (loops.load() < seen + 2)
                    std::this_thread::yield();
            }
            allocations = counter.count();
            done.store (true);
        });
    while (!done.load())
    {
        pumpMessages (1);
        ++loops;
    }
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return listener.calls > 0; }));
    EXPECT_EQ (level.getValue(), 1.0);
}
} // namespace cornavox::test
