/*
 * Builds a scratch user preset list of ten folders of generated presets and times three
 * PresetLibrary operations over it: loading and publishing the lists, writing the whole list back,
 * and looking up a name no preset has. Each benchmark first creates a UserLibrary, then a sound
 * parameter set, an IdleHost and a PresetLibrary rooted at the scratch folder. Saving and lookup
 * need loadPresetLists to have run, so they load once before the timed loop. The scratch folder
 * exists only as long as its UserLibrary.
 */
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "engine/LibraryCollection.h"
#include "engine/PresetLibrary.h"
#include "params/SoundParameterSet.h"
#include "params/VornParameterManager.h"
#include "platform/XmlFiles.h"

namespace
{
/** A library folder whose user list holds folders x presets presets of realistic
    size (two voices of 12 notes, nine effect elements). */
struct UserLibrary
{
    explicit UserLibrary (int folders, int presets)
    {
        root.createDirectory();
        juce::XmlElement list ("VORN_PRESET_LIST");
        for (int f = 0; f < folders; ++f)
        {
            auto* group = list.createNewChildElement ("LIST_GROUP");
            // Names count down, so with ten folders the first folder written is "Folder 10" and
            // the last is "Folder 1".
            group->setAttribute ("NAME", "Folder " + juce::String (folders - f));
            for (int p = 0; p < presets; ++p)
            {
                auto* preset = group->createNewChildElement ("PRESET");
                preset->setAttribute ("VERSION", 3);
                // 7919 shares no factor with 20 or 200, so this is a permutation: each name
                // appears exactly once per folder, out of order. With 20 presets, p = 1 gives
                // "Preset 19" and p = 2 gives "Preset 18".
                preset->setAttribute ("NAME", "Preset " + juce::String ((p * 7919) % presets));
                for (int v = 0; v < 2; ++v)
                {
                    auto* voice = preset->createNewChildElement ("VOICE");
                    voice->setAttribute ("ISCHANTER", v == 0);
                    for (int n = 0; n < 12; ++n)
                    {
                        auto* note = voice->createNewChildElement ("NOTE");
                        note->setAttribute ("NAME", "N" + juce::String (n));
                        note->setAttribute ("INSTRUMENT", "Highland Chanter");
                        note->setAttribute ("PITCH", 1.0594630943592953);
                        note->setAttribute ("GAIN", 0.8);
                    }
                }
                for (int e = 0; e < 9; ++e)
                    preset->createNewChildElement ("EFFECT" + juce::String (e))->setAttribute ("LEVEL", 0.5);
            }
        }
        XmlFiles::write (root.getChildFile ("vorn_preset.PST"), list);
    }

    ~UserLibrary() { root.deleteRecursively(); }

    // A fresh name in the temp folder, so a folder left over from an earlier run is neither read
    // nor deleted here.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("cornavox-bench-presets", "", false);
};
} // namespace

// Start-up: every list read, merged, sorted, and the four list parameters filled.
static void loadAndPublishPresets (benchmark::State& state)
{
    UserLibrary library (10, static_cast<int> (state.range (0)));
    auto parameters = VornParameterManager::createWith (buildSoundParameters);
    bench::IdleHost host;
    for (auto _ : state)
    {
        // Constructed inside the loop, so every iteration starts from an empty library and the
        // construction is timed too.
        PresetLibrary presets (host, *parameters, library.root);
        presets.loadPresetLists (LibraryCollection (library.root));
        presets.rebuildPresetParameters();
        benchmark::DoNotOptimize (presets.getNumFolders());
    }
    // Items are presets: with the argument 200, each iteration handles 10 x 200 = 2000.
    state.SetItemsProcessed (state.iterations() * 10 * state.range (0));
}
BENCHMARK (loadAndPublishPresets)->Arg (20)->Arg (200)->Unit (benchmark::kMillisecond);

// Every save, delete and import ends with the user list written whole.
static void saveUserList (benchmark::State& state)
{
    UserLibrary library (10, static_cast<int> (state.range (0)));
    auto parameters = VornParameterManager::createWith (buildSoundParameters);
    bench::IdleHost host;
    PresetLibrary presets (host, *parameters, library.root);
    presets.loadPresetLists (LibraryCollection (library.root));
    // Only the write is timed; the load above runs once, outside the loop.
    for (auto _ : state)
        benchmark::DoNotOptimize (presets.savePresetLists().wasOk());
    state.SetItemsProcessed (state.iterations() * 10 * state.range (0));
}
BENCHMARK (saveUserList)->Arg (20)->Arg (200)->Unit (benchmark::kMillisecond);

// A program change names its preset: the worst case, a name no preset has,
// scans all 2000 presets.
static void findMissingPresetId (benchmark::State& state)
{
    UserLibrary library (10, 200);
    auto parameters = VornParameterManager::createWith (buildSoundParameters);
    bench::IdleHost host;
    PresetLibrary presets (host, *parameters, library.root);
    presets.loadPresetLists (LibraryCollection (library.root));
    const juce::String missing ("No such preset");
    for (auto _ : state)
        benchmark::DoNotOptimize (presets.findPresetId (missing));
}
BENCHMARK (findMissingPresetId)->Unit (benchmark::kMicrosecond);
