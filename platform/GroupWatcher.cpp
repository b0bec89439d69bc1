#include "platform/GroupWatcher.h"

#include "platform/InheritedDescriptors.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{
/** The signal that wakes the watcher: the parent-death signal it asks for,
    and the one the system sends, with SIGCONT, to a watcher stopped at that
    moment (its group is orphaned then), so that either way it is woken with
    it pending. Blocked, it never ends the watcher. */
constexpr int wakeUp = SIGHUP;

/** The watcher, once forked: system calls only, nothing allocated. */
[[noreturn]] void watch (pid_t watched) noexcept
{
    ::setpgid (0, 0);
    sigset_t waking;
    sigemptyset (&waking);
    sigaddset (&waking, wakeUp);
    ::sigprocmask (SIG_BLOCK, &waking, nullptr);
    // Sent as the thread that forked the watcher, this process's main thread,
    // ends. Its other threads may still run then: the watcher is theirs
    // until the last has ended, and the signal comes again at each. Only
    // once the watcher belongs to another process has this one ended; the
    // number it reads is never this process's then, since the watcher's
    // session keeps it.
    ::prctl (PR_SET_PDEATHSIG, wakeUp);
    // This process's connections to the window are not held: the window
    // sees this process's end as they close.
    InheritedDescriptors::closeAllBut ({});
    while (::getppid() == watched)
        ::sigwaitinfo (&waking, nullptr);
    ::kill (-watched, SIGKILL);
    ::_exit (0);
}
} // namespace

bool GroupWatcher::start() noexcept
{
    const pid_t self = ::getpid();
    if (::getsid (0) != self)
        return false;
    const pid_t watcher = ::fork();
    if (watcher == 0)
        watch (self);
    if (watcher < 0)
        return false;
    // Out of the group before anything is started in it, whichever of the
    // two runs first.
    ::setpgid (watcher, watcher);
    return true;
}
