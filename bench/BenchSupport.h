#pragma once

// What several benchmarks share: a program-files folder of their own and a
// small bagpipe library of synthetic tones.

#include "engine/Instrument.h"
#include "engine/LibraryEntry.h"
#include "engine/LibraryWriter.h"
#include "engine/PresetHost.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace bench
{
/** A program-files folder of the benchmark's own, so no user file is touched. */
struct BenchHome
{
    BenchHome()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("cornavox-bench-home", "", false);
        folder.createDirectory();
        ::setenv ("CORNAVOX_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~BenchHome()
    {
        ::unsetenv ("CORNAVOX_HOME");
        folder.deleteRecursively();
    }
    juce::File folder;
};

/** A chanter of nine notes and drones of two, looped tones with six harmonics
    recorded at 44.1 kHz, and a preset "Bench Pipes" playing them (chanter, and
    three drones: two tenors and a bass). */
struct BagpipeLibrary
{
    static constexpr double recordedRate = 44100.0;

    BagpipeLibrary()
    {
        const int chanterNotes[] = { 68, 70, 72, 74, 75, 77, 79, 80, 82 };
        std::vector<InstrumentSample::Settings> chanter, drones;
        for (int note : chanterNotes)
            chanter.push_back (settings ("n" + juce::String (note), note));
        for (int note : { 58, 46 })
            drones.push_back (settings ("d" + juce::String (note), note));
        chanterInstrument = Instrument::createDocument ("Chanter", 70, chanter);
        dronesInstrument = Instrument::createDocument ("Drones", 70, drones);
        writer.addXml ("Chanter.CHT", *chanterInstrument);
        writer.addXml ("Drones.DRO", *dronesInstrument);

        juce::XmlElement list ("VORN_PRESET_LIST");
        list.setAttribute ("NAME", "Bench");
        auto* preset = list.createNewChildElement ("PRESET");
        preset->setAttribute ("VERSION", 3);
        preset->setAttribute ("NAME", "Bench Pipes");
        preset->addChildElement (voice (true, "Chanter", chanter).release());
        preset->addChildElement (voice (false, "Drones", drones).release());
        writer.addXml ("Bench.PST", list);
    }

    /** The library as an archive in memory. */
    std::unique_ptr<LibraryEntry> createEntry()
    {
        bytes = writer.createArchive();
        return std::make_unique<LibraryEntry> (bytes.getData(), bytes.getSize());
    }

    /** The library as a folder. */
    bool writeTo (const juce::File& folder) const { return writer.writeToFolder (folder).wasOk(); }

    /** A VOICE element: the chanter's notes, or three drones (two of the first sample, one of the second). */
    static std::unique_ptr<juce::XmlElement> voice (bool isChanter, const juce::String& instrument,
                                                    const std::vector<InstrumentSample::Settings>& samples)
    {
        auto element = std::make_unique<juce::XmlElement> ("VOICE");
        element->setAttribute ("ISCHANTER", isChanter ? "1" : "0");
        element->setAttribute ("MONO", isChanter ? "1" : "0");
        element->setAttribute ("FONDAMENTALE", isChanter ? 1 : 0);
        const int count = isChanter ? static_cast<int> (samples.size()) : 3;
        const double pans[] = { -0.4, 0.4, 0.0 };
        for (int i = 0; i < count; ++i)
        {
            auto* note = element->createNewChildElement ("NOTE");
            const auto& sample = samples[static_cast<size_t> (isChanter ? i : juce::jmin (i / 2, 1))].name;
            note->setAttribute ("NAME", sample);
            note->setAttribute ("INSTRUMENT", instrument);
            note->setAttribute ("SAMPLE", sample);
            note->setAttribute ("PAN", isChanter ? 0.0 : pans[i]);
            note->setAttribute ("ACTIVEATSTART", isChanter ? "0" : "1");
        }
        return element;
    }

    std::unique_ptr<juce::XmlElement> chanterInstrument, dronesInstrument;

private:
    InstrumentSample::Settings settings (const juce::String& name, int note)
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

    static juce::AudioBuffer<float> tone (double hz, int length)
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

    LibraryWriter writer;
    juce::MemoryBlock bytes;
};
/** A preset host for the start-up and save paths, which need no engine:
    nothing is loaded or saved through it. */
struct IdleHost final : PresetHost
{
    std::unique_ptr<juce::XmlElement> createPresetXml() override { return nullptr; }
    void loadPresetById (int) override { }
    void requestPreset (int) override { }
    int getProgramNumberForPreset (const juce::String&) override { return -1; }
    void setProgramNumberForPreset (const juce::String&, int) override { }
    void assignProgramToCurrentPreset (int) override { }
    void saveProgramChanges() override { }
};
} // namespace bench
