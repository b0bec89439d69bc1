/*
 * Measures the process's age and CPU use for start-up diagnostics. Wall time compares the start
 * time in /proc/self/stat with the boot-time clock, which counts from the same origin. CPU time
 * comes from getrusage.
 */
#include "app/ProcessClock.h"

#include <juce_core/juce_core.h>

#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

int ProcessClock::millisecondsSinceStart()
{
    // Field 22 of /proc/self/stat is the start time in clock ticks since boot;
    // the command name (field 2) may hold blanks, so count after its ')'.
    auto stat = juce::File ("/proc/self/stat").loadFileAsString();
    auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});
    // Fields are numbered from 1, and the tokens start at field 3 (the state), so field 22 is at
    // index 19.
    constexpr int startTimeAfterName = 22 - 3;
    const auto ticksPerSecond = ::sysconf (_SC_CLK_TCK);
    if (fields.size() <= startTimeAfterName || ticksPerSecond <= 0)
        return -1;

    timespec now {};
    ::clock_gettime (CLOCK_BOOTTIME, &now);
    const double started = fields[startTimeAfterName].getLargeIntValue() / static_cast<double> (ticksPerSecond);
    const double elapsed = static_cast<double> (now.tv_sec) + now.tv_nsec * 1.0e-9 - started;
    return juce::roundToInt (elapsed * 1000.0);
}

int ProcessClock::cpuMilliseconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    // Converts each timeval to milliseconds; user time and system time are then added together.
    const auto total = [] (const timeval& t) { return static_cast<double> (t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
    return juce::roundToInt (total (usage.ru_utime) + total (usage.ru_stime));
}
