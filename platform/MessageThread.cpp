#include "platform/MessageThread.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace
{
std::atomic<juce::Thread::ThreadID> messageThread { nullptr };
}

bool MessageThread::isCurrent() noexcept
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;

    auto known = messageThread.load();
    if (known == nullptr)
    {
        noteCurrentThread();
        known = messageThread.load();
    }
    return known != nullptr && known == juce::Thread::getCurrentThreadId();
}

void MessageThread::noteCurrentThread()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThread.store (juce::Thread::getCurrentThreadId());
}
