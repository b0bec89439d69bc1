// The combo box's refresh: a whole refill when the list version moves, a
// reselection only when the selected id alone changes.

#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "ui/VornComboBox.h"

#include "InterfaceModel.h"

#include <benchmark/benchmark.h>

namespace
{
/** A combo box bound to a list of n items with texts of realistic length. */
struct BoundList
{
    explicit BoundList (int n)
    {
        manager = VornParameterManager::createWith (
            [n] (VornParameterManager& m)
            {
                // The list gets ids 1 to n. Its version is bumped once after filling, inside the
                // creation callback.
                auto& list = m.add<VornStringEnumParameter> ("BENCH_LIST", "_midi", "_general");
                for (int i = 1; i <= n; ++i)
                    list.addItem (i, "Item number " + juce::String (i) + " of the list");
                list.bumpListVersion();
            });
        // Id 1 is selected before the box is bound, so the box starts with a selection.
        list().selectId (1, true);
        box.setBounds (0, 0, 300, 40);
        box.setParameter ("BENCH_LIST", *manager);
    }

    VornStringEnumParameter& list() const { return manager->requireParameter<VornStringEnumParameter> ("BENCH_LIST"); }

    std::unique_ptr<VornParameterManager> manager;
    // box is declared after manager, so it is destroyed before the manager that holds its
    // parameter.
    VornComboBox box { "benchCombo" };
};

void ComboBoxRefreshNewItems (benchmark::State& state)
{
    bench::InterfaceModel model;
    BoundList bound (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        // Only refresh is timed; the version bump that forces a whole refill runs with timing
        // paused.
        state.PauseTiming();
        bound.list().bumpListVersion();
        state.ResumeTiming();
        bound.box.refresh();
    }
    if (bound.box.getNumItems() != state.range (0))
        state.SkipWithError ("the box did not fill");
}
BENCHMARK (ComboBoxRefreshNewItems)->Arg (200)->Unit (benchmark::kMillisecond);

void ComboBoxRefreshSelectionOnly (benchmark::State& state)
{
    bench::InterfaceModel model;
    BoundList bound (static_cast<int> (state.range (0)));
    int id = 1;
    for (auto _ : state)
    {
        // id goes 2, 3 … 200, 1. The 200 matches the benchmark argument, so every id exists.
        id = id % 200 + 1;
        bound.list().selectId (id, true);
        bound.box.refresh();
    }
    // After the loop, the box must still hold every item and show the last selected id; otherwise
    // the run is an error.
    if (bound.box.getNumItems() != state.range (0) || bound.box.getSelectedId() != id)
        state.SkipWithError ("the box lost its items or its selection");
}
// This run measures the reselection-only path, in microseconds against the refill's milliseconds.
BENCHMARK (ComboBoxRefreshSelectionOnly)->Arg (200)->Unit (benchmark::kMicrosecond);
} // namespace
