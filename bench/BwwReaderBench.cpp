#include <benchmark/benchmark.h>

#include "tunes/BwwFileReader.h"

#include <string>

namespace
{
/** A tune of the given number of repeated parts, each four bars of a 2/4 march
    with the usual embellishments, both endings and a piobaireachd word. */
std::string tuneText (int parts)
{
    std::string text = "Bagpipe Reader:1.0\r\n\"Bench March\",(T,L,0,0,Times New Roman,16,700,0,0,18,0,0,0)\r\n"
                       "TuneTempo,80\r\n";
    for (int p = 0; p < parts; ++p)
        text += "& sharpf sharpc 2_4 I!'' LA_4 gg B_8 'b dbc C_16 ! tar E_4 grp D_8 LA_8 ! hdbf F_8 'f "
                "gstc C_16 pl E_4 '1 ! LA_4 gg LA_8 _' '2 ! LA_4 dbe E_4 _' ''!I\r\n";
    return text;
}

void readTune (benchmark::State& state)
{
    const auto text = tuneText (static_cast<int> (state.range (0)));
    TuneModel tune;
    for (auto _ : state)
    {
        BwwFileReader reader (tune);
        benchmark::DoNotOptimize (reader.readBytes (text.data(), text.size()));
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (text.size()));
    state.counters["notes"] = static_cast<double> (tune.getNotes().size());
}
BENCHMARK (readTune)->Arg (4)->Arg (64)->Arg (4096)->Unit (benchmark::kMicrosecond);

/** Many small repeats, the worst case for unfolding in place. */
void unfoldRepeats (benchmark::State& state)
{
    std::string text;
    for (int64_t i = 0; i < state.range (0); ++i)
        text += "! I!'' LA_8 B_8 ''!I\n";
    TuneModel tune;
    for (auto _ : state)
        benchmark::DoNotOptimize (BwwFileReader (tune).readBytes (text.data(), text.size()));
    state.counters["notes"] = static_cast<double> (tune.getNotes().size());
}
BENCHMARK (unfoldRepeats)->Arg (1000)->Arg (100000)->Unit (benchmark::kMillisecond);
} // namespace
