/*
 * A Freeverb-style stereo reverb whose whole filter memory is one fixed array. The constructor
 * carves it into eight combs and four all-passes per channel. processStereo feeds both channels
 * the scaled sum of the inputs, runs the combs in parallel and the all-passes in series, then
 * cross-mixes with the wet and dry levels. Setters store atomics on any thread, update derives
 * wet1 and wet2 from them, and processStereo reads every setting once per call. holdsSound scans
 * the memory lazily once after each processStereo.
 */
#include "effects/ExtReverb.h"

#include "effects/EffectConfig.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

ExtReverb::ExtReverb()
{
    // The right channel's filters are each stereoSpread samples longer. The left needs 11024 comb
    // plus 1563 all-pass samples, 12587 in all; the right adds 12 × 23 = 276 for 12863, and
    // together they make memorySize, 25450.
    float* next = memory.data();
    for (int channel = 0; channel < 2; ++channel)
    {
        const int extra = channel * stereoSpread;
        for (int i = 0; i < numCombs; ++i)
        {
            combs[channel][i] = { next, combLengths[i] + extra };
            next += combLengths[i] + extra;
        }
        for (int i = 0; i < numAllPasses; ++i)
        {
            allPasses[channel][i] = { next, allPassLengths[i] + extra };
            next += allPassLengths[i] + extra;
        }
    }
    jassert (next == memory.data() + memorySize);
    // This sets wet1 and wet2 from the default wet and width before any setter runs.
    update();
}

void ExtReverb::setRoom (float newRoom) noexcept
{
    // Room and dry feed no derived level, so these two setters skip update.
    room.store (newRoom);
}

void ExtReverb::setWet (float newWet) noexcept
{
    wet.store (newWet);
    update();
}

void ExtReverb::setDry (float newDry) noexcept
{
    dry.store (newDry);
}

void ExtReverb::setWidth (float newWidth) noexcept
{
    width.store (newWidth);
    update();
}

void ExtReverb::update() noexcept
{
    const float w = wet.load();
    const float s = width.load();
    // With width 1 wet1 is the wet level and wet2 is 0, so channels stay separate; width 0 gives
    // both wet / 2 (mono); width 2 gives 1.5 wet and -0.5 wet, so the other channel's reverb is
    // subtracted.
    wet1.store (w * (s / 2.0f + 0.5f));
    wet2.store (w * (1.0f - s) / 2.0f);
}

void ExtReverb::mute() noexcept
{
    // The comb damping stores sit outside the memory array, so they are cleared separately.
    std::fill (memory.begin(), memory.end(), 0.0f);
    for (auto& channel : combs)
        for (auto& c : channel)
            c.store = 0.0f;
    // All is zero now, so the peak is known without a scan.
    heldPeak = 0.0f;
    heldPeakKnown = true;
}

bool ExtReverb::holdsSound() noexcept
{
    if (!heldPeakKnown)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (memory.data(), memorySize);
        heldPeak = std::max (-range.getStart(), range.getEnd());
        for (const auto& channel : combs)
            for (const auto& c : channel)
                heldPeak = std::max (heldPeak, std::abs (c.store));
        heldPeakKnown = true;
    }
    // Every comb of a channel adds into what it gives out, weighed by the wet levels.
    return heldPeak * (float)numCombs * (std::abs (wet1.load()) + std::abs (wet2.load())) >= EffectConfig::silentLevel;
}

void ExtReverb::runCombs (Comb* c, const float* input, float* acc, int count, float feedback, float damp1,
                          float damp2) noexcept
{
    // All eight combs of a channel run side by side: each comb is a chain of
    // one-sample recursions, and eight independent chains keep the processor
    // busy. A stretch ends where the first comb wraps.
    for (int done = 0; done < count;)
    {
        // The stretch stops at the nearest wrap of any comb, so inside the inner loop every comb's
        // samples are contiguous from b[k].
        int stretch = count - done;
        for (int k = 0; k < numCombs; ++k)
            stretch = std::min (stretch, c[k].length - c[k].index);

        float* b[numCombs];
        float store[numCombs];
        for (int k = 0; k < numCombs; ++k)
        {
            b[k] = c[k].buffer + c[k].index;
            store[k] = c[k].store;
        }

        for (int j = 0; j < stretch; ++j)
        {
            const float in = input[done + j];
            float sum = 0.0f;
#pragma GCC unroll 8
            for (int k = 0; k < numCombs; ++k)
            {
                const float out = b[k][j];
                // store is a one-pole low-pass of each comb's output; damp1 weights the previous
                // value and damp2 the new one, and the filtered value is fed back.
                store[k] = out * damp2 + store[k] * damp1;
                b[k][j] = in + store[k] * feedback;
                sum += out;
            }
            acc[done + j] = sum;
        }

        for (int k = 0; k < numCombs; ++k)
        {
            // The indices move together, and any comb that reached its end wraps to 0 before the
            // next stretch.
            c[k].store = store[k];
            c[k].index += stretch;
            if (c[k].index == c[k].length)
                c[k].index = 0;
        }
        done += stretch;
    }
}

void ExtReverb::runAllPass (AllPass& a, float* samples, int count) noexcept
{
    for (int done = 0; done < count;)
    {
        const int stretch = std::min (count - done, a.length - a.index);
        float* b = a.buffer + a.index;
        float* s = samples + done;
        for (int j = 0; j < stretch; ++j)
        {
            const float bufferOut = b[j];
            const float in = s[j];
            // Output is the delayed sample minus the input; the buffer takes the input plus half
            // the delayed sample.
            s[j] = bufferOut - in;
            b[j] = in + bufferOut * allPassFeedback;
        }
        a.index += stretch;
        if (a.index == a.length)
            a.index = 0;
        done += stretch;
    }
}

void ExtReverb::processStereo (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                               int count) noexcept
{
    // Denormals in the decaying tail read and write as zero.
    const juce::ScopedNoDenormals noDenormals;

    const float feedback = room.load();
    const float damp1 = damping.load();
    const float damp2 = 1.0f - damp1;
    const float w1 = wet1.load();
    const float w2 = wet2.load();
    const float d = dry.load();
    // The memory is about to change, so the next holdsSound must scan it again.
    heldPeakKnown = false;

    // Work is done in pieces of maxPiece samples so these stack arrays stay fixed in size.
    float input[maxPiece], accLeft[maxPiece], accRight[maxPiece];
    for (int done = 0; done < count;)
    {
        const int piece = std::min (count - done, maxPiece);
        for (int j = 0; j < piece; ++j)
            input[j] = (inLeft[done + j] + inRight[done + j]) * inputGain;

        runCombs (combs[0], input, accLeft, piece, feedback, damp1, damp2);
        runCombs (combs[1], input, accRight, piece, feedback, damp1, damp2);
        for (int k = 0; k < numAllPasses; ++k)
        {
            runAllPass (allPasses[0][k], accLeft, piece);
            runAllPass (allPasses[1][k], accRight, piece);
        }

        for (int j = 0; j < piece; ++j)
        {
            // Both inputs at j are read before the outputs at j are written, and the summed input
            // was copied out earlier, so outputs may share the input arrays.
            const float l = inLeft[done + j];
            const float r = inRight[done + j];
            outLeft[done + j] = accLeft[j] * w1 + accRight[j] * w2 + l * d;
            outRight[done + j] = accRight[j] * w1 + accLeft[j] * w2 + r * d;
        }
        done += piece;
    }
}
