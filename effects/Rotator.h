#pragma once

#include <cmath>

/** A cosine oscillator that steps by a fixed angle per sample with one complex
    multiplication instead of a call to cos. Started afresh from the exact angle
    at every block, so its rounding never builds up. */
class Rotator
{
public:
    /** startAngle and step in radians. */
    Rotator (double startAngle, double step) noexcept
        : c (std::cos (startAngle))
        , s (std::sin (startAngle))
        , stepCos (std::cos (step))
        , stepSin (std::sin (step))
    {
    }

    double cosine() const noexcept { return c; }

    void advance() noexcept
    {
        const double nextC = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = nextC;
    }

private:
    double c, s, stepCos, stepSin;
};
