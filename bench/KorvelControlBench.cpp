#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "midi/KorvelControl.h"
#include "midi/MidiMapper.h"
#include "params/ApplicationModel.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "tests/support/QuietMidiMapperHost.h"

namespace
{
using KorvelHost = QuietMidiMapperHost;

/** A map of the nine notes of a Highland chanter, as a sensor chanter user keeps it. */
void writeMap (const juce::File& library)
{
    library.createDirectory();
    juce::String text = "<MAPPING_CHANTER>";
    const char* rows[][2]
        = { { "XXXXXXXX", "-2" }, { "XXXXXXXO", "0" }, { "XXXXXXOO", "2" },  { "XXXXXOO?", "3" }, { "XXXXOOO?", "5" },
            { "XXXOOOO?", "7" },  { "XXOOOOO?", "8" }, { "XOOOOOO?", "10" }, { "OXOOOOO?", "12" } };
    for (auto& row : rows)
        text << "<MAPPING fingering=\"" << row[0] << "\" note=\"" << row[1] << "\" pitch=\"0\"/>";
    library.getChildFile ("bench.KRM").replaceWithText (text + "</MAPPING_CHANTER>");
}
} // namespace

// The audio thread's cost of one block from a sensor chanter in raw mode: a
// fingering change and a pressure report from every sensor, converted into
// notes, glissando controllers and pitch wheel through a map of nine entries.
static void convertSensorBlock (benchmark::State& state)
{
    bench::BenchHome home;
    const auto library = home.folder.getChildFile ("library");
    writeMap (library);
    ApplicationModel model ({ { [] { MidiMapper::acquireGlobals(); }, [] { MidiMapper::releaseGlobals(); } } });
    {
        VornParameterManager engine (false);
        KorvelHost host;
        MidiMapper mapper (host, engine);
        KorvelControl korvel (engine, mapper, library);
        auto& maps = engine.requireParameter<VornStringEnumParameter> ("SENSOR_MAPPING_LIST");
        maps.selectId (maps.getItemId (0), false);

        juce::MidiBuffer block;
        block.ensureSize (8192);
        int round = 0;
        for (auto _ : state)
        {
            block.clear();
            block.addEvent (juce::MidiMessage::controllerEvent (1, 95, (round++ % 2) == 0 ? 0x7F : 0x3F), 0);
            for (int sensor = 0; sensor < 9; ++sensor)
                block.addEvent (juce::MidiMessage::aftertouchChange (1, sensor, (round * 13 + sensor) & 127),
                                sensor + 1);
            korvel.processMidiBlock (block, 0.005f);
            benchmark::DoNotOptimize (block.getNumEvents());
        }
        state.SetItemsProcessed (state.iterations());
    }
}
BENCHMARK (convertSensorBlock);

// A block without MIDI and nothing queued: what every silent block pays.
static void passEmptyBlock (benchmark::State& state)
{
    bench::BenchHome home;
    ApplicationModel model ({ { [] { MidiMapper::acquireGlobals(); }, [] { MidiMapper::releaseGlobals(); } } });
    {
        VornParameterManager engine (false);
        KorvelHost host;
        MidiMapper mapper (host, engine);
        KorvelControl korvel (engine, mapper, home.folder);
        juce::MidiBuffer block;
        block.ensureSize (8192);
        for (auto _ : state)
        {
            korvel.processMidiBlock (block, 0.005f);
            benchmark::DoNotOptimize (block.getNumEvents());
        }
    }
}
BENCHMARK (passEmptyBlock);
