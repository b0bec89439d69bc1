#pragma once

#include "platform/EngineTimer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Work that the audio thread may not do itself (start a timer, rebuild list
    parameters, write a file, deliver change messages), handed to the message
    thread.

    A request only sets bits in an atomic word: it takes no lock, posts no
    message and allocates nothing. A short timer on the message thread picks
    the bits up and runs the handler, so the work happens within a few
    milliseconds while a message loop runs; in a render, between one block
    and the next (EngineTimer). Each user gives its bits their meaning.
*/
class DeferredWork : private EngineTimer
{
public:
    /** How often the message thread looks for requests, in milliseconds. */
    static constexpr int pollMilliseconds = 10;

    /** CT: handler gets the requested items (a bit mask) on the message thread. */
    explicit DeferredWork (std::function<void (unsigned items)> handler);

    /** CT */
    ~DeferredWork() override;

    /** ANY: asks for items to be done on the message thread. */
    void request (unsigned items) noexcept { pending.fetch_or (items); }

    /** ANY: withdraws items not yet picked up (done another way meanwhile);
        returns those of them that were waiting. */
    unsigned withdraw (unsigned items) noexcept { return pending.fetch_and (~items) & items; }

    /** ANY: does items at once on the message thread, else asks for them. */
    void runNowOrRequest (unsigned items);

    /** CT: does what was requested now (also done by the timer). */
    void runPending();

private:
    void timerCallback() override;

    std::function<void (unsigned)> handler;
    std::atomic<unsigned> pending { 0 };

    JUCE_DECLARE_NON_COPYABLE (DeferredWork)
};
