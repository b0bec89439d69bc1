// Lists and merges over counts far past any real library, inside the size
// caps: each should grow in proportion to N (Google Benchmark fits the
// complexity over the range and prints it as "BigO").

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "engine/LibraryCollection.h"
#include "engine/PresetGroup.h"
#include "engine/PresetLibrary.h"
#include "midi/FingeringMapList.h"
#include "midi/FingeringMapping.h"
#include "params/ApplicationModel.h"
#include "params/SoundParameterSet.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"

namespace
{
std::unique_ptr<PresetGroup> folderOfNames (int count)
{
    auto folder = std::make_unique<PresetGroup> ("F", false, 0);
    for (int i = 0; i < count; ++i)
    {
        auto preset = std::make_unique<juce::XmlElement> ("PRESET");
        preset->setAttribute ("NAME", "p" + juce::String (i));
        folder->addPreset (std::move (preset));
    }
    return folder;
}

/** A scratch folder holding one file, deleted afterwards. */
struct ScratchFile
{
    ScratchFile (const juce::String& name, const juce::MemoryOutputStream& text)
    {
        folder.createDirectory();
        folder.getChildFile (name).replaceWithData (text.getData(), text.getDataSize());
    }
    ~ScratchFile() { folder.deleteRecursively(); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("cornavox-bench-counts", "", false);
};
} // namespace

// N presets merged into a folder holding the same names: half put aside.
static void mergePresetFolder (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto into = folderOfNames (n / 2), from = folderOfNames (n / 2);
        PresetGroup store ("S", false, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize (into->mergeFrom (*from, store));
    }
    state.SetComplexityN (n);
}
BENCHMARK (mergePresetFolder)->RangeMultiplier (10)->Range (1000, 100000)->Complexity()->Unit (benchmark::kMillisecond);

// A list parameter refilled with N items, as the preset lists are.
static void refillList (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    VornStringEnumParameter list ("L", "_l", "_g");
    for (auto _ : state)
    {
        const VornEnumParameter::Refill refill (list);
        list.clearItems();
        for (int id = 1; id <= n; ++id)
            list.addItem (id, "item");
    }
    state.SetComplexityN (n);
}
BENCHMARK (refillList)->RangeMultiplier (10)->Range (1000, 100000)->Complexity()->Unit (benchmark::kMillisecond);

// A library scan meeting N folders, each twice.
static void collectLibraryFolders (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-library");
    std::vector<juce::File> folders;
    for (int i = 0; i < n; ++i)
        folders.push_back (root.getChildFile ("lib" + juce::String (i)));
    for (auto _ : state)
    {
        LibraryCollection collection (root);
        for (int pass = 0; pass < 2; ++pass)
            for (auto& folder : folders)
                benchmark::DoNotOptimize (&collection.findOrAddFolder (folder));
    }
    state.SetComplexityN (n);
}
BENCHMARK (collectLibraryFolders)
    ->RangeMultiplier (10)
    ->Range (1000, 100000)
    ->Complexity()
    ->Unit (benchmark::kMillisecond);

// A user list of N folders of one preset, every name twice: read, merged,
// sorted and published.
static void loadPresetFolders (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    juce::MemoryOutputStream text;
    text << "<VORN_PRESET_LIST>";
    for (int f = 0; f < n; ++f)
        text << "<LIST_GROUP NAME=\"F" << (f % (n / 2)) << "\"><PRESET NAME=\"p\"/></LIST_GROUP>";
    text << "</VORN_PRESET_LIST>";
    ScratchFile library ("vorn_preset.PST", text);

    bench::BenchHome home;
    auto parameters = VornParameterManager::createWith (buildSoundParameters);
    bench::IdleHost host;
    for (auto _ : state)
    {
        PresetLibrary presets (host, *parameters, library.folder);
        presets.loadPresetLists (LibraryCollection (library.folder));
        presets.rebuildPresetParameters();
        benchmark::DoNotOptimize (presets.getNumFolders());
    }
    state.SetComplexityN (n);
}
BENCHMARK (loadPresetFolders)->RangeMultiplier (10)->Range (1000, 100000)->Complexity()->Unit (benchmark::kMillisecond);

// A sensor chanter map of N entries read, sorted and listed.
static void loadFingeringMap (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    juce::MemoryOutputStream text;
    text << "<MAPPING_CHANTER>";
    for (int i = 0; i < n; ++i)
        text << "<M fingering=\"" << FingeringMapping::fingeringToText (i % 256, 255, 'O') << "\" note=\"" << (i % 25)
             << "\"/>";
    text << "</MAPPING_CHANTER>";
    ScratchFile library ("huge.KRM", text);

    bench::BenchHome home;
    ApplicationModel model;
    VornParameterManager parameters (false);
    FingeringMapList map (parameters, library.folder, [] (bool, int, int) {});
    for (auto _ : state)
        benchmark::DoNotOptimize (map.loadMappingFile ("huge.KRM").wasOk());
    state.SetComplexityN (n);
}
BENCHMARK (loadFingeringMap)->RangeMultiplier (10)->Range (1000, 100000)->Complexity()->Unit (benchmark::kMillisecond);
