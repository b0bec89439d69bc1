#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Synthesises the sustained notes of a bagpipe, one mono recording per note,
    from how its pipes make sound: a reed driving a bore.

    The reed lets the air through in a periodic train of pulses whose shape the
    bore sets. A chanter's conical bore under a double reed keeps the reed shut
    for a short part of each period, so its pulses are narrow and every
    harmonic comes out almost equally strong; a drone's cylindrical bore under a
    single reed opens and shuts it for half a period each, a square wave whose
    even harmonics cancel. Each pulse train is summed from its harmonics up to
    below Nyquist (no aliasing), the harmonics entering one after the other
    during the onset as the reed starts to beat. The bore and the air then shape
    it: the open end radiates low frequencies weakly, the chanter's reed and bore
    add a nasal resonance between 1 and 3 kHz, wall losses darken the top. A
    little breath noise, band-passed and gated by the reed's opening, rides on
    the tone. Pitch and level are steady once the onset is over, as a pipe's are.
*/
struct PipeSynth
{
    enum class Pipe
    {
        chanter, ///< conical bore, double reed: bright, every harmonic
        drone ///< cylindrical bore, single reed: odd harmonics, buzzy
    };

    /** OFF: seconds of pipe sounding frequency (Hz) at sampleRate, starting with
        its onset; the noise comes from seed, so the same arguments always give
        the same samples. The steady part has an RMS level of steadyRms. */
    static juce::AudioBuffer<float> render (Pipe pipe, double frequency, double seconds, double sampleRate,
                                            juce::int64 seed);

    static constexpr float steadyRms = 0.1f;
};
