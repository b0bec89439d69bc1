/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call of the quit function on the message thread: the
 * handler only stores atomics and writes a byte to a pipe, and a timer polls the flag. With
 * bounds, a watcher thread sleeps on that pipe and, once a signal has come, gives the process time
 * to save and then to end, calling bounds.end when either does not happen in time. The pipe and
 * flags are process-wide and shared by every instance. savedForQuit and the destructor reach the
 * watcher through one lock and condition variable.
 */
#include "platform/QuitSignals.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace
{
std::atomic<bool> quitRequested { false };
std::atomic<int> signalReceived { 0 };
// Atomic because the handler may read it on any thread. wakeRead is set only once, by
// makeWakePipe.
std::atomic<int> wakeWrite { -1 };
int wakeRead = -1;
static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
               "the signal handler needs lock-free values");

extern "C" void requestQuit (int signalNumber)
{
    // A write in the handler may change errno under the code it interrupted, so errno is put back.
    const int savedErrno = errno;
    quitRequested.store (true);
    signalReceived.store (signalNumber);
    if (const int fd = wakeWrite.load(); fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1); // a full pipe is woken already
    }
    errno = savedErrno;
}

/** Made once and never closed: a handler that runs on another thread while an
    instance goes must never write into a descriptor that has been reused. */
void makeWakePipe()
{
    int ends[2];
    // Non-blocking, so a handler never blocks on a full pipe, and a drain stops at an empty one
    // instead of waiting.
    if (wakeRead < 0 && ::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) == 0)
    {
        wakeRead = ends[0];
        wakeWrite.store (ends[1]);
    }
}

void drainWakePipe()
{
    char bytes[64];
    while (wakeRead >= 0 && ::read (wakeRead, bytes, sizeof bytes) > 0)
    {
    }
}

void wake()
{
    const char byte = 0;
    if (const int fd = wakeWrite.load(); fd >= 0)
    {
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }
}

std::chrono::milliseconds milliseconds (int count)
{
    return std::chrono::milliseconds (count);
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> quitFunction)
    : quit (std::move (quitFunction))
{
    makeWakePipe();
    // A signal left from an earlier instance must not make this one quit.
    drainWakePipe();
    quitRequested.store (false);
    signalReceived.store (0);

    struct sigaction action
    {
    };
    action.sa_handler = requestQuit;
    sigemptyset (&action.sa_mask);
    // SA_RESTART lets interrupted calls elsewhere restart instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, &previousTerminate);
    sigaction (SIGHUP, &action, &previousHangUp);
    sigaction (SIGINT, &action, &previousInterrupt);

    startTimer (pollMilliseconds);
}

QuitSignals::QuitSignals (std::function<void()> quitFunction, Bounds quitBounds)
    : QuitSignals (std::move (quitFunction))
{
    bounds = std::move (quitBounds);
    bounded = true;
    // The thread that constructs this is the one whose CPU time holdToBounds measures.
    messageThread = pthread_self();
    // A signal that came meanwhile is in the pipe, which the watcher reads first.
    watcher = std::thread ([this] { watch(); });
}

QuitSignals::~QuitSignals()
{
    stopTimer();
    sigaction (SIGTERM, &previousTerminate, nullptr);
    sigaction (SIGHUP, &previousHangUp, nullptr);
    sigaction (SIGINT, &previousInterrupt, nullptr);

    if (watcher.joinable())
    {
        {
            const std::scoped_lock sl (lock);
            // Set under the lock so a watcher in wait sees it. wake() then frees a watcher that is
            // still blocked in poll.
            stopping = true;
        }
        changed.notify_all();
        wake();
        watcher.join();
    }
}

void QuitSignals::savedForQuit()
{
    {
        const std::scoped_lock sl (lock);
        saved = true;
    }
    changed.notify_all();
}

void QuitSignals::timerCallback()
{
    // The exchange clears the flag, so one signal runs quit once.
    if (quitRequested.exchange (false) && quit)
        quit();
}

void QuitSignals::watch()
{
    for (;;)
    {
        pollfd waiting { wakeRead, POLLIN, 0 };
        ::poll (&waiting, 1, -1);
        // The pipe is drained first, so bytes already read cannot make poll return again at once.
        drainWakePipe();
        {
            const std::scoped_lock sl (lock);
            if (stopping)
                return;
        }
        if (const int signalNumber = signalReceived.load(); signalNumber != 0)
            return holdToBounds (signalNumber);
    }
}

void QuitSignals::holdToBounds (int signalNumber)
{
    using Clock = std::chrono::steady_clock;
    const auto signalled = Clock::now();
    std::unique_lock<std::mutex> held (lock);
    const auto savedOrStopping = [this] { return saved || stopping; };

    if (!changed.wait_until (held, signalled + milliseconds (bounds.toSaveMilliseconds), savedOrStopping))
    {
        // Not saved yet: a message thread that works (a long start) is given
        // time; one that waits (on a server that does not answer, say) is not.
        for (auto before = messageThreadSeconds();;)
        {
            if (changed.wait_for (held, milliseconds (bounds.idleLookMilliseconds), savedOrStopping))
                break;
            const auto now = messageThreadSeconds();
            // Waiting means under 1/50 of the look as CPU time. For example, a 500 ms look gives a
            // 0.01 s limit. A failed clock read gives 0.0, which counts as waiting.
            const bool waits = now - before < bounds.idleLookMilliseconds / 1000.0 / 50.0;
            if (waits || Clock::now() - signalled >= milliseconds (bounds.atMostMilliseconds))
            {
                // Unlocked before ending, so savedForQuit and the destructor are not held on the
                // lock meanwhile.
                held.unlock();
                bounds.end (signalNumber, false);
                return;
            }
            before = now;
        }
    }

    if (stopping)
        return;
    // Once saved, the destructor has toEndMilliseconds to stop the watcher. If it does not, the
    // process is ended as saved.
    if (!changed.wait_for (held, milliseconds (bounds.toEndMilliseconds), [this] { return stopping; }))
    {
        held.unlock();
        bounds.end (signalNumber, true);
    }
}

double QuitSignals::messageThreadSeconds() const
{
    clockid_t clock {};
    timespec used {};
    if (pthread_getcpuclockid (messageThread, &clock) != 0 || clock_gettime (clock, &used) != 0)
        return 0.0;
    return static_cast<double> (used.tv_sec) + static_cast<double> (used.tv_nsec) * 1.0e-9;
}

void QuitSignals::endProcess (int signalNumber, bool saved)
{
    // _exit skips atexit handlers and static destructors.
    if (saved)
        ::_exit (0);

    static constexpr char line[] = "Cornavox: the quit a signal asked for did not come in time (a start not done, or a call "
                                   "waiting for something that does not come): Cornavox ends now, writing nothing\n";
    [[maybe_unused]] const auto written = ::write (STDERR_FILENO, line, sizeof line - 1);

    struct sigaction byDefault
    {
    };
    // With the default action restored and the signal unblocked, raise ends the process by that
    // signal. The sender sees it as killed by it, and 128 + signal is the shell's code for that if
    // raise returns.
    byDefault.sa_handler = SIG_DFL;
    sigemptyset (&byDefault.sa_mask);
    ::sigaction (signalNumber, &byDefault, nullptr);
    sigset_t only;
    sigemptyset (&only);
    sigaddset (&only, signalNumber);
    pthread_sigmask (SIG_UNBLOCK, &only, nullptr);
    ::raise (signalNumber);
    ::_exit (128 + signalNumber);
}
