// What a program change silences in the window: the application's audio path
// (the device manager playing the engine on JACK's dummy driver, the main
// frame over the engine, the message thread running its loop), program
// changes delivered to the engine's MIDI input from a thread of their own as
// a MIDI input's are, and the output read back from JACK by a client of the
// bench's own. The program changes go back and forth between the default
// library's preset and either a copy of it (the same instruments, louder) or
// the bench library's preset (other instruments), while a chanter note
// sounds; for each load, the silence between the fade-out and the fade-in is
// measured in the output. Then, the device closed, the load itself is timed
// on the message thread for the same presets (PresetLoader's work, nothing
// waited for). Figures in milliseconds: min, median and max over the loads.
// Needs a JACK server of the bench's own: bench/program-change-silence.sh.

#include "FrameRig.h"
#include "app/VornAudioDeviceManager.h"
#include "engine/PresetLibrary.h"
#include "midi/ProgramChangeList.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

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

/** A JACK client that copies the two output ports of another client into
    memory, from JACK's process thread, until its room is full. */
class JackTap
{
public:
    explicit JackTap (int capacityFrames)
        : capacity (capacityFrames)
        , left ((size_t)capacityFrames)
        , right ((size_t)capacityFrames)
    {
        client = jack_client_open ("cornavox-bench-tap", JackNoStartServer, nullptr);
        if (client == nullptr)
            return;
        inputs[0] = jack_port_register (client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        inputs[1] = jack_port_register (client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }

    ~JackTap()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    /** Connects the first two audio outputs of the client named name; false when it has none. */
    bool connect (const char* name)
    {
        if (client == nullptr)
            return false;
        const auto pattern = juce::String ("^") + name + ":";
        const char** ports = jack_get_ports (client, pattern.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        bool connected = ports != nullptr && ports[0] != nullptr && ports[1] != nullptr
            && jack_connect (client, ports[0], jack_port_name (inputs[0])) == 0
            && jack_connect (client, ports[1], jack_port_name (inputs[1])) == 0;
        jack_free (ports);
        return connected;
    }

    int getFramesRead() const noexcept { return read.load (std::memory_order_acquire); }
    bool isSilent (int frame) const noexcept { return left[(size_t)frame] == 0.0f && right[(size_t)frame] == 0.0f; }

private:
    static int process (jack_nframes_t frames, void* argument)
    {
        auto& tap = *static_cast<JackTap*> (argument);
        const int at = tap.read.load (std::memory_order_relaxed);
        const int count = juce::jmin ((int)frames, tap.capacity - at);
        const auto* l = static_cast<const float*> (jack_port_get_buffer (tap.inputs[0], frames));
        const auto* r = static_cast<const float*> (jack_port_get_buffer (tap.inputs[1], frames));
        std::copy (l, l + count, tap.left.begin() + at);
        std::copy (r, r + count, tap.right.begin() + at);
        tap.read.store (at + count, std::memory_order_release);
        return 0;
    }

    const int capacity;
    std::vector<float> left, right;
    std::atomic<int> read { 0 };
    jack_client_t* client = nullptr;
    jack_port_t* inputs[2] {};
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

/** min, median and max of values (milliseconds) as counters named what_min and so on. */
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

    bench::FrameRig rig (installDefaultLibrary);
    auto& engine = *rig.engine;
    auto& presets = engine.getPresetLibrary();
    const int home = presets.findPresetId ("Highland Pipes");
    engine.loadPresetById (home);
    engine.getParameters().requireParameter<VornDoubleParameter> ("GAIN").setValue (1.5, false);
    presets.savePresetAs ("Highland Louder", -1, "Bench Louder", false, true, false);
    const int other
        = otherInstruments ? presets.findPresetId ("Bench Pipes") : presets.findPresetId ("Highland Louder");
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
    auto* device = VornAudioDeviceManager::instance()->getCurrentAudioDevice();
    const double rate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
    const double blockMilliseconds = device != nullptr ? device->getCurrentBufferSizeSamples() * 1000.0 / rate : 0.0;
    JackTap tap (static_cast<int> ((loads * 0.4 + 2.0) * juce::jmax (rate, 1.0)));
    VornAudioDeviceManager::instance()->setSource (&engine);
    if (device == nullptr || !tap.connect ("Cornavox"))
    {
        VornAudioDeviceManager::deleteInstance();
        state.SkipWithError ("the JACK device or the tap could not be opened");
        return;
    }

    std::vector<double> silences, loadTimes;
    int unfinished = 0;
    for (auto _ : state)
    {
        sendMidi (engine, juce::MidiMessage::noteOn (1, 70, (juce::uint8)100));
        runLoopUntil ([] { return false; }, 300.0);

        for (int i = 0; i < loads; ++i)
        {
            const int target = i % 2 == 0 ? other : home;
            sendMidi (engine, juce::MidiMessage::programChange (1, i % 2 == 0 ? 1 : 0));
            if (!runLoopUntil ([&] { return presets.getCurrentId() == target && !engine.isLoadingPreset(); }, 5000.0))
                ++unfinished;
            runLoopUntil ([] { return false; }, 100.0);
        }
        const int frames = tap.getFramesRead();
        VornAudioDeviceManager::deleteInstance();

        // Every run of exact silence (both channels) once the note sounds is a load's.
        int frame = 0;
        while (frame < frames && tap.isSilent (frame))
            ++frame;
        while (frame < frames)
        {
            int end = frame;
            while (end < frames && tap.isSilent (end))
                ++end;
            if (end - frame >= 2)
                silences.push_back ((end - frame) * 1000.0 / rate);
            frame = juce::jmax (end, frame + 1);
        }

        // The load itself: no device, so nothing to fade out or wait for.
        for (int i = 0; i < loads; ++i)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            engine.loadPresetById (i % 2 == 0 ? other : home);
            loadTimes.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        }
    }

    // One silence a load, every load finished: anything else says the figures are not what they claim.
    state.counters["silences_per_load"] = static_cast<double> (silences.size()) / loads;
    state.counters["unfinished_loads"] = unfinished;
    state.counters["block_ms"] = blockMilliseconds;
    report (state, "silence", silences);
    report (state, "load", loadTimes);
}
} // namespace

BENCHMARK (programChangeSilence)
    ->ArgsProduct ({ { 0, 1 }, { 100 } })
    ->ArgNames ({ "otherInstruments", "loads" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
