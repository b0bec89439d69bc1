/*
 * Builds a per-sample delay curve for the vibrato, chunk by chunk, from the sweep phase and has
 * the ring read the signal back through it, advancing the phase after each chunk.
 */
#include "effects/VibratoLine.h"

#include "effects/EffectConfig.h"
#include "effects/Rotator.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185308;
constexpr float minimumDepth = 0.0001f;
constexpr float minimumRate = 0.0001f;
} // namespace

void VibratoLine::process (float* left, float* right, int count, float depth, float rate, float feedback,
                           Shape shape) noexcept
{
    if (depth < minimumDepth || rate < minimumRate)
    {
        setReach (0.0f); // the line is not read
        return;
    }

    // The depth is capped by what the ring can sweep; e.g. 2 ms at 48000 Hz asks for 96 samples.
    const float depthSamples = std::min (depth * (float)sampleRate, ring.longestSweepDelay());
    setReach (depthSamples);
    const double period = 1.0 / rate;
    phase = std::fmod (phase, period); // the rate may have changed since the last block
    float delays[EffectConfig::maxChunk];

    for (int done = 0; done < count;)
    {
        // Pieces fit the delays buffer of EffectConfig::maxChunk samples.
        const int piece = std::min (count - done, EffectConfig::maxChunk);
        if (shape == Shape::triangle)
        {
            // Position in the period counted in periods, 0 .. 1: the delay rises
            // over the first half and falls over the second.
            double position = phase * rate;
            const double step = rate / sampleRate;
            for (int i = 0; i < piece; ++i)
            {
                // Triangle: position 0.25 gives swing 0.5, 0.5 gives the full depth, 0.75 gives
                // 0.5 again.
                const double swing = position < 0.5 ? position * 2.0 : 2.0 - position * 2.0;
                delays[i] = (float)swing * depthSamples;
                position += step;
                if (position >= 1.0)
                    position -= 1.0;
            }
        }
        else
        {
            Rotator lfo (phase * twoPi * rate, twoPi * rate / sampleRate);
            for (int i = 0; i < piece; ++i)
            {
                // Raised cosine: cosine 1 at position 0 gives zero delay, cosine −1 half a period
                // later gives the full depth.
                delays[i] = (1.0f - ((float)lfo.cosine() + 1.0f) * 0.5f) * depthSamples;
                lfo.advance();
            }
        }
        ring.sweep (left + done, right + done, piece, delays, 1.0f, 0.0f, feedback);
        advancePhase (piece, period);
        done += piece;
    }
}
