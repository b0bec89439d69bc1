// The voices of one audio block: the chanter's melody and second voice and the
// three drones, at 48 kHz, with a new melody note every 0.1 s, in nanoseconds
// per output sample, for 64- and 256-sample blocks.

#include "engine/AudioThreadGate.h"
#include "engine/Instrument.h"
#include "engine/LibraryEntry.h"
#include "engine/LibraryWriter.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "params/GlobalParameterSet.h"
#include "params/MidiControlRegistry.h"
#include "params/Translation.h"
#include "params/VornParameterManager.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double deviceRate = 48000.0;
constexpr double recordedRate = 44100.0;

/** A looped tone with six harmonics, as the recordings of a reed give. */
juce::AudioBuffer<float> tone (double hz, int length)
{
    juce::AudioBuffer<float> audio (1, length);
    for (int i = 0; i < length; ++i)
    {
        double v = 0.0, weight = 1.0;
        for (int h = 1; h <= 6; ++h, weight *= 0.6)
            v += weight * std::sin (6.283185307179586 * h * hz * i / recordedRate);
        audio.setSample (0, i, static_cast<float> (0.2 * v));
    }
    return audio;
}

/** A chanter of nine notes and drones of two, in a library held in memory. */
struct BagpipeLibrary
{
    BagpipeLibrary()
    {
        LibraryWriter writer;
        const int chanterNotes[] = { 68, 70, 72, 74, 75, 77, 79, 80, 82 };
        std::vector<InstrumentSample::Settings> chanter, drones;
        for (int note : chanterNotes)
            chanter.push_back (settings ("n" + juce::String (note), note, writer));
        for (int note : { 58, 46 })
            drones.push_back (settings ("d" + juce::String (note), note, writer));
        writer.addXml ("Chanter.CHT", *Instrument::createDocument ("Chanter", 70, chanter));
        writer.addXml ("Drones.DRO", *Instrument::createDocument ("Drones", 70, drones));
        bytes = writer.createArchive();
        entry = std::make_unique<LibraryEntry> (bytes.getData(), bytes.getSize());
    }

    static InstrumentSample::Settings settings (const juce::String& name, int note, LibraryWriter& writer)
    {
        const double hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        writer.addAudio (name + ".wav", tone (hz, 30000), recordedRate, { 16 });
        InstrumentSample::Settings s;
        s.name = name;
        s.file = name + ".wav";
        s.note = note;
        s.frequency = static_cast<float> (hz);
        s.start = 2000;
        s.end = 28000;
        s.cross = 400;
        return s;
    }

    static std::unique_ptr<juce::XmlElement> voice (bool chanter, const Instrument& instrument)
    {
        auto element = std::make_unique<juce::XmlElement> ("VOICE");
        element->setAttribute ("ISCHANTER", chanter ? "1" : "0");
        element->setAttribute ("MONO", chanter ? "1" : "0");
        element->setAttribute ("FONDAMENTALE", chanter ? 1 : 0);
        const int count = chanter ? instrument.getNumSamples() : 3;
        for (int i = 0; i < count; ++i)
        {
            auto* note = element->createNewChildElement ("NOTE");
            const auto sample = instrument.getSampleName (chanter ? i : juce::jmin (i / 2, 1));
            note->setAttribute ("NAME", sample);
            note->setAttribute ("INSTRUMENT", instrument.getName());
            note->setAttribute ("SAMPLE", sample);
            note->setAttribute ("ACTIVEATSTART", chanter ? "0" : "1");
        }
        return element;
    }

    juce::MemoryBlock bytes;
    std::unique_ptr<LibraryEntry> entry;
};

void chanterSecondVoiceAndDrones (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    Translation::acquire();
    GlobalParameterSet::registerMidiMappableParameters();
    {
        BagpipeLibrary library;
        VornParameterManager manager (false);
        VornChanterSource chanter (manager);
        VornDroneSource drones (manager);
        chanter.addInstrument ("Chanter.CHT", library.entry.get());
        drones.addInstrument ("Drones.DRO", library.entry.get());
        chanter.loadVoice (*BagpipeLibrary::voice (true, *chanter.getInstrumentAt (0)));
        drones.loadVoice (*BagpipeLibrary::voice (false, *drones.getInstrumentAt (0)));

        chanter.setTransitionTime (4.6);
        chanter.setCrossfadeShare (41.0);
        chanter.setDipLevel (0.456);
        chanter.prepareToPlay (block, deviceRate);
        drones.prepareToPlay (block, deviceRate);
        chanter.start (true);
        drones.start (true);

        juce::AudioBuffer<float> melody (2, block), second (2, block), droneOut (2, block);
        const int blocksPerNote = juce::jmax (1, static_cast<int> (0.1 * deviceRate) / block);
        int blockIndex = 0, noteIndex = 0;

        for (auto _ : state)
        {
            if (blockIndex++ % blocksPerNote == 0)
                chanter.noteOn (chanter.getPlayedNote (noteIndex++ % chanter.getNumNotes()), 0);

            AudioThreadGate::ScopedBlock scope;
            chanter.renderChannel (melody, 0, block, 0);
            chanter.renderChannel (second, 0, block, 1);
            drones.renderChannel (droneOut, 0, block, 0);
            benchmark::DoNotOptimize (melody.getReadPointer (0));
            benchmark::DoNotOptimize (second.getReadPointer (0));
            benchmark::DoNotOptimize (droneOut.getReadPointer (0));
            benchmark::ClobberMemory();
        }
    }
    MidiControlRegistry::clear();
    Translation::release();

    // Seconds per output sample, printed with its SI prefix ("30n" is 30 ns).
    state.counters["time_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * block,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (chanterSecondVoiceAndDrones)->ArgName ("block")->Arg (64)->Arg (256);
