#pragma once

#include "effects/StereoRing.h"

#include <atomic>

/** The echo of the delay effect: a stereo line that adds a copy of its input
    delayed by a whole number of samples, scaled by the mix, optionally fed back
    into the line so that every echo is the mix times the one before.
*/
class EchoLine
{
public:
    EchoLine();

    /** OFF: sizes the line for EffectConfig::echoSeconds at this rate and clears it. */
    void prepare (double sampleRate);

    /** RT: forgets every echo. */
    void reset() noexcept;

    /** ANY: the delay in seconds; taken to whole samples and limited to what the
        line holds. */
    void setDelaySeconds (double seconds) noexcept;

    /** The delay in whole samples, 0 .. getMaxDelaySamples(). */
    int getDelaySamples() const noexcept { return delaySamples.load (std::memory_order_relaxed); }

    /** The longest delay the line can give (samples). */
    int getMaxDelaySamples() const noexcept;

    /** RT: adds the echo to both channels in place. mix 0..1 scales the echo;
        with feedback the echo is also written back into the line. */
    void process (float* left, float* right, int count, float mix, bool feedback) noexcept;

    /** RT: an echo is still to come: the line holds sound (at the mix of the
        last process) that the delay has not yet brought out. */
    bool holdsSound() const noexcept { return ring.getQuietSamples() < getDelaySamples(); }

private:
    void processPiece (float* left, float* right, int count, int delay, float mix, bool feedback) noexcept;

    StereoRing ring;
    double sampleRate;
    std::atomic<double> delaySeconds { 1.0 };
    std::atomic<int> delaySamples { 0 };
};
