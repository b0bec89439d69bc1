#pragma once

#include "effects/SweptLine.h"

/** The vibrato: the signal is replaced by itself read back from a delay line
    whose delay swings between zero and the depth once per period, as a raised
    cosine or a triangle, so the pitch rises and falls with the sweep; part of
    the output is fed back into the line.
*/
class VibratoLine : public SweptLine
{
public:
    enum class Shape
    {
        raisedCosine,
        triangle
    };

    /** RT: depth (seconds), rate (Hz), feedback 0..1; in place. Below 0.1 ms of
        depth or 0.0001 Hz of rate the signal passes unchanged. */
    void process (float* left, float* right, int count, float depth, float rate, float feedback, Shape shape) noexcept;
};
