// The engine's whole audio block: chanter melody and second voice, three
// drones, at 48 kHz, a new melody note every 0.1 s, in nanoseconds per output
// frame, for 64- and 256-sample blocks; with the effects off and with every
// effect (and the valve noise) on; and with both recorders running (the WAV
// recorder's thread kept up with, outside the timing).

#include "BenchSupport.h"
#include "engine/EngineRecorder.h"
#include "engine/VornSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringParameter.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double deviceRate = 48000.0;

void engineBlock (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    const bool everyEffect = state.range (1) != 0;
    const bool recording = state.range (2) != 0;

    bench::BenchHome home;
    const auto libraryFolder = home.folder.getChildFile ("Library");
    bench::BagpipeLibrary library;
    if (!library.writeTo (libraryFolder.getChildFile ("Bench")))
    {
        state.SkipWithError ("cannot write the library");
        return;
    }

    {
        ApplicationModel model (VornSource::applicationCompanions (libraryFolder));
        VornSource engine (libraryFolder);
        auto& parameters = engine.getParameters();
        engine.prepareToPlay (block, deviceRate);

        parameters.requireParameter<VornBoolParameter> ("DRONE_ON").setValue (true, false);
        parameters.requireParameter<VornBoolParameter> ("CHANTER_SECOND_ACTIVE").setValue (true, false);
        if (everyEffect)
            for (auto* key : { "REV_CHT_ON", "REV_DRO_ON", "EQ_CHT_ON", "EQ_DRO_ON", "SPREAD_ON", "DELAY_ON",
                               "FLANGER_ON", "VIBRATO_ON", "HUMANIZE_ON", "VALVE_ON" })
                parameters.requireParameter<VornBoolParameter> (key).setValue (true, false);

        if (recording)
        {
            parameters.requireParameter<VornStringParameter> ("RECORDER_LAST_FILE")
                .setValue (home.folder.getChildFile ("take.wav").getFullPathName(), false);
            parameters.requireParameter<VornBoolParameter> ("RECORDER_AUTO_STOP").setValue (false, false);
            parameters.requireParameter<VornBoolParameter> ("RECORDER_ISRECORDING").setValue (true, false);
            parameters.requireParameter<VornBoolParameter> ("PLAYER_ISRECORDING").setValue (true, false);
        }

        auto& nextNote = parameters.requireParameter<VornNoteParameter> ("NEXT_NOTE");
        const int notes[] = { 68, 70, 72, 74, 75, 77, 79, 80, 82 };
        const int blocksPerNote = juce::jmax (1, static_cast<int> (0.1 * deviceRate) / block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::AudioSourceChannelInfo region (&buffer, 0, block);
        int blockIndex = 0, noteIndex = 0;

        for (auto _ : state)
        {
            if (blockIndex++ % blocksPerNote == 0)
                nextNote.setValue (notes[noteIndex++ % 9], true);
            engine.getNextAudioBlock (region);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
            if (recording && blockIndex % 64 == 0)
            {
                state.PauseTiming();
                engine.getRecorder().waitUntilWritten (5000);
                state.ResumeTiming();
            }
        }
        engine.releaseResources();
    }

    // Seconds per output frame, printed with its SI prefix ("30n" is 30 ns).
    state.counters["time_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations()) * block,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (engineBlock)
    ->ArgNames ({ "block", "effects", "recording" })
    ->ArgsProduct ({ { 64, 256 }, { 0, 1 }, { 0, 1 } });
