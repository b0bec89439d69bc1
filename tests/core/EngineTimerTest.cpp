#include "platform/DeferredWork.h"
#include "platform/EngineTimer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

namespace cornavox::test
{

namespace
{
/** A timer that writes its name into a shared record each time it fires. */
class NamedTimer final : public EngineTimer
{
public:
    NamedTimer (const char* timerName, juce::StringArray& firings, bool handsOver = false)
        : EngineTimer (handsOver)
        , name (timerName)
        , record (firings)
    {
    }

    ~NamedTimer() override { stopTimer(); }

private:
    void timerCallback() override { record.add (name); }

    const char* name;
    juce::StringArray& record;
};
} // namespace

// Under a render's clock timers fire in the step in which their interval runs
// out, as often as it fits, earliest first and the first made first on a tie;
// a timer of the hand-over fires at every step, before them; the wall clock
// fires none of them. Once the render's clock ends they follow the wall clock.
TEST (EngineTimer, UnderARendersClockTimersFireAsTheRenderedTimeRunsOut)
{
    juce::StringArray fired;
    NamedTimer slow ("slow", fired), quick ("quick", fired), handOver ("handOver", fired, true);
    {
        const EngineTimer::RenderedTime renderedTime;
        slow.startTimer (200);
        quick.startTimer (150);
        handOver.startTimer (10);

        const std::pair<double, const char*> steps[] = {
            { 100.0, "handOver" },
            { 100.0, "handOver quick slow" }, // at 200: quick was due at 150, slow at 200
            { 500.0, "handOver quick slow quick slow quick" }, // to 700: 300, 400, 450, 600 (slow first), 600
            { 0.0, "handOver" },
        };
        for (auto [milliseconds, expected] : steps)
        {
            fired.clear();
            EngineTimer::RenderedTime::step (milliseconds);
            EXPECT_EQ (fired.joinIntoString (" "), expected) << "a step of " << milliseconds << " ms";
        }

        // The wall clock fires nothing meanwhile; a stopped timer fires no more.
        fired.clear();
        pumpMessages (400);
        EXPECT_TRUE (fired.isEmpty()) << fired.joinIntoString (" ");
        quick.stopTimer();
        EngineTimer::RenderedTime::step (300.0); // to 1000: slow at 800 and 1000
        EXPECT_EQ (fired.joinIntoString (" "), "handOver slow slow");
        handOver.stopTimer();
    }

    // After the render, a timer still running follows the wall clock again.
    fired.clear();
    EXPECT_TRUE (slow.isTimerRunning());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return fired.contains ("slow"); }));
    EXPECT_FALSE (fired.contains ("quick"));
}

// Under a render's clock what the blocks hand over is done at the next step,
// whatever its time, and never by the wall clock.
TEST (EngineTimer, UnderARendersClockHandedOverWorkIsDoneAtTheNextStep)
{
    const EngineTimer::RenderedTime renderedTime;
    unsigned done = 0;
    DeferredWork work ([&done] (unsigned items) { done |= items; });

    work.request (2);
    pumpMessages (100);
    EXPECT_EQ (done, 0u);
    EngineTimer::RenderedTime::step (0.0);
    EXPECT_EQ (done, 2u);
}

// A render turns the message loop every few milliseconds of sound, but only
// when something was posted since its last turn: a turn costs the queue's
// system calls even when it finds nothing, which over a long render cost a
// third of its time. What is posted, from any thread, is delivered at the
// next step that is due, and what its handler posts by the one after.
TEST (EngineTimer, UnderARendersClockTheLoopTurnsOnlyForWhatWasPosted)
{
    const EngineTimer::RenderedTime renderedTime;
    const double due = EngineTimer::RenderedTime::deliveryMilliseconds;
    EngineTimer::RenderedTime::step (due); // whatever earlier tests left

    const auto turns = [] { return juce::MessageManager::getNumMessagesPosted(); };
    const auto before = turns();
    for (int i = 0; i < 100; ++i)
        EngineTimer::RenderedTime::step (due);
    EXPECT_EQ (turns(), before) << "a step with nothing posted turned the loop";

    int delivered = 0, deliveredByTheHandler = 0;
    std::thread ([&delivered] { juce::MessageManager::callAsync ([&delivered] { ++delivered; }); }).join();
    juce::MessageManager::callAsync ([&delivered, &deliveredByTheHandler]
    {
        ++delivered;
        juce::MessageManager::callAsync ([&deliveredByTheHandler] { ++deliveredByTheHandler; });
    });
    EngineTimer::RenderedTime::step (due / 2);
    EXPECT_EQ (delivered, 0) << "delivered before its step was due";
    EngineTimer::RenderedTime::step (due / 2);
    EXPECT_EQ (delivered, 2);

    EngineTimer::RenderedTime::step (due);
    EXPECT_EQ (deliveredByTheHandler, 1);

    const auto settled = turns();
    EngineTimer::RenderedTime::step (due);
    EngineTimer::RenderedTime::step (due);
    EXPECT_EQ (turns(), settled) << "the loop turned again with nothing posted";
}
} // namespace cornavox::test
