/*
 * Runs the flanger's sweep in pieces of at most maxChunk samples. Each piece builds a per-sample
 * delay table from a cosine rotator started at the kept phase, hands it to the swept line with the
 * mix and feedback, and then advances the phase by the piece.
 */
#include "effects/FlangerLine.h"

#include "effects/EffectConfig.h"
#include "effects/Rotator.h"

#include <algorithm>

namespace
{
// The sweep's angle constant, deliberately short of 2 pi.
constexpr double sweepTwoPi = 6.28318;
} // namespace

void FlangerLine::process (float* left, float* right, int count, float depth, float rate, float mix,
                           float feedback) noexcept
{
    // The depth is capped by the line, so a depth of 0.005 s at 48000 Hz gives 240 samples only if
    // the line reaches that far.
    const float depthSamples = std::min (depth * (float)sampleRate, ring.longestSweepDelay());
    setReach (depthSamples);
    // A rate of zero passes a period of zero to advancePhase.
    const double period = rate > 0.0f ? 1.0 / rate : 0.0;
    float delays[EffectConfig::maxChunk];

    for (int done = 0; done < count;)
    {
        const int piece = std::min (count - done, EffectConfig::maxChunk);
        Rotator lfo (phase * sweepTwoPi * rate, sweepTwoPi * rate / sampleRate);
        for (int i = 0; i < piece; ++i)
        {
            // (1 - cos) / 2 runs from 0 to 1, so the delay spans 0 .. depthSamples and is 0 where
            // the cosine is 1.
            delays[i] = (1.0f - (float)lfo.cosine()) * 0.5f * depthSamples;
            lfo.advance();
        }
        ring.sweep (left + done, right + done, piece, delays, mix, 1.0f, feedback);
        advancePhase (piece, period);
        done += piece;
    }
}
