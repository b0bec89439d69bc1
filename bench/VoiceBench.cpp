// The voices of one audio block: the chanter's melody and second voice and the
// three drones, at 48 kHz, with a new melody note every 0.1 s, in nanoseconds
// per output sample, for 64- and 256-sample blocks.

#include "BenchSupport.h"
#include "engine/AudioThreadGate.h"
#include "engine/Instrument.h"
#include "engine/LibraryEntry.h"
#include "engine/LibraryWriter.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "params/GlobalParameterSet.h"
#include "params/MidiControlRegistry.h"
#include "params/Translation.h"
#include "params/VornParameterManager.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// The device rate for both prepareToPlay calls, and the base for the 0.1 s note spacing below.
constexpr double voiceDeviceRate = 48000.0;

void chanterSecondVoiceAndDrones (benchmark::State& state)
{
    // The block size comes from the benchmark argument, 64 or 256, and sizes the buffers,
    // prepareToPlay and the per-sample counter.
    const int block = static_cast<int> (state.range (0));
    // Translation and the MIDI-mappable parameters are set up before the manager is built, and
    // torn down only after the inner scope has destroyed the manager and both sources.
    Translation::acquire();
    GlobalParameterSet::registerMidiMappableParameters();
    {
        bench::BagpipeLibrary library;
        auto entry = library.createEntry();
        VornParameterManager manager (false);
        VornChanterSource chanter (manager);
        VornDroneSource drones (manager);
        chanter.addInstrument ("Chanter.CHT", entry.get());
        drones.addInstrument ("Drones.DRO", entry.get());
        juce::String text;
        entry->readText ("Bench.PST", text, 1 << 20);
        auto presets = juce::parseXML (text);
        auto* preset = presets->getChildByName ("PRESET");
        // Each VOICE element of the preset goes to the chanter when ISCHANTER is true and to the
        // drones otherwise, both reached as VornVoiceSource.
        for (auto* voice : preset->getChildWithTagNameIterator ("VOICE"))
            (voice->getBoolAttribute ("ISCHANTER") ? static_cast<VornVoiceSource&> (chanter) : drones)
                .loadVoice (*voice);

        chanter.setTransitionTime (4.6);
        chanter.setCrossfadeShare (41.0);
        chanter.setDipLevel (0.456);
        // Both sources are prepared with this run's block size before they are started.
        chanter.prepareToPlay (block, voiceDeviceRate);
        drones.prepareToPlay (block, voiceDeviceRate);
        chanter.start (true);
        drones.start (true);

        juce::AudioBuffer<float> melody (2, block), second (2, block), droneOut (2, block);
        // 0.1 s is 4800 samples, so 64-sample blocks give 75 blocks per note and 256-sample blocks
        // give 18 (4800 / 256 = 18.75, truncated). jmax keeps this at least 1, so the modulo below
        // never divides by zero.
        const int blocksPerNote = juce::jmax (1, static_cast<int> (0.1 * voiceDeviceRate) / block);
        int blockIndex = 0, noteIndex = 0;

        for (auto _ : state)
        {
            // A note starts on the first block and then every blocksPerNote blocks. noteIndex
            // wraps over getNumNotes, so the melody repeats.
            if (blockIndex++ % blocksPerNote == 0)
                chanter.noteOn (chanter.getPlayedNote (noteIndex++ % chanter.getNumNotes()), 0);

            // The scope covers the three renders and ends with each iteration.
            AudioThreadGate::ScopedBlock scope;
            chanter.renderChannel (melody, 0, block, 0);
            // The last argument picks the chanter's voice: 0 for the melody above, 1 for the
            // second voice here.
            chanter.renderChannel (second, 0, block, 1);
            drones.renderChannel (droneOut, 0, block, 0);
            // These calls keep the rendered buffers observable, so the renders cannot be dropped
            // as unused work.
            benchmark::DoNotOptimize (melody.getReadPointer (0));
            benchmark::DoNotOptimize (second.getReadPointer (0));
            benchmark::DoNotOptimize (droneOut.getReadPointer (0));
            benchmark::ClobberMemory();
        }
    }
    MidiControlRegistry::clear();
    Translation::release();

    // Seconds per output sample, printed with its SI prefix ("30n" is 30 ns).
    state.counters["time_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * block,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (chanterSecondVoiceAndDrones)->ArgName ("block")->Arg (64)->Arg (256);
