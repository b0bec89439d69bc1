#pragma once

/** The second-order low-pass a resampler runs on every note: before
    interpolating when it reads faster than the output (ratio above 1.0001), on
    its output when it reads slower (ratio below 0.9999), and only kept fed in
    between. Computed in double, with the framework's resampler's coefficients
    and order of operations, so its results are the same to the bit.

    Plain data and inline steps: the per-note resampler and the lane kernels of
    the resampler bank both use these, so there is one definition of a step.
*/
struct ResamplerFilter
{
    /** Normalised biquad coefficients: out = b0 in + b1 x1 + b2 x2 - a1 y1 - a2 y2. */
    struct Coefficients
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    /** The last two inputs and outputs. */
    struct State
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    /** Ratios strictly between these two leave the signal unfiltered. */
    static constexpr double upperBypass = 1.0001;
    static constexpr double lowerBypass = 0.9999;

    /** Outputs this close to 0 become exactly 0, so a decaying filter settles. */
    static constexpr double settleLevel = 1.0e-8;

    /** The low-pass for a ratio of input samples per output sample: its corner
        at half the lower of the two rates. */
    static Coefficients forRatio (double ratio) noexcept;

    /** One sample through the filter. */
    static double step (const Coefficients& c, State& s, double in) noexcept
    {
        double out = c.b0 * in + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
        if (!(out < -settleLevel || out > settleLevel))
            out = 0.0;
        s.x2 = s.x1;
        s.x1 = in;
        s.y2 = s.y1;
        s.y1 = out;
        return out;
    }

    /** Filters num samples in place. */
    static void apply (float* samples, int num, const Coefficients& c, State& s) noexcept
    {
        for (int i = 0; i < num; ++i)
            samples[i] = static_cast<float> (step (c, s, static_cast<double> (samples[i])));
    }

    /** While the filter is bypassed, its state follows the last two output
        samples of a block (num > 0), so that it starts without a step when the
        ratio leaves the bypass band. */
    static void follow (const float* output, int num, State& s) noexcept
    {
        if (num > 1)
            s.y2 = s.x2 = static_cast<double> (output[num - 2]);
        else
        {
            s.y2 = s.y1;
            s.x2 = s.x1;
        }
        s.y1 = s.x1 = static_cast<double> (output[num - 1]);
    }
};
