#pragma once

/** How long the process has been running, for start-up diagnostics. */
struct ProcessClock
{
    /** Milliseconds since the kernel started this process (to its clock tick,
        10 ms); -1 when /proc cannot tell. */
    static int millisecondsSinceStart();

    /** Milliseconds of CPU time the process has used so far, every thread's. */
    static int cpuMilliseconds();
};
