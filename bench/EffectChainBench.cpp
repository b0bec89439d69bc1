/*
 * Times the effect chain with every effect switched on, first each effect alone and then the whole
 * chain driven block by block. EveryEffectOn sets up the parameters and prepares the chain, and
 * Signals supplies a fixed chanter sine and drone noise. Each iteration copies fresh input into
 * the work buffers, and results are reported as time per frame.
 */
#include <benchmark/benchmark.h>

#include "effects/EffectChain.h"
#include "params/SoundParameterSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

/** The engine's manager and the nine effects, every one of them switched on
    with a named preset or lifted gains, prepared for 48 kHz. */
struct EveryEffectOn
{
    // Members initialise in declaration order: manager, then factors, then chain, which is built
    // from both.
    explicit EveryEffectOn (int blockSize)
        : manager (VornParameterManager::createWith (buildSoundParameters))
        , chain (*manager, factors)
    {
        // All nine effect switches are set on here, before chain.prepare at the end of the
        // constructor.
        for (auto* key : { "REV_CHT_ON", "REV_DRO_ON", "EQ_CHT_ON", "EQ_DRO_ON", "SPREAD_ON", "DELAY_ON", "FLANGER_ON",
                           "VIBRATO_ON", "HUMANIZE_ON" })
            manager->requireParameter<VornBoolParameter> (key).setValue (true, false);
        // Each pair names a list parameter and the id selected in it.
        const std::pair<const char*, int> presets[]
            = { { "REV_CHT_LIST", 3 }, { "REV_DRO_LIST", 1 }, { "DELAY_LIST", 1 },
                { "FLANGER_LIST", 2 }, { "VIBRATO_LIST", 1 }, { "HUMANIZE_LIST", 2 } };
        for (const auto& [key, id] : presets)
            manager->requireParameter<VornStringEnumParameter> (key).selectId (id, false);
        for (auto* key : { "EQ_CHT_TREB", "EQ_DRO_BASS" })
            manager->requireParameter<VornDoubleParameter> (key).setValue (1.5, false);
        chain.prepare (sampleRate, blockSize);
    }

    std::unique_ptr<VornParameterManager> manager;
    VornHumanize::Factors factors;
    EffectChain chain;
};

/** A block of a chanter-like tone and one of drone-like noise. */
struct Signals
{
    explicit Signals (int n)
        : chanterLeft ((size_t)n)
        , chanterRight ((size_t)n)
        , dronesLeft ((size_t)n)
        , dronesRight ((size_t)n)
    {
        // Seed 1 gives the same drone noise on every run, so results compare across runs.
        std::mt19937 random (1);
        std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
        for (size_t i = 0; i < (size_t)n; ++i)
        {
            // Both chanter channels carry the same 466 Hz sine at half amplitude.
            chanterLeft[i] = chanterRight[i] = 0.5f * (float)std::sin (2.0 * M_PI * 466.0 * (double)i / sampleRate);
            dronesLeft[i] = noise (random);
            dronesRight[i] = noise (random);
        }
    }

    std::vector<float> chanterLeft, chanterRight, dronesLeft, dronesRight;
};

void reportPerFrame (benchmark::State& state, int frames)
{
    // kIsIterationInvariantRate multiplies frames by the iteration count and divides by the
    // elapsed time; kInvert turns that rate into time per frame.
    state.counters["ns_per_frame"] = benchmark::Counter (
        (double)frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Labels for the effect positions passed to EffectChain::effect, indexed by the same range
// argument.
const char* const effectNames[EffectChain::numEffects] = {
    "chanter reverb", "drone reverb", "chanter equaliser", "drone equaliser", "spreader",
    "delay",          "flanger",      "vibrato",           "humanize",
};
} // namespace

/** One effect alone (argument: its position in the effect list) on a block of 256. */
static void effectAlone (benchmark::State& state)
{
    const int blockSize = 256;
    EveryEffectOn setup (blockSize);
    auto& effect = setup.chain.effect ((int)state.range (0));
    const Signals input (blockSize);
    Signals work (blockSize);
    // Denormal arithmetic is slow on x86; turning it off for the loop keeps the timings from
    // depending on how small the signal values become.
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        // Only the chanter buffers are restored and processed; the drone buffers in work stay
        // unused.
        work.chanterLeft = input.chanterLeft;
        work.chanterRight = input.chanterRight;
        effect.process (work.chanterLeft.data(), work.chanterRight.data(), blockSize);
        benchmark::ClobberMemory();
    }
    state.SetLabel (effectNames[state.range (0)]);
    reportPerFrame (state, blockSize);
}
BENCHMARK (effectAlone)->DenseRange (0, EffectChain::numEffects - 1);

/** The whole chain as the engine drives it in one block: the chanter through
    humanize and vibrato, then delay, reverb and equaliser; the drones through
    reverb and equaliser; the mix through flanger and spreader. */
static void wholeChain (benchmark::State& state)
{
    const int blockSize = (int)state.range (0);
    EveryEffectOn setup (blockSize);
    auto& chain = setup.chain;
    const Signals input (blockSize);
    Signals work (blockSize);
    std::vector<float> mixLeft ((size_t)blockSize), mixRight ((size_t)blockSize);
    for (auto _ : state)
    {
        // Restores all four buffers, so every iteration starts from the same input.
        work = input;
        // Advances the chain's clock by one block's duration, for example 256 / 48000 ≈ 0.00533 s.
        chain.advanceTapClock (blockSize / sampleRate);
        chain.processChanterVoice (work.chanterLeft.data(), work.chanterRight.data(), blockSize);
        chain.processChanterEffects (work.chanterLeft.data(), work.chanterRight.data(), blockSize);
        chain.processDrones (work.dronesLeft.data(), work.dronesRight.data(), blockSize);
        // The volume from the humanize factors is read once per block and scales only the chanter
        // before the drones are added.
        const float volume = (float)setup.factors.volume.load();
        for (size_t i = 0; i < (size_t)blockSize; ++i)
        {
            mixLeft[i] = work.chanterLeft[i] * volume + work.dronesLeft[i];
            mixRight[i] = work.chanterRight[i] * volume + work.dronesRight[i];
        }
        // The summed mix goes through processMix last, after both voices.
        chain.processMix (mixLeft.data(), mixRight.data(), blockSize);
        benchmark::ClobberMemory();
    }
    reportPerFrame (state, blockSize);
}
BENCHMARK (wholeChain)->Arg (64)->Arg (256)->Arg (1024);
