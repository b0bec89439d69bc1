#include "platform/MessageThread.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace
{
std::atomic<juce::Thread::ThreadID> messageThread { nullptr };

/** The count of messages posted that the last turn of deliverPostedIfAny left
    nothing behind of. */
std::atomic<juce::uint32> postedWhenLastDelivered { 0 };
} // namespace

bool MessageThread::isCurrent() noexcept
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return false;

    auto known = messageThread.load();
    if (known == nullptr)
    {
        // JUCE's own answer (isThisTheMessageThread) takes a mutex; the thread
        // id it compares with is set when the message manager is made, and is
        // read here without it, once.
        known = manager->getCurrentMessageThread();
        messageThread.store (known);
    }
    return known != nullptr && known == juce::Thread::getCurrentThreadId();
}

void MessageThread::noteCurrentThread()
{
    isCurrent();
}

void MessageThread::deliverPosted()
{
    // The queue is first in, first out, and a turn of the loop hands over what
    // is queued, with what the handlers post meanwhile; a message of our own
    // keeps the turn from sleeping and marks where it may stop.
    auto arrived = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([arrived] { arrived->store (true); });
    auto* manager = juce::MessageManager::getInstance();
    while (!arrived->load() && manager->runDispatchLoopUntil (0))
    {
    }
}

void MessageThread::deliverPostedIfAny()
{
    const auto posted = juce::MessageManager::getNumMessagesPosted();
    if (posted == postedWhenLastDelivered.load())
        return;

    deliverPosted();
    // The turn's own marker is one more. What the handlers posted meanwhile was
    // delivered too, but counts as new: the next call makes one turn more,
    // rather than ever leave a message waiting.
    postedWhenLastDelivered.store (posted + 1);
}
