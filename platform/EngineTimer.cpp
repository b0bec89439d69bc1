#include "platform/EngineTimer.h"

#include "platform/MessageThread.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <vector>

class EngineTimer::WallTimer final : public juce::Timer
{
public:
    explicit WallTimer (EngineTimer& t)
        : owner (t)
    {
    }

    void timerCallback() override { owner.timerCallback(); }

private:
    EngineTimer& owner;
};

struct EngineTimer::Clock
{
    std::mutex lock;
    std::vector<EngineTimer*> timers; // every live timer, in the order made
    std::atomic<bool> rendered { false };
    double now = 0.0, lastDelivery = 0.0; // rendered milliseconds
};

EngineTimer::Clock& EngineTimer::clock()
{
    // Never destroyed: a timer of a static object may end after the others.
    static auto* instance = new Clock();
    return *instance;
}

bool EngineTimer::followsRenderedTime() noexcept
{
    return clock().rendered.load();
}

EngineTimer::EngineTimer (bool timerHandsOver)
    : handsOver (timerHandsOver)
    , wall (std::make_unique<WallTimer> (*this))
{
    auto& c = clock();
    const std::lock_guard<std::mutex> guard (c.lock);
    c.timers.push_back (this);
}

EngineTimer::~EngineTimer()
{
    auto& c = clock();
    {
        const std::lock_guard<std::mutex> guard (c.lock);
        c.timers.erase (std::find (c.timers.begin(), c.timers.end(), this));
    }
    wall->stopTimer();
}

void EngineTimer::startTimer (int intervalMilliseconds)
{
    auto& c = clock();
    const std::lock_guard<std::mutex> guard (c.lock);
    interval = juce::jmax (1, intervalMilliseconds);
    running = true;
    if (c.rendered.load())
        due = c.now + interval;
    else
        wall->startTimer (interval);
}

void EngineTimer::stopTimer()
{
    auto& c = clock();
    const std::lock_guard<std::mutex> guard (c.lock);
    running = false;
    wall->stopTimer();
}

bool EngineTimer::isTimerRunning() const noexcept
{
    auto& c = clock();
    const std::lock_guard<std::mutex> guard (c.lock);
    return running;
}

bool EngineTimer::fireNextDue()
{
    auto& c = clock();
    EngineTimer* next = nullptr;
    {
        const std::lock_guard<std::mutex> guard (c.lock);
        for (auto* t : c.timers)
            if (t->running && !t->handsOver && t->due <= c.now && (next == nullptr || t->due < next->due))
                next = t;
        if (next == nullptr)
            return false;
        next->due += next->interval;
    }
    next->timerCallback();
    return true;
}

//==============================================================================
EngineTimer::RenderedTime::RenderedTime()
{
    auto& c = clock();
    const std::lock_guard<std::mutex> guard (c.lock);
    jassert (!c.rendered.load()); // one at a time
    c.rendered.store (true);
    c.now = 0.0;
    c.lastDelivery = -std::numeric_limits<double>::infinity();
    for (auto* t : c.timers)
    {
        t->wall->stopTimer();
        t->due = t->interval;
    }
}

EngineTimer::RenderedTime::~RenderedTime()
{
    auto& c = clock();
    const std::lock_guard<std::mutex> guard (c.lock);
    c.rendered.store (false);
    for (auto* t : c.timers)
        if (t->running)
            t->wall->startTimer (t->interval);
}

void EngineTimer::RenderedTime::step (double milliseconds)
{
    auto& c = clock();
    jassert (c.rendered.load());

    // What the block handed over, in the order the timers were made. A
    // callback may make or end timers: the list is read again each time.
    for (size_t i = 0;; ++i)
    {
        EngineTimer* next = nullptr;
        {
            const std::lock_guard<std::mutex> guard (c.lock);
            if (i >= c.timers.size())
                break;
            if (c.timers[i]->running && c.timers[i]->handsOver)
                next = c.timers[i];
        }
        if (next != nullptr)
            next->timerCallback();
    }

    {
        const std::lock_guard<std::mutex> guard (c.lock);
        c.now += milliseconds;
    }
    while (fireNextDue())
    {
    }

    // A turn of the message loop per block would cost a render a third of its
    // time: one as often as the application's message thread picks up what
    // the blocks hand it, and only when something waits.
    bool deliver = false;
    {
        const std::lock_guard<std::mutex> guard (c.lock);
        deliver = c.now - c.lastDelivery >= deliveryMilliseconds;
        if (deliver)
            c.lastDelivery = c.now;
    }
    if (deliver)
        MessageThread::deliverPostedIfAny();
}
