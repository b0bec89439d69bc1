#include "platform/QuitSignals.h"

#include <atomic>

namespace
{
std::atomic<bool> quitRequested { false };
static_assert (std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void requestQuit (int)
{
    quitRequested.store (true);
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> quitFunction)
    : quit (std::move (quitFunction))
{
    quitRequested.store (false);

    struct sigaction action
    {
    };
    action.sa_handler = requestQuit;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, &previousTerminate);
    sigaction (SIGHUP, &action, &previousHangUp);
    sigaction (SIGINT, &action, &previousInterrupt);

    startTimer (pollMilliseconds);
}

QuitSignals::~QuitSignals()
{
    stopTimer();
    sigaction (SIGTERM, &previousTerminate, nullptr);
    sigaction (SIGHUP, &previousHangUp, nullptr);
    sigaction (SIGINT, &previousInterrupt, nullptr);
}

void QuitSignals::timerCallback()
{
    if (quitRequested.exchange (false) && quit)
        quit();
}
