#pragma once

#include "effects/EffectConfig.h"

#include <algorithm>
#include <cstddef>
#include <vector>

/** Two equal ring buffers, one per channel, with one shared write index: the
    memory of the delay-line effects. Sized off the audio thread by `allocate`;
    everything else is real-time safe.
*/
class StereoRing
{
public:
    /** OFF: allocates both rings with `length` samples (at least 1), zeroed, write index 0. */
    void allocate (int length);

    /** RT: zeroes both rings and sets the write index to 0. Rings nothing was
        written to since they were allocated or cleared are zero already and are
        left as they are, so that switching an effect on after prepare costs
        its first block nothing. */
    void clear() noexcept;

    int getLength() const noexcept { return length; }

    /** Where the next block's first sample goes, 0 .. length - 1. */
    int getWriteIndex() const noexcept { return writeIndex; }

    /** RT: the rings, for writing. */
    float* leftData() noexcept
    {
        clean = false;
        return left.data();
    }
    float* rightData() noexcept
    {
        clean = false;
        return right.data();
    }

    /** RT: copies count samples (count <= length) to the rings from the write
        index on, continuing at the start past the end; the write index stays. */
    void write (const float* l, const float* r, int count) noexcept;

    /** RT: moves the write index count samples on (count <= length). */
    void advance (int count) noexcept;

    /** RT: the writer of count samples (feedback included) says how loud the
        loudest of them would be given out; at EffectConfig::silentLevel or
        above, the rings hold sound again from the last of them. */
    void noteHeld (float loudest, int count) noexcept
    {
        quietSamples = loudest >= EffectConfig::silentLevel ? 0 : std::min (quietSamples + count, length);
    }

    /** Samples written since the last one that was sound (noteHeld), counted
        as written at the end of its piece; the length once none the rings
        hold is, and after allocate and clear. */
    int getQuietSamples() const noexcept { return quietSamples; }

    /** The longest delay (samples) `sweep` can read without meeting the piece it
        has just written. */
    float longestSweepDelay() const noexcept;

    /** RT: index i plus one, back to 0 at the end of the ring. */
    int next (int i) const noexcept { return ++i == length ? 0 : i; }

    /** RT: reads both rings delaySamples (0 .. length - 2) before position now,
        blending the two neighbouring samples linearly. */
    void readBehind (int now, float delaySamples, float& l, float& r) const noexcept
    {
        const int whole = (int)delaySamples;
        const float newerWeight = 1.0f - (delaySamples - (float)whole);
        int newer = now - whole;
        if (newer < 0)
            newer += length;
        int older = newer - 1;
        if (older < 0)
            older += length;
        l = left[(size_t)older] + (left[(size_t)newer] - left[(size_t)older]) * newerWeight;
        r = right[(size_t)older] + (right[(size_t)newer] - right[(size_t)older]) * newerWeight;
    }

    /** RT: one piece of a swept delay line (count <= EffectConfig::maxChunk):
        writes the piece, then for each sample i reads both rings delays[i]
        samples back, sets the sample to sample x dryGain + read x wetGain,
        adds read x wetGain x feedback back into the ring at i, and moves the
        write index on by count; what the rings hold is noted (noteHeld) as
        given out at wetGain. */
    void sweep (float* l, float* r, int count, const float* delays, float wetGain, float dryGain,
                float feedback) noexcept;

private:
    std::vector<float> left, right;
    int length = 0;
    int writeIndex = 0;
    bool clean = true; // every sample of both rings is 0
    int quietSamples = 0;
};
