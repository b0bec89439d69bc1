// Several notes resampled at once, in nanoseconds per note and output frame
// ("time_per_note_frame"): through the framework's ResamplingAudioSource (as
// the engine drove it before it had its own), through our resamplers one by
// one, and through the resampler bank with each kernel. Chanter samples
// recorded at 44.1 kHz played at 48 kHz, each note at its own ratio, 256-frame
// blocks, pan included.

#include "BenchSupport.h"
#include "engine/EngineLimits.h"
#include "engine/ResamplerBank.h"
#include "engine/SampleNote.h"
#include "engine/VornResampler.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 256;
constexpr double bankDeviceRate = 48000.0;

// The order matches the renderer argument 0 to 4, because resamplerBank casts the argument
// straight to this type.
enum Renderer
{
    framework,
    perNote,
    bankScalar,
    bankSse2,
    bankAvx2
};

struct Notes
{
    // Note i takes sample i modulo the instrument's sample count and a pan of 0.1 x (i mod 5) -
    // 0.2, so notes 0 to 4 pan from -0.2 to 0.2 and note 5 wraps back to -0.2.
    explicit Notes (int count)
    {
        entry = library.createEntry();
        instrument = std::make_unique<Instrument> ("Chanter.CHT", entry.get());
        // Ratios step up by 0.1 % per note: note 0 plays at recordedRate / 48000 and note 3 at
        // that value times 1.003.
        for (int i = 0; i < count; ++i)
        {
            auto note = std::make_unique<SampleNote> (nullptr, 0);
            note->setSample (instrument->getSample (i % instrument->getNumSamples()), 0, i, "Chanter");
            note->setPan (0.1f * static_cast<float> (i % 5) - 0.2f);
            note->startChain (false);
            // Distinct ratios, as different notes have.
            ratios.push_back (bench::BagpipeLibrary::recordedRate / bankDeviceRate * (1.0 + 0.001 * i));
            notes.push_back (std::move (note));
        }
    }

    bench::BagpipeLibrary library;
    // Declared before instrument, so it is destroyed after the Instrument that was given its raw
    // pointer.
    std::unique_ptr<LibraryEntry> entry;
    std::unique_ptr<Instrument> instrument;
    std::vector<std::unique_ptr<SampleNote>> notes;
    std::vector<double> ratios;
};

void frameworkBlocks (benchmark::State& state, Notes& n)
{
    const int capacity = VornResampler::historyCapacity (blockSize);
    std::vector<std::unique_ptr<juce::ResamplingAudioSource>> resamplers;
    for (auto& note : n.notes)
    {
        // false leaves each note owned by Notes; every source is prepared once, then given its
        // note's ratio before every block.
        resamplers.push_back (std::make_unique<juce::ResamplingAudioSource> (note.get(), false, 1));
        resamplers.back()->setResamplingRatio (1.0);
        resamplers.back()->prepareToPlay (capacity - 32, bankDeviceRate);
    }
    juce::AudioBuffer<float> out (2, blockSize);
    for (auto _ : state)
        for (size_t k = 0; k < resamplers.size(); ++k)
        {
            resamplers[k]->setResamplingRatio (n.ratios[k]);
            // Every note renders into the same buffer and overwrites it, then that note's pan is
            // applied to the block.
            resamplers[k]->getNextAudioBlock (juce::AudioSourceChannelInfo (out));
            n.notes[k]->applyPan (out, 0, blockSize);
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }
}

void ourBlocks (benchmark::State& state, Notes& n, Renderer renderer)
{
    std::vector<std::unique_ptr<VornResampler>> resamplers;
    for (size_t k = 0; k < n.notes.size(); ++k)
    {
        resamplers.push_back (std::make_unique<VornResampler> (*n.notes[k]));
        resamplers.back()->prepareToPlay (blockSize, bankDeviceRate);
        // The ratio is set once here; neither timed path changes it afterwards.
        resamplers.back()->setRatio (n.ratios[k]);
    }
    juce::AudioBuffer<float> out (2, blockSize);

    if (renderer == perNote)
    {
        for (auto _ : state)
            for (auto& resampler : resamplers)
            {
                resampler->getNextAudioBlock (juce::AudioSourceChannelInfo (out));
                benchmark::DoNotOptimize (out.getReadPointer (0));
            }
        return;
    }

    ResamplerBank bank;
    // Any renderer other than scalar or SSE2 reaches this point only as bankAvx2, since framework
    // goes through the other branch and perNote returns above.
    bank.setKernel (renderer == bankScalar ? ResamplerBank::Kernel::scalar
                    : renderer == bankSse2 ? ResamplerBank::Kernel::sse2
                                           : ResamplerBank::Kernel::avx2);
    bank.prepare (blockSize);
    for (auto _ : state)
    {
        // Each block follows this order: begin, add every resampler with a full block, render,
        // then read output 0.
        bank.beginBlock();
        for (auto& resampler : resamplers)
            bank.add (*resampler, blockSize);
        bank.render();
        benchmark::DoNotOptimize (bank.getOutput (0).channels[0]);
    }
}

void resamplerBank (benchmark::State& state)
{
    const auto renderer = static_cast<Renderer> (state.range (1));
    // Checked before any notes are built, so a machine without AVX2 skips this case without the
    // setup cost.
    if (renderer == bankAvx2 && !processorHasAvx2())
    {
        state.SkipWithError ("no AVX2 here");
        return;
    }

    Notes notes (static_cast<int> (state.range (0)));
    if (renderer == framework)
        frameworkBlocks (state, notes);
    else
        ourBlocks (state, notes, renderer);

    // Total note-frames, inverted into seconds per note-frame: 8 notes over 1000 iterations count
    // 1000 x 256 x 8 = 2,048,000.
    state.counters["time_per_note_frame"]
        = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize * static_cast<double> (state.range (0)),
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// renderer: 0 the framework's, 1 ours note by note, 2 bank scalar, 3 bank SSE2, 4 bank AVX2.
BENCHMARK (resamplerBank)->ArgNames ({ "notes", "renderer" })->ArgsProduct ({ { 1, 2, 5, 8 }, { 0, 1, 2, 3, 4 } });
