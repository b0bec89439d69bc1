#pragma once

#include "effects/StereoRing.h"

/** What the flanger and the vibrato share: a stereo line of
    EffectConfig::modulationSeconds and the position in the sweep period.
*/
class SweptLine
{
public:
    /** OFF: sizes the line for this rate and resets it. */
    void prepare (double sampleRate);

    /** RT: clears the line and restarts the sweep at zero delay. */
    void reset() noexcept;

    /** Seconds into the current sweep period, 0 .. 1 / rate. */
    double getPhase() const noexcept { return phase; }

protected:
    SweptLine();

    /** Moves the phase on by count samples, wrapping at the period (seconds;
        0 for a sweep that stands still). The wrap keeps hours of playing
        sweeping exactly like the first minute. */
    void advancePhase (int count, double period) noexcept;

    StereoRing ring;
    double sampleRate = 0.0;
    double phase = 0.0;
};
