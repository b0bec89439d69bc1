// One sample note through its resampler, in nanoseconds per output sample, at the
// ratios a chanter plays at, with the mono-render switch off (arg 0) and on (arg 1).

#include "engine/Instrument.h"
#include "engine/LibraryEntry.h"
#include "engine/LibraryWriter.h"
#include "engine/MonoRender.h"
#include "engine/SampleNote.h"
#include "engine/VornResampler.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int noteBlockSize = 512;

struct LoopedNote
{
    // Builds a 6000-sample sine with a 100-sample period, which at 44.1 kHz is 441 Hz, the
    // sample's stated frequency. It packs the tone with an instrument document into an in-memory
    // archive, opens it and starts one panned note on it.
    LoopedNote()
    {
        juce::AudioBuffer<float> tone (1, 6000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, static_cast<float> (0.3 * std::sin (6.283185307179586 * i / 100.0)));
        InstrumentSample::Settings s;
        s.name = "T";
        s.file = "t.wav";
        s.frequency = 441.0f;
        s.start = 1000;
        s.end = 5000;
        s.cross = 200;

        LibraryWriter writer;
        writer.addAudio ("t.wav", tone, 44100.0, { 24 });
        writer.addXml ("T.CHT", *Instrument::createDocument ("T", 70, { s }));
        bytes = writer.createArchive();
        library = std::make_unique<LibraryEntry> (bytes.getData(), bytes.getSize());
        instrument = std::make_unique<Instrument> ("T.CHT", library.get());
        note.setSample (instrument->getSample (0), 0, 0, "T");
        note.setPan (-0.4f);
        resampler.prepareToPlay (noteBlockSize, 48000.0);
        note.startChain (false);
    }

    // The archive bytes are declared first, so they exist before library is built from them and
    // are destroyed after it.
    juce::MemoryBlock bytes;
    std::unique_ptr<LibraryEntry> library;
    std::unique_ptr<Instrument> instrument;
    SampleNote note { nullptr, 0 };
    // Declared after note, so it is constructed after the note it takes by reference.
    VornResampler resampler { note };
};

void sampleNoteThroughResampler (benchmark::State& state)
{
    LoopedNote looped;
    // The ratio argument is in percent: 150 gives a ratio of 1.5.
    looped.resampler.setRatio (static_cast<double> (state.range (0)) / 100.0);
    MonoRender::set (state.range (1) != 0);
    juce::AudioBuffer<float> out (2, noteBlockSize);
    juce::AudioSourceChannelInfo region (out);

    for (auto _ : state)
    {
        looped.resampler.getNextAudioBlock (region);
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    // MonoRender is switched back off, so the runs that follow start with it off.
    MonoRender::set (false);

    // Seconds per output sample, printed with its SI prefix ("3.5n" is 3.5 ns).
    state.counters["time_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * noteBlockSize,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (sampleNoteThroughResampler)
    ->ArgNames ({ "ratio_pct", "mono" })
    ->ArgsProduct ({ { 50, 100, 150, 200 }, { 0, 1 } });
