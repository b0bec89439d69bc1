/*
 * Returns the installed source's time when one is set, else steady_clock milliseconds; the source
 * is an atomic function pointer, readable from any thread.
 */
#include "params/MonotonicClock.h"

#include <atomic>
#include <chrono>

namespace
{
std::atomic<MonotonicClock::Source> installedSource { nullptr };
}

juce::int64 MonotonicClock::nowMilliseconds() noexcept
{
    if (auto source = installedSource.load())
        return source();

    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

void MonotonicClock::setSource (Source source) noexcept
{
    installedSource.store (source);
}
