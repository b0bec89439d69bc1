#pragma once

#include <juce_core/juce_core.h>

/** One high-shelf biquad band with the filter state of up to two channels.

    Coefficients are published from any thread under the band's spin lock. The
    audio thread takes them over at the start of a block with a try-lock, so it
    never waits: while another thread is publishing, the block runs once more on
    the coefficients it already holds, and the new ones apply from the next block.
    The filter state belongs to the audio thread.
*/
class ShelfFilter
{
public:
    /** Normalised biquad coefficients (a0 = 1); the default passes the signal unchanged. */
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    /** The two state values of one channel (transposed direct form II). */
    struct State
    {
        float z1 = 0.0f, z2 = 0.0f;
    };

    /** ANY: publishes the coefficients of a high shelf: gain (linear factor) above
        frequency (Hz), quality q. */
    void setHighShelf (double sampleRate, double frequency, double q, float gain) noexcept;

    /** RT: takes over coefficients published since the last call, unless the
        band's lock is busy right now. */
    void refresh() noexcept;

    /** RT: the coefficients the audio thread filters with. */
    const Coefficients& coefficients() const noexcept { return live; }

    /** RT: the filter state of channel 0 or 1. */
    State& state (int channel) noexcept { return states[channel]; }

    /** RT: clears the state of both channels. */
    void resetState() noexcept { states[0] = states[1] = State(); }

    /** One sample through the biquad with the given coefficients and state. */
    static float tick (const Coefficients& c, State& s, float in) noexcept
    {
        const float out = c.b0 * in + s.z1;
        s.z1 = c.b1 * in - c.a1 * out + s.z2;
        s.z2 = c.b2 * in - c.a2 * out;
        return out;
    }

    /** Sets tiny state values to exactly 0 at the end of a block, so a decaying
        filter settles instead of running on in denormals. */
    static void settle (State& s) noexcept;

private:
    juce::SpinLock lock;
    Coefficients published; // guarded by lock
    bool fresh = false; // guarded by lock
    Coefficients live;
    State states[2];
};
