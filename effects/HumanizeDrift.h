#pragma once

/** The slow, irregular drift of a living player: three summed sines of a clock
    that runs only while the drift is used, turned into a pitch factor and a
    volume factor.
*/
class HumanizeDrift
{
public:
    /** The drift value at clock t (seconds) for a rate of 0..100: the sum of
        three sines, -3 .. 3. */
    static double driftAt (double t, double rate) noexcept;

    /** Pitch factor for drift s and a tone depth of 0..100: 1 +- 0.01 at most. */
    static double pitchFactor (double s, double tone) noexcept { return s * tone / 30000.0 + 1.0; }

    /** Volume factor for drift s and a volume depth of 0..100, never below
        EffectConfig::minHumanizeVolume, since the valve gain is divided by it. */
    static double volumeFactor (double s, double volume) noexcept;

    /** RT: moves the clock on by count samples at sampleRate and returns the drift there. */
    double advance (int count, double sampleRate, double rate) noexcept;

    double getClock() const noexcept { return clock; }

private:
    double clock = 0.0;
};
