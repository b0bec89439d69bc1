#pragma once

#include "effects/SweptLine.h"

/** The flanger's sweep: a copy of the signal delayed by between zero and the
    depth, the delay following a slow cosine, is added to the signal with
    feedback into the line. The sweep starts at zero delay after a reset.
*/
class FlangerLine : public SweptLine
{
public:
    /** RT: depth (seconds) of the sweep, rate (Hz) of the cosine, mix 0..1 of the
        swept copy and feedback 0..1 of it into the line; in place. */
    void process (float* left, float* right, int count, float depth, float rate, float mix, float feedback) noexcept;
};
