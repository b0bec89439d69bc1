#include "platform/DeferredWork.h"

#include "platform/MessageThread.h"

DeferredWork::DeferredWork (std::function<void (unsigned items)> workHandler)
    : EngineTimer (true)
    , handler (std::move (workHandler))
{
    MessageThread::noteCurrentThread();
    startTimer (pollMilliseconds);
}

DeferredWork::~DeferredWork()
{
    stopTimer();
}

void DeferredWork::runNowOrRequest (unsigned items)
{
    if (MessageThread::isCurrent() && handler)
        handler (items);
    else
        request (items);
}

void DeferredWork::runPending()
{
    if (const auto items = pending.exchange (0); items != 0 && handler)
        handler (items);
}

void DeferredWork::timerCallback()
{
    // Timers run on the message thread: if it is not known yet (made elsewhere), it is now.
    if (!MessageThread::isCurrent())
        MessageThread::noteCurrentThread();
    runPending();
}
