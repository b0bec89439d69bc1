#include <benchmark/benchmark.h>

#include "params/GlobalParameterSet.h"
#include "params/MidiControlRegistry.h"
#include "params/Translation.h"
#include "params/VornParameterManager.h"

// What the engine pays at start-up for its whole parameter set: 223 parameters
// created, each following Translation or NotationManager, and 64 MIDI records
// attached by key.
static void buildEngineManager (benchmark::State& state)
{
    Translation::acquire();
    GlobalParameterSet::registerMidiMappableParameters();
    for (auto _ : state)
    {
        VornParameterManager manager (false);
        benchmark::DoNotOptimize (manager.getNumParameters());
    }
    MidiControlRegistry::clear();
    Translation::release();
}
BENCHMARK (buildEngineManager)->Unit (benchmark::kMicrosecond);

// Binding a widget to the last parameter of the real set: a linear scan by key.
static void findLastSoundParameter (benchmark::State& state)
{
    Translation::acquire();
    GlobalParameterSet::registerMidiMappableParameters();
    {
        VornParameterManager manager (false);
        for (auto _ : state)
            benchmark::DoNotOptimize (manager.findParameter ("SENSOR_IS_KORVEL"));
    }
    MidiControlRegistry::clear();
    Translation::release();
}
BENCHMARK (findLastSoundParameter);
