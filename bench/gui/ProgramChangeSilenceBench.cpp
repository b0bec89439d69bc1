// What a program change silences in the window: the application's audio path
// (the device manager's player playing the engine on JACK's dummy driver, the
// main frame over the engine, the message thread running its loop), program
// changes delivered to the engine's MIDI input from a thread of their own as
// a MIDI input's are, and every sample the device took from the player kept.
// The program changes go back and forth between the default library's preset
// and either a copy of it (the same instruments, louder) or the bench
// library's preset (other instruments), while a chanter note sounds; for each
// load, the silence between the fade-out and the fade-in is measured in what
// the device took, by its samples (a cycle of the server that the device's
// thread misses, on a busy machine without real-time scheduling, is not in
// them). Then the load itself is timed on the message thread for
// the same presets, the device playing: from its start, the sound already
// faded out, until the blocks may sound again. Figures in milliseconds: min,
// median and max over the loads to the other preset ("to") and over those
// back to the default library's ("back").
// Needs a JACK server of the bench's own: bench/program-change-silence.sh.

#include "FrameRig.h"
#include "app/VornAudioDeviceManager.h"
#include "engine/BlockProcessor.h"
#include "engine/PresetLibrary.h"
#include "midi/ProgramChangeList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "BuildPaths.h"

namespace
{
/** No MIDI port at all: the bench delivers its messages itself. */
class NoMidiPorts final : public MidiPorts
{
public:
    juce::Array<juce::MidiDeviceInfo> getInputs() const override { return {}; }
    juce::Array<juce::MidiDeviceInfo> getOutputs() const override { return {}; }
    bool isInputEnabled (const juce::String&) const override { return false; }
    void setInputEnabled (const juce::String&, bool) override { }
    void addInputCallback (const juce::String&, juce::MidiInputCallback*) override { }
    void removeInputCallback (const juce::String&, juce::MidiInputCallback*) override { }
};

/** The engine as the player plays it, every sample it gives the device kept
    (until the room made beforehand is full). */
class KeptOutput final : public juce::AudioSource
{
public:
    KeptOutput (VornSource& source, int capacityFrames)
        : engine (source)
        , kept { std::vector<float> ((size_t)capacityFrames), std::vector<float> ((size_t)capacityFrames) }
    {
    }

    void prepareToPlay (int samplesPerBlock, double sampleRate) override
    {
        engine.prepareToPlay (samplesPerBlock, sampleRate);
    }
    void releaseResources() override { engine.releaseResources(); }

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& region) override
    {
        engine.getNextAudioBlock (region);
        const int at = written.load (std::memory_order_relaxed);
        const int count = juce::jmin (region.numSamples, static_cast<int> (kept[0].size()) - at);
        for (int c = 0; c < 2 && c < region.buffer->getNumChannels(); ++c)
        {
            const auto* samples = region.buffer->getReadPointer (c, region.startSample);
            std::copy (samples, samples + count, kept[c].begin() + at);
        }
        written.store (at + count, std::memory_order_release);
    }

    int getFramesKept() const noexcept { return written.load (std::memory_order_acquire); }
    bool isSilent (int frame) const noexcept
    {
        return kept[0][(size_t)frame] == 0.0f && kept[1][(size_t)frame] == 0.0f;
    }

private:
    VornSource& engine;
    std::vector<float> kept[2];
    std::atomic<int> written { 0 };
};

/** Delivers message to the engine from a thread of its own, stamped as a MIDI input stamps it. */
void sendMidi (VornSource& engine, const juce::MidiMessage& message)
{
    std::thread input (
        [&]
        {
            auto stamped = message;
            stamped.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
            engine.handleIncomingMidiMessage (nullptr, stamped);
        });
    input.join();
}

