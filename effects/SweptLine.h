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

    /** RT: the line holds sound (feedback included) that the sweep of the
        last process may still read back. */
    bool holdsSound() const noexcept { return ring.getQuietSamples() < reach; }

protected:
    SweptLine();

    /** The sweep reads back as far as depthSamples (0 when it reads nothing). */
    void setReach (float depthSamples) noexcept { reach = depthSamples > 0.0f ? (int)depthSamples + 2 : 0; }

    /** Moves the phase on by count samples, wrapping at the period (seconds;
        0 for a sweep that stands still). The wrap keeps hours of playing
        sweeping exactly like the first minute. */
    void advancePhase (int count, double period) noexcept;

    StereoRing ring;
    double sampleRate = 0.0;
    double phase = 0.0;

private:
    int reach = 0; // samples back the sweep reads, the neighbour it blends with included
};
