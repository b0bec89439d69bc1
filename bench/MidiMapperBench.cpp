#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "midi/MidiMapper.h"
#include "params/ApplicationModel.h"
#include "params/VornParameterManager.h"
#include "tests/support/QuietMidiMapperHost.h"

#include <cstdlib>

namespace
{
using Host = QuietMidiMapperHost;

void routeMessages (benchmark::State& state, const std::vector<juce::MidiMessage>& messages)
{
    bench::BenchHome home;
    ApplicationModel model ({ { [] { MidiMapper::acquireGlobals(); }, [] { MidiMapper::releaseGlobals(); } } });
    {
        VornParameterManager engine (false);
        Host host;
        MidiMapper mapper (host, engine);
        mapper.selectChanterType (7, true); // Redpipe - GHB Standard: chanter on 1, controls on 2

        for (auto _ : state)
        {
            for (auto& message : messages)
            {
                auto copy = message;
                benchmark::DoNotOptimize (mapper.handleIncomingMessage (copy));
            }
        }

        state.SetItemsProcessed (state.iterations() * (juce::int64)messages.size());
    }
}
} // namespace

// The audio thread's cost per chanter message: note-ons and note-offs through
// the control path (64 assignment records tried) to the chanter path and its
// note map, and pitch bends.
static void routeChanterMessages (benchmark::State& state)
{
    routeMessages (state,
                   { juce::MidiMessage::noteOn (1, 61, (juce::uint8)100), juce::MidiMessage::noteOff (1, 61),
                     juce::MidiMessage::noteOn (1, 66, (juce::uint8)100), juce::MidiMessage::noteOff (1, 66),
                     juce::MidiMessage::pitchWheel (1, 9000), juce::MidiMessage::pitchWheel (1, 8192) });
}
BENCHMARK (routeChanterMessages);

// Controls: an unassigned controller falls through every path; the drone note is used by the control path.
static void routeControlMessages (benchmark::State& state)
{
    routeMessages (state,
                   { juce::MidiMessage::controllerEvent (2, 20, 64),
                     juce::MidiMessage::noteOn (2, 46, (juce::uint8)100), juce::MidiMessage::noteOff (2, 46) });
}
BENCHMARK (routeControlMessages);
