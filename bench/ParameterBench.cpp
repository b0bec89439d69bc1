#include <benchmark/benchmark.h>

#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornParameterManager.h"

namespace
{
struct CountingOwner : VornParameterOwner
{
    int calls = 0;
    void parameterChanged (VornParameter*) override { ++calls; }
};
} // namespace

// What the engine pays every block to publish a level that did not change.
static void setUnchangedDouble (benchmark::State& state)
{
    VornDoubleParameter level ("LEVEL_LEFT", "_level_left", "_general", 0.0, 1.0, 0.001, 0.0, 1, 10.0, "dB", true);
    level.setValue (0.5, true);
    for (auto _ : state)
        level.setValue (0.5, false);
}
BENCHMARK (setUnchangedDouble);

// A changed decibel value with an owner and no listener: clamp, store, display, owner call.
static void setChangedDouble (benchmark::State& state)
{
    VornDoubleParameter level ("LEVEL_LEFT", "_level_left", "_general", 0.0, 1.0, 0.001, 0.0, 1, 10.0, "dB", true);
    CountingOwner owner;
    level.setOwner (&owner);
    double value = 0.0;
    for (auto _ : state)
    {
        value = value > 0.9 ? 0.1 : value + 0.001;
        level.setValue (value, false);
    }
    benchmark::DoNotOptimize (owner.calls);
}
BENCHMARK (setChangedDouble);

static void translateLabel (benchmark::State& state)
{
    Translation::acquire();
    for (auto _ : state)
        benchmark::DoNotOptimize (Translation::translate ("_file_already_exists"));
    Translation::release();
}
BENCHMARK (translateLabel);

// Binding a widget: a linear scan by key over a full sound set.
static void findLastKey (benchmark::State& state)
{
    auto manager = VornParameterManager::createWith (
        [] (VornParameterManager& m)
        {
            for (int i = 0; i < 223; ++i)
                m.add<VornBoolParameter> ("SOUND_PARAMETER_" + juce::String (i), "_l", "_g", false);
        });
    for (auto _ : state)
        benchmark::DoNotOptimize (manager->findParameter ("SOUND_PARAMETER_222"));
}
BENCHMARK (findLastKey);

// What the audio thread pays per chanter note to look a note up in a note list.
static void noteForId (benchmark::State& state)
{
    VornNoteEnumParameter notes ("CHANTER_NOTE", "_chanter_note", "_chanter");
    for (int id = 1; id <= 12; ++id)
        notes.addItem (id, 60 + id, 0);
    int id = 0;
    for (auto _ : state)
    {
        id = id % 12 + 1;
        benchmark::DoNotOptimize (notes.getNoteForId (id));
    }
}
BENCHMARK (noteForId);
