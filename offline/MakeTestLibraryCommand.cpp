// make-test-library DIR: writes a small library whose every pitch and loop is
// known exactly, with the sample variants that exercise every reader path. Tests
// generate it into a scratch folder; it is deterministic and takes milliseconds.
// A library folder that a window (or another command) holds is refused.

#include "engine/Instrument.h"
#include "engine/LibraryWriter.h"
#include "offline/OfflineCommand.h"
#include "offline/PresetWriter.h"

#include <cmath>
#include <iostream>

namespace
{
/** One sample of the test library. Its tone repeats every `period` samples exactly,
    with a single clear maximum at each multiple of the period. */
struct TestSample
{
    const char* name;
    const char* file;
    int note;
    int period;
    double rate = 44100.0;
    int bits = 16;
    int channels = 1;
    enum Variant
    {
        plain,
        endZero, // END 0: the loop runs to the end of the file
        crossfade, // CROSS of two periods
        markedAttack // a loud, pure attack before START
    } variant
        = plain;
};

constexpr int attackLength = 400;
constexpr int tailLength = 200;

int roundUp (int value, int multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

float periodic (int i, int period)
{
    double v = 0.0, weight = 1.0;
    for (int h = 1; h <= 6; ++h, weight *= 0.6)
        v += weight * std::cos (6.283185307179586 * h * i / period);
    return static_cast<float> (v / 2.2 * 0.5); // the peak is 0.5
}

InstrumentSample::Settings settingsFor (const TestSample& t)
{
    InstrumentSample::Settings s;
    s.name = t.name;
    s.file = t.file;
    s.note = t.note;
    s.frequency = static_cast<float> (t.rate / t.period);
    s.start = roundUp (1000, t.period);
    s.end = s.start + roundUp (4410, t.period);
    s.cross = t.variant == TestSample::crossfade ? 2 * t.period : 0;
    s.firstMarker = s.start;
    s.secondMarker = s.start + t.period;
    s.searchMax = true;
    return s;
}

juce::AudioBuffer<float> audioFor (const TestSample& t, const InstrumentSample::Settings& s)
{
    int length = s.end + (t.variant == TestSample::endZero ? 2 : tailLength);
    juce::AudioBuffer<float> audio (t.channels, length);
    for (int i = 0; i < length; ++i)
    {
        float v = periodic (i, t.period) * juce::jmin (1.0f, static_cast<float> (i) / attackLength);
        if (t.variant == TestSample::markedAttack && i < s.start)
            v = 0.9f * static_cast<float> (std::sin (6.283185307179586 * i / t.period));
        audio.setSample (0, i, v);
        if (t.channels > 1)
            audio.setSample (1, i, -0.5f * v);
    }
    return audio;
}

/** A preset list with one preset: the chanter's samples as notes, and three drones. */
std::unique_ptr<juce::XmlElement> presetList (const juce::String& listName, const juce::String& presetName,
                                              const juce::String& chanter, const juce::StringArray& chanterSamples,
                                              const juce::String& drones, const juce::StringArray& droneSamples)
{
    auto list = PresetWriter::createList (listName);
    auto& preset = PresetWriter::addPreset (*list, presetName);

    std::vector<PresetWriter::Note> chanterNotes;
    for (auto& s : chanterSamples)
        chanterNotes.push_back ({ chanter, s });
    PresetWriter::addVoice (preset, true, chanterSamples.size() > 1 ? 1 : 0, chanterNotes);

    std::vector<PresetWriter::Note> droneNotes;
    const double pans[] = { -0.5, 0.5, 0.0 };
    for (int i = 0; i < 3; ++i)
        droneNotes.push_back (
            { drones, droneSamples[juce::jmin (i, droneSamples.size() - 1)], 1.0, 1.0, pans[i], true });
    PresetWriter::addVoice (preset, false, 0, droneNotes);
    return list;
}

/** Adds an instrument and its samples under folder ("" or "sub/") of library. */
juce::StringArray addInstrument (LibraryWriter& library, const juce::String& descriptionName,
                                 const juce::String& instrumentName, const std::vector<TestSample>& tests)
{
    std::vector<InstrumentSample::Settings> settings;
    juce::StringArray names;
    auto folder = descriptionName.substring (0, descriptionName.lastIndexOfChar ('/') + 1);
    for (auto& t : tests)
    {
        auto s = settingsFor (t);
        library.addAudio (folder + t.file, audioFor (t, s), t.rate, { t.bits });
        if (t.variant == TestSample::endZero)
            s.end = 0;
        s.file = folder + t.file;
        settings.push_back (s);
        names.add (t.name);
    }
    library.addXml (descriptionName, *Instrument::createDocument (instrumentName, 70, settings));
    return names;
}

int makeTestLibrary (const offline::Arguments& args)
{
    const auto root = args.operandFile (0);
    // DIR may be a library a window holds, whose pipes and archive it reads.
    const auto lock = offline::holdLibrary ("make-test-library", root);
    if (lock == nullptr)
        return 1;

    const std::vector<TestSample> chanter = {
        { "LowG", "lowg.wav", 68, 106 },
        { "LowA", "lowa.wav", 70, 95, 44100.0, 24 },
        { "B", "b.wav", 72, 84, 44100.0, 32 },
        { "C", "c_stereo.wav", 74, 75, 44100.0, 16, 2 },
        { "D", "d.aiff", 75, 71 },
        { "E", "e.wav", 77, 63, 44100.0, 16, 1, TestSample::endZero },
        { "F", "f.wav", 79, 56, 44100.0, 16, 1, TestSample::crossfade },
        { "HighG", "highg.wav", 80, 53, 44100.0, 16, 1, TestSample::markedAttack },
        { "HighA", "higha.wav", 82, 51, 48000.0 },
    };
    const std::vector<TestSample> drones = { { "Tenor", "tenor.wav", 58, 190 }, { "Bass", "bass.wav", 46, 380 } };

    LibraryWriter pipes;
    auto chanterNames = addInstrument (pipes, "TestChanter.CHT", "Test Chanter", chanter);
    auto droneNames = addInstrument (pipes, "TestDrones.DRO", "Test Drones", drones);
    pipes.addXml (
        "TestPresets.PST",
        *presetList ("Test", "Test Pipes", "Test Chanter", chanterNames, "Test Drones", { "Tenor", "Tenor", "Bass" }),
        0);

    // A chanter whose extension is written in lower case, in a folder of its own.
    LibraryWriter extra;
    addInstrument (extra, "small.cht", "Small Chanter", { { "A", "a.wav", 70, 95 } });

    // A factory archive: a preset list, instruments at the top and in a folder,
    // an effect voice, and an entry hidden by its leading "_".
    LibraryWriter archive;
    auto archiveChanter = addInstrument (archive, "Archive Chanter.CHT", "Archive Chanter",
                                         { { "A", "arch_a.wav", 70, 95 }, { "E", "arch_e.wav", 77, 63 } });
    auto archiveDrones
        = addInstrument (archive, "drones/Archive Drones.DRO", "Archive Drones", { { "Tenor", "tenor.wav", 58, 190 } });
    addInstrument (archive, "Archive Effect.FX", "Archive Effect", { { "puff", "puff.wav", 1, 100 } });
    addInstrument (archive, "_Hidden.CHT", "Hidden Chanter", { { "A", "hidden.wav", 70, 95 } });
    archive.addXml (
        "Factory.PST",
        *presetList ("Factory", "Archive Pipes", "Archive Chanter", archiveChanter, "Archive Drones", archiveDrones),
        0);

    auto result = pipes.writeToFolder (root.getChildFile ("TestPipes"));
    if (result.wasOk())
        result = extra.writeToFolder (root.getChildFile ("Extra"));
    if (result.wasOk())
        result = archive.writeArchive (root.getChildFile ("TestArchive.VNL"));
    if (result.failed())
        return offline::fail (result.getMessage());

    std::cout << "test library written to " << offline::shown (root) << std::endl;
    return 0;
}

OfflineCommand::Registration makeTestLibraryRegistration (
    { "make-test-library", "DIR", {}, "writes the test library into DIR", makeTestLibrary });
} // namespace
