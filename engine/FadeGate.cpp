/*
 * Computes the half-cosine stop fade and moves a gate along it. For each block, apply scales the
 * samples by the gains ahead and advance then moves the step by the same count, so apply comes
 * first.
 */
#include "engine/FadeGate.h"

#include "engine/EngineLimits.h"

#include <cmath>

int FadeGate::lengthAt (double sampleRate) noexcept
{
    return juce::jmax (1, juce::roundToInt (EngineLimits::stopFadeSeconds * sampleRate));
}

float FadeGate::gainAt (int step, int length) noexcept
{
    if (step <= 0)
        return 1.0f;
    if (step >= length)
        return 0.0f;
    return static_cast<float> (0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * step / length));
}

void FadeGate::prepare (double sampleRate, bool open)
{
    length = lengthAt (sampleRate);
    opening = open;
    step = open ? 0 : length;
}

void FadeGate::apply (float* const* channels, int numChannels, int count) const noexcept
{
    if (isOpen())
        return;

    const int direction = opening ? -1 : 1;
    for (int i = 0; i < count; ++i)
    {
        // Example: closing from step 0, sample i gets the gain of step i+1, so the block's first
        // sample is already below 1.
        const float gain = gainAt (juce::jlimit (0, length, step + direction * (i + 1)), length);
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= gain;
    }
}

void FadeGate::advance (int count) noexcept
{
    step = juce::jlimit (0, length, step + (opening ? -count : count));
}
