/*
 * Computes the coefficients of a second-order low-pass whose corner depends on the resampling
 * ratio.
 */
#include "engine/ResamplerFilter.h"

#include <juce_core/juce_core.h>

#include <cmath>

ResamplerFilter::Coefficients ResamplerFilter::forRatio (double ratio) noexcept
{
    // Ratios 2 and 0.5 both give 0.25. The 0.001 floor keeps the tangent away from zero.
    const double proportionalRate = ratio > 1.0 ? 0.5 / ratio : 0.5 * ratio;
    const double n = 1.0 / std::tan (juce::MathConstants<double>::pi * juce::jmax (0.001, proportionalRate));
    const double nSquared = n * n;
    const double c1 = 1.0 / (1.0 + juce::MathConstants<double>::sqrt2 * n + nSquared);

    // a0 is 1: normalising by it changes nothing.
    Coefficients c;
    c.b0 = c1;
    c.b1 = c1 * 2.0;
    c.b2 = c1;
    c.a1 = c1 * 2.0 * (1.0 - nSquared);
    c.a2 = c1 * (1.0 - juce::MathConstants<double>::sqrt2 * n + nSquared);
    return c;
}
