#include "platform/MessageThread.h"

#include <juce_events/juce_events.h>

#include <atomic>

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
