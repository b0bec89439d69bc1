/*
 * Computes high-shelf coefficients with JUCE's IIRCoefficients, hands them to the audio thread
 * through a spin-locked copy, and flushes tiny filter states to zero.
 */
#include "effects/ShelfFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

void ShelfFilter::setHighShelf (double sampleRate, double frequency, double q, float gain) noexcept
{
    // A corner at or above half the sample rate has no meaning for a shelf.
    const double corner = juce::jlimit (2.0, sampleRate * 0.49, frequency);
    const auto shelf = juce::IIRCoefficients::makeHighShelf (sampleRate, corner, q, gain);
    const float* c = shelf.coefficients;
    const Coefficients next { c[0], c[1], c[2], c[3], c[4] };

    // The coefficients are computed before locking, so the lock is held only for the copy.
    const juce::SpinLock::ScopedLockType hold (lock);
    published = next;
    fresh = true;
}

void ShelfFilter::refresh() noexcept
{
    const juce::SpinLock::ScopedTryLockType attempt (lock);
    // fresh stays set when the try-lock fails, so the coefficients are taken over at a later
    // block.
    if (attempt.isLocked() && fresh)
    {
        live = published;
        fresh = false;
    }
}

void ShelfFilter::settle (State& s) noexcept
{
    if (std::abs (s.z1) <= 1.0e-8f)
        s.z1 = 0.0f;
    if (std::abs (s.z2) <= 1.0e-8f)
        s.z2 = 0.0f;
}
