/*
 * A stereo echo over a StereoRing. Each block is split into pieces of at most
 * EffectConfig::maxChunk. Each piece is written into the ring first. Then the sample the delay
 * lies behind each written one is read back, scaled by the mix and added to the output. With
 * feedback, that scaled sample is also added into the ring where it was just written. The delay in
 * samples comes from the stored seconds, both on setDelaySeconds and again on prepare. After each
 * piece the ring is told how loud, at the mix, the sound it still holds is; holdsSound compares
 * that with the delay.
 */
#include "effects/EchoLine.h"

#include "effects/EffectConfig.h"

#include <algorithm>
#include <cmath>

EchoLine::EchoLine()
    : sampleRate (EffectConfig::defaultSampleRate)
{
    prepare (sampleRate);
}

void EchoLine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    ring.allocate ((int)std::lround (sampleRate * EffectConfig::echoSeconds));
    setDelaySeconds (delaySeconds.load());
}

void EchoLine::reset() noexcept
{
    ring.clear();
}

int EchoLine::getMaxDelaySamples() const noexcept
{
    // A piece is written before it is read, so a delay longer than the ring
    // minus one piece would read samples the piece has just overwritten.
    return std::max (0, ring.getLength() - EffectConfig::maxChunk);
}

void EchoLine::setDelaySeconds (double seconds) noexcept
{
    delaySeconds.store (seconds, std::memory_order_relaxed);
    // The delay is whole samples, rounded down. For example, 0.3 s at 44100 Hz gives
    // floor(13230.0005) = 13230.
    const double wanted = std::floor (sampleRate * (double)(float)seconds);
    // A negative delay becomes 0. A delay that is too long becomes the longest the ring allows.
    const double limited = std::clamp (wanted, 0.0, (double)getMaxDelaySamples());
    delaySamples.store ((int)limited, std::memory_order_relaxed);
}

void EchoLine::process (float* left, float* right, int count, float mix, bool feedback) noexcept
{
    // The delay is read once, so every piece of a block uses the same one even if another thread
    // sets a new delay meanwhile.
    const int delay = getDelaySamples();
    for (int done = 0; done < count;)
    {
        const int piece = std::min (count - done, EffectConfig::maxChunk);
        processPiece (left + done, right + done, piece, delay, mix, feedback);
        done += piece;
    }
}

void EchoLine::processPiece (float* left, float* right, int count, int delay, float mix, bool feedback) noexcept
{
    const int length = ring.getLength();
    const int start = ring.getWriteIndex();
    ring.write (left, right, count);

    float* ringLeft = ring.leftData();
    float* ringRight = ring.rightData();
    // The read index wraps around the ring. For example, start 100, delay 300 and length 1000 give
    // read 800.
    int read = start - delay;
    if (read < 0)
        read += length;
    int write = start;
    float loudest = 0.0f; // of what the piece leaves in the line

    for (int i = 0; i < count; ++i)
    {
        const float wetLeft = ringLeft[read] * mix;
        const float wetRight = ringRight[read] * mix;
        left[i] += wetLeft;
        right[i] += wetRight;
        if (feedback)
        {
            ringLeft[write] += wetLeft;
            ringRight[write] += wetRight;
        }
        loudest = std::max (loudest, std::max (std::abs (ringLeft[write]), std::abs (ringRight[write])));
        read = ring.next (read);
        write = ring.next (write);
    }
    // The peak is scaled by the mix, which is the level the next echo of this sound would come out
    // at.
    ring.noteHeld (loudest * mix, count);
    ring.advance (count);
}