/** Runs the message loop until done() or for at most milliseconds; done(). */
bool runLoopUntil (const std::function<bool()>& done, double milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (!done() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    return done();
}

/** min, median and max of values (milliseconds) as counters named what_min_ms and so on. */
void report (benchmark::State& state, const char* what, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort (values.begin(), values.end());
    state.counters[std::string (what) + "_min_ms"] = values.front();
    state.counters[std::string (what) + "_median_ms"] = values[values.size() / 2];
    state.counters[std::string (what) + "_max_ms"] = values.back();
}

void installDefaultLibrary (const juce::File& library)
{
    juce::ChildProcess tool;
    if (!tool.start (juce::StringArray { CORNAVOX_OFFLINE_TOOL, "install-default-library", library.getFullPathName() })
        || !tool.waitForProcessToFinish (120000) || tool.getExitCode() != 0)
        throw std::runtime_error ("install-default-library failed");
}

void programChangeSilence (benchmark::State& state)
{
    const bool otherInstruments = state.range (0) != 0;
    const int loads = static_cast<int> (state.range (1));
    if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
    {
        state.SkipWithError ("needs a JACK server of the bench's own: run bench/program-change-silence.sh");
        return;
    }

    // Programs 1 and 2: the default library's preset and the other one.
    bench::FrameRig rig (installDefaultLibrary);
    auto& engine = *rig.engine;
    auto& presets = engine.getPresetLibrary();
    engine.loadPresetById (presets.findPresetId ("Highland Pipes"));
    engine.getParameters().requireParameter<VornDoubleParameter> ("GAIN").setValue (1.5, false);
    presets.savePresetAs ("Highland Louder", -1, "Bench Louder", false, true, false);
    // Ids follow the folders' order, which the new folder changed.
    const int home = presets.findPresetId ("Highland Pipes");
    const int other = presets.findPresetId (otherInstruments ? "Bench Pipes" : "Highland Louder");
    auto& programs = ProgramChangeList::getShared();
    programs.clear();
    programs.setNumberForPreset ("Highland Pipes", 1);
    programs.setNumberForPreset (presets.getPresetName (other), 2);
    engine.loadPresetById (home);
    if (home < 0 || other < 0 || presets.getCurrentId() != home)
    {
        state.SkipWithError ("the presets could not be made");
        return;
    }

    VornAudioDeviceManager::Options options;
    options.addDeviceTypes = [] (juce::AudioDeviceManager& manager)
    {
        manager.addAudioDeviceType (
            std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
    };
    options.makeMidiPorts = [] (juce::AudioDeviceManager&) { return std::make_unique<NoMidiPorts>(); };
    options.saveSettings = false;
    VornAudioDeviceManager::createInstance (options);
    auto* manager = VornAudioDeviceManager::instance();
    auto* device = manager->getCurrentAudioDevice();
    if (device == nullptr)
    {
        VornAudioDeviceManager::deleteInstance();
        state.SkipWithError ("the JACK device could not be opened");
        return;
    }
    const double rate = device->getCurrentSampleRate();
    const double blockMilliseconds = device->getCurrentBufferSizeSamples() * 1000.0 / rate;
    KeptOutput output (engine, static_cast<int> ((loads * 0.2 + 60.0) * rate));
    // The player plays the engine through the keeper: taken from the player
    // first, the engine is prepared again by the keeper, not released after it.
    manager->setSource (&engine);
    manager->getPlayer().setSource (nullptr);
    manager->getPlayer().setSource (&output);

    // Each figure twice: loads to the other preset (even program changes) and back (odd ones).
    std::vector<double> silences[2], loadTimes[2];
    int unfinished = 0, otherThanOne = 0;
    for (auto _ : state)
    {
        sendMidi (engine, juce::MidiMessage::noteOn (1, 70, (juce::uint8)100));
        runLoopUntil ([] { return false; }, 300.0);

        std::vector<int> sentAt;
        for (int i = 0; i < loads; ++i)
        {
            const int target = i % 2 == 0 ? other : home;
            sentAt.push_back (output.getFramesKept());
            sendMidi (engine, juce::MidiMessage::programChange (1, i % 2 == 0 ? 1 : 0));
            if (!runLoopUntil ([&] { return presets.getCurrentId() == target && !engine.isLoadingPreset(); }, 5000.0))
                ++unfinished;
            runLoopUntil ([] { return false; }, 100.0);
        }
        const int frames = output.getFramesKept();

        // The load itself, as the device plays: the sound faded out first, then
        // the load timed from its start to the moment the blocks may sound again.
        auto& processor = engine.getBlockProcessor();
        for (int i = 0; i < loads; ++i)
        {
            processor.requestSilence (true);
            runLoopUntil ([&] { return processor.isSilenced(); }, 5000.0);
            const auto start = juce::Time::getMillisecondCounterHiRes();
            engine.loadPresetById (i % 2 == 0 ? other : home);
            loadTimes[i % 2].push_back (juce::Time::getMillisecondCounterHiRes() - start);
            runLoopUntil ([] { return false; }, 30.0);
        }
        VornAudioDeviceManager::deleteInstance();

        // Every run of exact silence (both channels) once the note sounds, counted for the program change before it.
        std::vector<int> silencesOf (sentAt.size(), 0);
        int frame = 0;
        while (frame < frames && output.isSilent (frame))
            ++frame;
        while (frame < frames)
        {
            int end = frame;
            while (end < frames && output.isSilent (end))
                ++end;
            if (end - frame >= 2)
            {
                if (const auto after = std::upper_bound (sentAt.begin(), sentAt.end(), frame) - sentAt.begin();
                    after > 0)
                {
                    ++silencesOf[(size_t)after - 1];
                    silences[(after - 1) % 2].push_back ((end - frame) * 1000.0 / rate);
                }
            }
            frame = juce::jmax (end, frame + 1);
        }
        otherThanOne
            = static_cast<int> (std::count_if (silencesOf.begin(), silencesOf.end(), [] (int n) { return n != 1; }));
    }

    // One silence a load, every load finished: anything else says the figures are not what they claim.
    state.counters["loads_without_one_silence"] = otherThanOne;
    state.counters["unfinished_loads"] = unfinished;
    state.counters["block_ms"] = blockMilliseconds;
    report (state, "silence_to", silences[0]);
    report (state, "load_to", loadTimes[0]);
    report (state, "silence_back", silences[1]);
    report (state, "load_back", loadTimes[1]);
}
} // namespace

BENCHMARK (programChangeSilence)
    ->ArgsProduct ({ { 0, 1 }, { 100 } })
    ->ArgNames ({ "otherInstruments", "loads" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
