/*
 * Computes the humanize drift and its factors; volumeFactor at drift -3 and depth 100 gives -300 /
 * 300 + 1 = 0, clamped to 0.01.
 */
#include "effects/HumanizeDrift.h"

#include "effects/EffectConfig.h"

#include <algorithm>
#include <cmath>

double HumanizeDrift::driftAt (double t, double rate) noexcept
{
    return std::sin (2.0 * t * rate / 100.0) + std::sin (13.0 * t * rate / 1000.0)
        + std::sin (34.0 * t * rate / 10000.0);
}

double HumanizeDrift::volumeFactor (double s, double volume) noexcept
{
    return std::max (EffectConfig::minHumanizeVolume, s * volume / 300.0 + 1.0);
}

double HumanizeDrift::advance (int count, double sampleRate, double rate) noexcept
{
    clock += (float)count / (float)sampleRate;
    return driftAt (clock, rate);
}
