/*
 * Each timer tick takes and clears the pending items at once, and passes them, when any, to the
 * handler.
 */
#include "engine/DeferredWork.h"

DeferredWork::DeferredWork (std::function<void (unsigned items)> workHandler)
    : handler (std::move (workHandler))
{
    startTimer (pollMilliseconds);
}

DeferredWork::~DeferredWork()
{
    stopTimer();
}

void DeferredWork::runPending()
{
    if (const auto items = pending.exchange (0); items != 0 && handler)
        handler (items);
}
