/*
 * Sizes the shared stereo ring from the rate and moves the sweep phase, in seconds, wrapping at
 * the period.
 */
#include "effects/SweptLine.h"

#include "effects/EffectConfig.h"

#include <cmath>

SweptLine::SweptLine()
{
    prepare (EffectConfig::defaultSampleRate);
}

void SweptLine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    ring.allocate ((int)std::lround (sampleRate * EffectConfig::modulationSeconds));
    phase = 0.0;
}

void SweptLine::reset() noexcept
{
    ring.clear();
    phase = 0.0;
}

void SweptLine::advancePhase (int count, double period) noexcept
{
    phase += count / sampleRate;
    // A period of 0 lets the phase grow unwrapped.
    if (period > 0.0)
        phase = std::fmod (phase, period);
}
