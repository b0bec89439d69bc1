// The hardware screen's poll of the MIDI inputs, as it runs every 3000 ms on
// the message thread: the system's input list read and compared with the
// names shown (nothing changed, the usual case).

#include "InterfaceModel.h"
#include "ui/VornMIDIControlTab.h"

#include <benchmark/benchmark.h>

namespace
{
void checkDeviceChanges (benchmark::State& state)
{
    bench::InterfaceModel model;
    VornMIDIControlTab tab;
    tab.setBounds (0, 0, 416, 154);
    for (auto _ : state)
        benchmark::DoNotOptimize (tab.checkDeviceChanges());
    state.SetLabel (std::to_string (tab.getNumRows()) + " inputs on this system");
}
} // namespace

BENCHMARK (checkDeviceChanges)->Unit (benchmark::kMicrosecond);
