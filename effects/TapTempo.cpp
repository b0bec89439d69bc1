/*
 * Averages tap intervals measured by a clock that the audio thread advances and each tap reads and
 * zeroes.
 */
#include "effects/TapTempo.h"

#include "effects/EffectConfig.h"

static_assert (std::atomic<double>::is_always_lock_free, "the tap clock is shared with the audio thread");

void TapTempo::startSeries() noexcept
{
    sum = 0.0;
    count = 0;
    clock.store (0.0);
    ended.store (false);
}

std::optional<double> TapTempo::tap() noexcept
{
    if (ended.load())
    {
        startSeries();
        return std::nullopt;
    }

    // One exchange reads the interval and restarts the clock at this tap, so no block added in
    // between is lost.
    const double interval = clock.exchange (0.0);
    if (interval <= 0.0)
        return std::nullopt;

    if (interval > EffectConfig::tapTimeout)
    {
        // The audio thread was about to end the series: this tap opens a new one.
        startSeries();
        return std::nullopt;
    }

    sum += interval;
    ++count;
    // E.g. intervals 0.5 s and 0.6 s give sum 1.1, count 2 and mean 0.55 s.
    return sum / count;
}

void TapTempo::advance (double seconds) noexcept
{
    if (ended.load())
        return;

    double now = clock.load();
    while (!clock.compare_exchange_weak (now, now + seconds))
    {
    }
    if (now + seconds > EffectConfig::tapTimeout)
        ended.store (true);
}
