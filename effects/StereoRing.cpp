/*
 * Keeps two rings with one write position, a flag that lets clear skip zeroing, and a count of
 * quiet samples. sweep writes a piece, reads each sample behind it, mixes and feeds back, then
 * moves the write position on.
 */
#include "effects/StereoRing.h"

#include "effects/EffectConfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void StereoRing::allocate (int newLength)
{
    // A length below 1 becomes 1, so the ring always has a sample to index.
    length = std::max (1, newLength);
    left.assign ((size_t)length, 0.0f);
    right.assign ((size_t)length, 0.0f);
    writeIndex = 0;
    clean = true;
    quietSamples = length;
}

void StereoRing::clear() noexcept
{
    // Rings still clean are zero already, so the fill is skipped.
    if (!clean)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        clean = true;
    }
    writeIndex = 0;
    quietSamples = length;
}

void StereoRing::write (const float* l, const float* r, int count) noexcept
{
    clean = false;
    // The part before the end goes first: with length 100, write index 95 and count 10, five
    // samples go to 95..99 and five to 0..4.
    const int first = std::min (count, length - writeIndex);
    std::memcpy (left.data() + writeIndex, l, sizeof (float) * (size_t)first);
    std::memcpy (right.data() + writeIndex, r, sizeof (float) * (size_t)first);
    std::memcpy (left.data(), l + first, sizeof (float) * (size_t)(count - first));
    std::memcpy (right.data(), r + first, sizeof (float) * (size_t)(count - first));
}

void StereoRing::advance (int count) noexcept
{
    writeIndex += count;
    // One subtraction is enough because count never exceeds length.
    if (writeIndex >= length)
        writeIndex -= length;
}

void StereoRing::sweep (float* l, float* r, int count, const float* delays, float wetGain, float dryGain,
                        float feedback) noexcept
{
    // now walks the piece just written, starting at its first sample.
    int now = writeIndex;
    write (l, r, count);
    float loudest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float readLeft, readRight;
        readBehind (now, delays[i], readLeft, readRight);
        const float wetLeft = readLeft * wetGain;
        const float wetRight = readRight * wetGain;
        l[i] = l[i] * dryGain + wetLeft;
        r[i] = r[i] * dryGain + wetRight;
        // The fed-back part is added to the sample just written, so it sounds again after the
        // delay.
        left[(size_t)now] += wetLeft * feedback;
        right[(size_t)now] += wetRight * feedback;
        // The loudest level is taken from the ring after feedback, which is what later reads will
        // find.
        loudest = std::max (loudest, std::max (std::abs (left[(size_t)now]), std::abs (right[(size_t)now])));
        now = next (now);
    }
    noteHeld (loudest * wetGain, count);
    advance (count);
}

float StereoRing::longestSweepDelay() const noexcept
{
    // Subtracting maxChunk keeps reads behind the piece just written, and the extra 1 keeps room
    // for the older neighbour that readBehind blends.
    return (float)std::max (0, length - EffectConfig::maxChunk - 1);
}
