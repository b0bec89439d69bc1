#include "engine/AudioThreadGate.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace
{
// Odd while the audio thread is inside a block.
std::atomic<uint64_t> boundaries { 0 };

// Set on the thread that runs a block, for the length of the block.
thread_local bool insideBlock = false;

struct PendingItem
{
    uint64_t seenAt;
    std::unique_ptr<AudioThreadGate::Retired> object;
};

/** The deferred objects, and a timer that deletes them soon after their block
    has ended when a message loop runs. */
class Collector final : private juce::Timer
{
public:
    ~Collector() override
    {
        stopTimer();
        // At exit nothing renders any more.
        items.clear();
    }

    void add (uint64_t seenAt, std::unique_ptr<AudioThreadGate::Retired> object)
    {
        {
            const juce::ScopedLock sl (lock);
            items.push_back ({ seenAt, std::move (object) });
        }

        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm != nullptr && mm->isThisTheMessageThread() && !isTimerRunning())
            startTimer (20);
    }

    void collect()
    {
        std::vector<PendingItem> done;
        {
            const juce::ScopedLock sl (lock);
            auto now = boundaries.load();
            for (auto it = items.begin(); it != items.end();)
            {
                if (it->seenAt != now)
                {
                    done.push_back (std::move (*it));
                    it = items.erase (it);
                }
                else
                {
                    ++it;
                }
            }
        }
        // Deleted outside the lock: destructors may retire more.
    }

    int size() const
    {
        const juce::ScopedLock sl (lock);
        return static_cast<int> (items.size());
    }

private:
    void timerCallback() override
    {
        collect();
        if (size() == 0)
            stopTimer();
    }

    juce::CriticalSection lock;
    std::vector<PendingItem> items;
};

Collector& collector()
{
    static Collector instance;
    return instance;
}
} // namespace

AudioThreadGate::ScopedBlock::ScopedBlock() noexcept
{
    insideBlock = true;
    boundaries.fetch_add (1);
    // Pairs with the fence of the publisher: either it sees this block as
    // running, or this block's loads of published pointers see the new ones.
    std::atomic_thread_fence (std::memory_order_seq_cst);
}

AudioThreadGate::ScopedBlock::~ScopedBlock() noexcept
{
    boundaries.fetch_add (1);
    insideBlock = false;
}

void AudioThreadGate::retireHolder (std::unique_ptr<Retired> holder)
{
    // The caller has already published the replacement; a block that starts after
    // this load sees it, so only a block running now can hold the old object.
    // Publishing stores may be release stores only: without the fence the load
    // below could pass them and miss a block that has just begun.
    std::atomic_thread_fence (std::memory_order_seq_cst);
    auto seen = boundaries.load();
    if ((seen & 1) == 0)
        holder.reset();
    else
        collector().add (seen, std::move (holder));

    collector().collect();
}

void AudioThreadGate::collect()
{
    collector().collect();
}

int AudioThreadGate::getNumPending()
{
    return collector().size();
}

uint64_t AudioThreadGate::getBoundaryCount() noexcept
{
    return boundaries.load();
}

bool AudioThreadGate::isInsideBlock() noexcept
{
    return insideBlock;
}

void AudioThreadGate::waitForBlockBoundary (double maxMilliseconds)
{
    if (insideBlock)
        return;

    // Between two blocks the count is even, and the next block sees what was published.
    std::atomic_thread_fence (std::memory_order_seq_cst);
    const auto seen = boundaries.load();
    if ((seen & 1) == 0)
        return;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + maxMilliseconds;
    while (boundaries.load() == seen && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::yield();
}
