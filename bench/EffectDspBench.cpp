/*
 * Times each effect's signal core on its own, without the parameter manager, on a stereo block of
 * seeded noise. run owns the buffers, restores the same input before every call and reports time
 * per frame. Each benchmark only builds and configures its effect and hands run a lambda that
 * processes the block in place.
 */
#include <benchmark/benchmark.h>

#include "effects/EchoLine.h"
#include "effects/ExtReverb.h"
#include "effects/FlangerLine.h"
#include "effects/ShelfEqualiser.h"
#include "effects/StereoSpreader.h"
#include "effects/VibratoLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

/** A block of noise and the timing in ns per output frame. */
struct Block
{
    explicit Block (int n)
        : left ((size_t)n)
        , right ((size_t)n)
    {
        std::mt19937 random (1);
        std::uniform_real_distribution<float> value (-0.5f, 0.5f);
        for (size_t i = 0; i < left.size (); ++i)
        {
            left[i] = value (random);
            right[i] = value (random);
        }
    }

    static void report (benchmark::State& state, int frames)
    {
        state.counters["ns_per_frame"] = benchmark::Counter (
            (double)frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    std::vector<float> left, right;
};

// Process is any callable that takes the left and right pointers and a frame count; it must work
// in place, since only the block's own buffers are passed to it.
template <typename Process> void run (benchmark::State& state, Process&& process)
{
    const int n = (int)state.range (0);
    Block block (n);
    // A copy of the first noise block, kept untouched as the input restored on each iteration.
    Block input = block;
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        block.left = input.left; // keep the level steady whatever the effect does
        block.right = input.right;
        process (block.left.data (), block.right.data (), n);
        // Keeps the compiler from treating the processed buffers as dead and dropping the work.
        benchmark::ClobberMemory ();
    }
    Block::report (state, n);
}
} // namespace

static void reverbCore (benchmark::State& state)
{
    ExtReverb reverb;
    reverb.setRoom (0.896f);
    reverb.setWet (0.85f);
    reverb.setDry (0.15f);
    reverb.setWidth (1.9f);
    // The input and output pointers are the same buffers, so the reverb runs in place.
    run (state, [&] (float* l, float* r, int n) { reverb.processStereo (l, r, l, r, n); });
}

static void echoLine (benchmark::State& state)
{
    EchoLine echo;
    echo.prepare (rate);
    echo.setDelaySeconds (0.395);
    // The settings are applied before timing, and the call's extra arguments are literals that
    // stay the same across iterations.
    run (state, [&] (float* l, float* r, int n) { echo.process (l, r, n, 0.462f, true); });
}

static void shelfEqualiser (benchmark::State& state)
{
    const double corners[] = { 500.0, 2067.0, 4944.0 };
    const double widths[] = { 1000.0, 5000.0, 10000.0 };
    ShelfEqualiser eq (corners, widths, rate);
    eq.setGain (0, 1.2);
    eq.setGain (2, 1.6);
    run (state, [&] (float* l, float* r, int n) { eq.process (l, r, n); });
}

static void stereoSpreader (benchmark::State& state)
{
    StereoSpreader spreader (rate);
    spreader.setGain (1.3);
    run (state, [&] (float* l, float* r, int n) { spreader.process (l, r, n); });
}

static void flangerLine (benchmark::State& state)
{
    FlangerLine flanger;
    flanger.prepare (rate);
    run (state, [&] (float* l, float* r, int n) { flanger.process (l, r, n, 0.00042f, 0.44f, 0.5f, 0.12f); });
}

static void vibratoLine (benchmark::State& state)
{
    VibratoLine vibrato;
    vibrato.prepare (rate);
    run (state,
         [&] (float* l, float* r, int n)
         { vibrato.process (l, r, n, 0.00196f, 0.75f, 0.554f, VibratoLine::Shape::raisedCosine); });
}

// Each benchmark runs on one block of 256 frames, the size that run reads from state.range(0).
BENCHMARK (reverbCore)->Arg (256);
BENCHMARK (echoLine)->Arg (256);
BENCHMARK (shelfEqualiser)->Arg (256);
BENCHMARK (stereoSpreader)->Arg (256);
BENCHMARK (flangerLine)->Arg (256);
BENCHMARK (vibratoLine)->Arg (256);
