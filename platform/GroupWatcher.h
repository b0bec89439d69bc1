#pragma once

/** Ends every process of this process's group once this process has ended,
    however it ends (killed, crashed or returned), whatever state the others
    are in: stopped, or held by a debugger, where only SIGKILL reaches them,
    and no handler of theirs or of this process can run.

    The page process uses it for WebKit's processes, which it starts in its
    group: they outlive it when they are not running at its end, and when
    they are, they take seconds to notice it has gone.

    The watcher is a process of its own, forked without executing anything.
    It holds no descriptor of this process but its standard streams, leaves
    this process's group for one of its own, so that a stop of the group does
    not stop it, waits for its parent-death signal, then, once this process
    has ended, sends SIGKILL to the group and ends: the signal comes as this
    process's threads end, even while a debugger holding them has yet to
    collect their end.

    Only what this process started can be killed. This process leads a
    session of its own, made as it started, and the watcher stays in that
    session: a process group can only be joined from within its session, and
    a process id is not given to another process while a member of the
    session (the watcher) still bears it as its session's id, so the group
    the watcher kills is this process's own, even once it has emptied.
*/
struct GroupWatcher
{
    /** Starts the watcher. Call it from the thread that lasts as long as
        this process (its main thread), before anything else is started: the
        watcher is this process's copy at that moment, and its parent-death
        signal comes as that thread ends. False, with nothing started, when
        this process does not lead a session of its own (getsid) or the
        watcher cannot be made. */
    static bool start() noexcept;
};
