#pragma once

#include <juce_core/juce_core.h>

/** The short fade by which a sound stops, and a gain that opens and closes
    along it.

    The fade is half a cosine from 1 down to 0 over EngineLimits::stopFadeSeconds:
    it begins at exactly 1 and ends next to 0, so the sound it ends has no
    step, and it changes slowest at both ends, so the faded waveform is hardly
    steeper than the sound itself (by a percent at most where the waveform is
    steep and high at once, for the pipes' notes).
    The voices fade every note they stop along it (VoiceTail); the engine
    fades its switches (the second voice) and the output before a preset loads
    with a gate.

    A gate stands somewhere between open (gain 1) and closed (gain 0) and moves
    one step of the fade per sample towards where it is set, so turning back
    half way never jumps.
*/
class FadeGate
{
public:
    /** The fade's length at sampleRate, in samples (at least 1). */
    static int lengthAt (double sampleRate) noexcept;

    /** The fade's gain after step of its length samples: 1 at step 0, 0 from
        step length on. */
    static float gainAt (int step, int length) noexcept;

    /** OFF: the fade's length at sampleRate; the gate stands open or closed, at rest. */
    void prepare (double sampleRate, bool open);

    /** RT: where the gate moves to. */
    void setOpen (bool open) noexcept { opening = open; }

    /** RT: at rest open (every gain 1), or at rest closed (every gain 0). */
    bool isOpen() const noexcept { return opening && step == 0; }
    bool isClosed() const noexcept { return !opening && step >= length; }

    /** RT: closes at once, without a fade (for a sound that is already silent). */
    void closeNow() noexcept { step = length; }

    /** RT: multiplies count samples of each of the channels by the gains of the
        gate's next count samples, without moving it (nothing while open). */
    void apply (float* const* channels, int numChannels, int count) const noexcept;

    /** RT: moves the gate on by count samples. */
    void advance (int count) noexcept;

private:
    int length = 1;
    int step = 0; ///< 0 open .. length closed
    bool opening = true;
};
