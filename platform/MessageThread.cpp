#include "platform/MessageThread.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace
{
std::atomic<juce::Thread::ThreadID> messageThread { nullptr };
}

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
