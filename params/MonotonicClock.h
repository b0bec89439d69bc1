#pragma once

#include <juce_core/juce_core.h>

/** Milliseconds from a steady clock that never jumps with the wall clock. The
    MIDI switches time their presses with it; tests install their own source to
    step time by hand.
*/
struct MonotonicClock
{
    using Source = juce::int64 (*)();

    /** ANY: milliseconds since an arbitrary fixed origin. */
    static juce::int64 nowMilliseconds() noexcept;

    /** OFF: replaces the clock; nullptr restores the steady clock. */
    static void setSource (Source source) noexcept;
};
