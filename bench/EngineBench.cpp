// The engine's whole audio block: chanter melody and second voice, three
// drones, at 48 kHz, a new melody note every 0.1 s, in nanoseconds per output
// frame, for 64- and 256-sample blocks; with the effects off and with every
// effect (and the valve noise) on; and with both recorders running (the WAV
// recorder's thread kept up with, outside the timing).
//
// engineBlockDeadline: a freshly prepared engine plays 10 s of the same in
// 256-sample blocks with every effect on, each block timed on its own: the
// first block and the slowest after it, in percent of the block's deadline
// (5.33 ms), by the audio thread's own CPU time (time spent descheduled on a
// busy machine is not the block's) and by the clock ("_wall"), with the 99th
// percentile of the blocks after the first. It runs seven times: the minimum
// over runs is the figure a quiet machine reproduces.

#include "BenchSupport.h"
#include "engine/EngineRecorder.h"
#include "engine/VornSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringParameter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace
{
constexpr double deviceRate = 48000.0;

/** The engine on the bench library, prepared, drones and second voice on,
    every effect too when asked. */
struct BenchEngine
{
    BenchEngine (int block, bool everyEffect)
        : libraryFolder (home.folder.getChildFile ("Library"))
    {
        written = library.writeTo (libraryFolder.getChildFile ("Bench"));
        model = std::make_unique<ApplicationModel> (VornSource::applicationCompanions (libraryFolder));
        engine = std::make_unique<VornSource> (libraryFolder);
        engine->prepareToPlay (block, deviceRate);

        set ("DRONE_ON");
        set ("CHANTER_SECOND_ACTIVE");
        if (everyEffect)
            for (auto* key : { "REV_CHT_ON", "REV_DRO_ON", "EQ_CHT_ON", "EQ_DRO_ON", "SPREAD_ON", "DELAY_ON",
                               "FLANGER_ON", "VIBRATO_ON", "HUMANIZE_ON", "VALVE_ON" })
                set (key);
    }

    ~BenchEngine()
    {
        engine->releaseResources();
        engine.reset();
        model.reset();
    }

    void set (const char* key) { parameters().requireParameter<VornBoolParameter> (key).setValue (true, false); }
    VornParameterManager& parameters() { return engine->getParameters(); }

    /** Asks for the next melody note every 0.1 s, as a player would. */
    void nextNote (int blockIndex, int block)
    {
        static const int notes[] = { 68, 70, 72, 74, 75, 77, 79, 80, 82 };
        const int blocksPerNote = juce::jmax (1, static_cast<int> (0.1 * deviceRate) / block);
        if (blockIndex % blocksPerNote == 0)
            parameters().requireParameter<VornNoteParameter> ("NEXT_NOTE").setValue (
                notes[(blockIndex / blocksPerNote) % 9], true);
    }

    bench::BenchHome home;
    juce::File libraryFolder;
    bench::BagpipeLibrary library;
    bool written = false;
    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<VornSource> engine;
};

void engineBlock (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    const bool recording = state.range (2) != 0;

    {
        BenchEngine bench (block, state.range (1) != 0);
        if (!bench.written)
        {
            state.SkipWithError ("cannot write the library");
            return;
        }
        auto& parameters = bench.parameters();
        if (recording)
        {
            parameters.requireParameter<VornStringParameter> ("RECORDER_LAST_FILE")
                .setValue (bench.home.folder.getChildFile ("take.wav").getFullPathName(), false);
            parameters.requireParameter<VornBoolParameter> ("RECORDER_AUTO_STOP").setValue (false, false);
            bench.set ("RECORDER_ISRECORDING");
            bench.set ("PLAYER_ISRECORDING");
        }

        juce::AudioBuffer<float> buffer (2, block);
        juce::AudioSourceChannelInfo region (&buffer, 0, block);
        int blockIndex = 0;

        for (auto _ : state)
        {
            bench.nextNote (blockIndex++, block);
            bench.engine->getNextAudioBlock (region);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
            if (recording && blockIndex % 64 == 0)
            {
                state.PauseTiming();
                bench.engine->getRecorder().waitUntilWritten (5000);
                state.ResumeTiming();
            }
        }
    }

    // Seconds per output frame, printed with its SI prefix ("30n" is 30 ns).
    state.counters["time_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations()) * block,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

void engineBlockDeadline (benchmark::State& state)
{
    constexpr int block = 256;
    constexpr double deadline = block / deviceRate;
    double first = 0.0, worst = 0.0, firstWall = 0.0, worstWall = 0.0, percentile = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        BenchEngine bench (block, true);
        juce::AudioBuffer<float> buffer (2, block);
        juce::AudioSourceChannelInfo region (&buffer, 0, block);
        state.ResumeTiming();

        const int blocks = static_cast<int> (10.0 * deviceRate / block);
        std::vector<double> times;
        times.reserve (static_cast<size_t> (blocks));
        for (int i = 0; i < blocks; ++i)
        {
            bench.nextNote (i, block);
            const auto start = std::chrono::steady_clock::now();
            const double startCpu = threadSeconds();
            bench.engine->getNextAudioBlock (region);
            const double seconds = threadSeconds() - startCpu;
            const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            if (i == 0)
            {
                first = seconds;
                firstWall = wall;
            }
            else
            {
                worst = std::max (worst, seconds);
                worstWall = std::max (worstWall, wall);
                times.push_back (seconds);
            }
        }
        std::sort (times.begin(), times.end());
        percentile = times[times.size() * 99 / 100];
    }

    state.counters["first_block_pct"] = 100.0 * first / deadline;
    state.counters["worst_after_first_pct"] = 100.0 * worst / deadline;
    state.counters["p99_after_first_pct"] = 100.0 * percentile / deadline;
    state.counters["first_block_wall_pct"] = 100.0 * firstWall / deadline;
    state.counters["worst_after_first_wall_pct"] = 100.0 * worstWall / deadline;
}

} // namespace

BENCHMARK (engineBlock)
    ->ArgNames ({ "block", "effects", "recording" })
    ->ArgsProduct ({ { 64, 256 }, { 0, 1 }, { 0, 1 } });

BENCHMARK (engineBlockDeadline)
    ->Iterations (1)
    ->Repetitions (7)
    ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); })
    ->ReportAggregatesOnly (true);
