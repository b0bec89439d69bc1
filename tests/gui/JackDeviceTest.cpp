// The JACK device of the framework, as this build patches it, on a JACK server
// of the test's own: an activation that fails, the process thread ended
// while the device's callback is busy, and the engine's preset load while the
// server is held up.

#include "GuiFixtures.h"
#include "SmokeHarness.h"
#include "engine/PresetLibrary.h"
#include "engine/PresetLoader.h"
#include "support/TestSupport.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/thread.h>

#include <algorithm>
#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace cornavox::test
{
namespace
{
/** The device of the server's system ports, its client open, not yet activated. */
struct JackDeviceRig
{
    explicit JackDeviceRig (int clientTimeoutMilliseconds = 10000)
        : jack (128, DummyJackServer::Cycles::onTime, clientTimeoutMilliseconds)
    {
        if (!jack.isRunning())
            return;
        type->scanForDevices();
        device.reset (type->createDevice ("system", {}));
    }

    /** Opens (activates) the device on its two outputs; the error text. */
    juce::String open()
    {
        juce::BigInteger outputs;
        outputs.setRange (0, 2, true);
        return device->open ({}, outputs, 48000.0, 128);
    }

    DummyJackServer jack;
    EnvironmentValue server { "JACK_DEFAULT_SERVER", jack.getName().toStdString() };
    std::unique_ptr<juce::AudioIODeviceType> type { juce::AudioIODeviceType::createAudioIODeviceType_JACK() };
    std::unique_ptr<juce::AudioIODevice> device;
};

/** The calling thread's number in the kernel (its /proc/self/task entry). */
pid_t thisThread()
{
    return static_cast<pid_t> (::syscall (SYS_gettid));
}

/** Whether that thread has ended. */
bool hasEnded (pid_t thread)
{
    return !juce::File ("/proc/self/task/" + juce::String (thread)).exists();
}

/** A thread libjack starts, held until libjack has given up waiting for it:
    a process thread that starts later than libjack waits for it. */
namespace heldThread
{
void* (*routine) (void*) = nullptr;
void* argument = nullptr;
std::atomic<pid_t> id { 0 };
// Never destroyed: a thread that is never let go waits on it until the process ends.
auto* const letGo = new juce::WaitableEvent (true);

void* runOnceLetGo (void*)
{
    letGo->wait();
    id = thisThread();
    return routine (argument);
}

int create (pthread_t* thread, const pthread_attr_t* attributes, void* (*function) (void*), void* functionArgument)
{
    routine = function;
    argument = functionArgument;
    return pthread_create (thread, attributes, runOnceLetGo, nullptr);
}

/** libjack's error reports: the one it makes when it gives up on the thread lets the thread go. */
void letGoOnceGivenUp (const char* message)
{
    if (juce::String (message).contains ("Start thread error"))
        letGo->signal();
}

void ignore (const char*) { }
} // namespace heldThread

/** A callback whose first block stays busy until it is let go; counts the
    blocks it entered and left. */
struct BusyCallback final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        thread = pthread_self();
        id = thisThread();
        if (entered.fetch_add (1) == 0)
        {
            while (!letGo.load())
            {
            }
            // Into the kernel and back: a signal sent to this thread before
            // it was let go is taken here at the latest.
            ::sched_yield();
        }
        for (int i = 0; i < numOutputs; ++i)
            juce::FloatVectorOperations::clear (outputs[i], numSamples);
        ++left;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { }
    void audioDeviceStopped() override { }

    std::atomic<int> entered { 0 }, left { 0 };
    std::atomic<bool> letGo { false };
    std::atomic<pthread_t> thread {};
    std::atomic<pid_t> id { 0 };
};

/** Plays the engine through a player, as the application does, and records
    per block (the first capacity ones) whether it began before the load (no
    loading mark, the unsaved gain of 3 still in force) and the loudest of
    the last samples of its first output. */
struct PlayingCallback final : juce::AudioIODeviceCallback
{
    static constexpr int capacity = 1 << 16, tail = 16;

    explicit PlayingCallback (VornSource& source)
        : engine (source)
        , gain (source.getParameters().requireParameter<VornDoubleParameter> ("GAIN"))
    {
        player.setSource (&engine);
    }
    ~PlayingCallback() override { player.setSource (nullptr); }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override
    {
        const bool before = !engine.isLoadingPreset() && gain.getValue() == 3.0;
        player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        if (const int i = count.load(); i < capacity && numOutputs > 0 && numSamples >= tail)
        {
            beforeTheLoad[(size_t)i] = before;
            const auto range = juce::FloatVectorOperations::findMinAndMax (outputs[0] + numSamples - tail, tail);
            level[(size_t)i] = std::max (-range.getStart(), range.getEnd());
            count.store (i + 1);
        }
    }
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { player.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }

    int lastBlockBeforeTheLoad() const
    {
        for (int i = count.load(); --i >= 0;)
            if (beforeTheLoad[(size_t)i] != 0)
                return i;
        return -1;
    }

    VornSource& engine;
    VornDoubleParameter& gain;
    juce::AudioSourcePlayer player;
    std::vector<char> beforeTheLoad = std::vector<char> (capacity);
    std::vector<float> level = std::vector<float> (capacity);
    std::atomic<int> count { 0 };
};
} // namespace

TEST (JackDevice, AnActivationThatFailsIsSaidAndItsLateThreadEndedBeforeItsClientCloses)
{
    JackDeviceRig rig;
    ASSERT_TRUE (rig.jack.isRunning()) << rig.jack.getLog();
    ASSERT_NE (rig.device, nullptr);

    // libjack gives the client's process thread a second to start, then fails
    // the activation: this thread starts only then.
    heldThread::letGo->reset();
    heldThread::id = 0;
    jack_set_thread_creator (heldThread::create);
    jack_set_error_function (heldThread::letGoOnceGivenUp);
    const auto error = rig.open();
    jack_set_thread_creator (nullptr);
    jack_set_error_function (heldThread::ignore); // as the framework's device has it

    EXPECT_TRUE (error.contains ("JACK could not activate the client")) << "open said \"" << error << "\"";
    EXPECT_FALSE (rig.device->isOpen());
    ASSERT_TRUE (heldThread::letGo->wait (0));
    // The late thread ran and was ended; then its client may close.
    ASSERT_NE (heldThread::id.load(), 0);
    EXPECT_TRUE (waitUntil ([] { return hasEnded (heldThread::id.load()); }, 30000));
    rig.device.reset();
    EXPECT_FALSE (rig.jack.listPorts().contains ("Cornavox:"));
}

TEST (JackDevice, TheProcessThreadEndedWhileTheCallbackIsBusyEndsOnceItHasReturned)
{
    BusyCallback busy;
    // The server goes on after 2 s, not 10, past the cycle that the ended
    // thread leaves unfinished.
    JackDeviceRig rig (2000);
    const struct LetGoAtTheEnd
    {
        BusyCallback& callback;
        ~LetGoAtTheEnd() { callback.letGo = true; }
    } letGoAtTheEnd { busy };
    ASSERT_TRUE (rig.jack.isRunning()) << rig.jack.getLog();
    ASSERT_NE (rig.device, nullptr);
    ASSERT_EQ (rig.open(), "");
    // The device learns which of its ports are connected on the message
    // thread: the message loop runs while the test waits for blocks.
    rig.device->start (&busy);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return busy.entered.load() > 0; })) << rig.jack.getLog();

    // libjack ends the process thread so, asynchronously, when it deactivates
    // or closes the client.
    ASSERT_EQ (pthread_cancel (busy.thread.load()), 0);
    busy.letGo = true;
    EXPECT_TRUE (waitUntil ([&] { return busy.left.load() == 1; }, 30000)) << "ended inside the callback";
    EXPECT_TRUE (waitUntil ([&] { return hasEnded (busy.id.load()); }, 30000)) << "not ended";

    // The device then closes, as no lock of the callbacks was left held, and
    // plays again once opened.
    rig.device->close();
    ASSERT_EQ (rig.open(), "");
    rig.device->start (&busy);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return busy.left.load() > 10; })) << rig.jack.getLog();
    rig.device->close();
}

// A server held up (stopped here) calls no block of its clients while their
// devices still run: the engine's blocks come late, and the sound they left
// goes on with the next one once it goes on. A preset asked for meanwhile
// loads only once they have faded the sound out, not over it.
TEST (JackDevice, APresetAskedForWhileTheServerIsHeldUpLoadsOnceTheBlocksHaveFadedTheSound)
{
    GuiEngine rig;
    auto& engine = *rig.engine;
    const int archive = engine.getPresetLibrary().findPresetId ("Archive Pipes");
    ASSERT_GT (archive, 0);
    rig.get<VornDoubleParameter> ("GAIN").setValue (3.0, false);
    engine.setDronesOn (true, false);
    PlayingCallback playing (engine);

    JackDeviceRig jack;
    ASSERT_TRUE (jack.jack.isRunning()) << jack.jack.getLog();
    ASSERT_NE (jack.device, nullptr);
    ASSERT_EQ (jack.open(), "");
    jack.device->start (&playing);
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            const int blocks = playing.count.load();
            return blocks > 20 && playing.level[(size_t)blocks - 1] > 0.0f;
        }))
        << "the drones sound: " << playing.count.load() << " blocks; " << jack.jack.getLog();

    jack.jack.hold (true);
    const int requestedAt = playing.count.load();
    engine.requestPreset (archive);
    // Twice as long as a load waits for a block, the timer trying meanwhile.
    const auto heldAt = juce::Time::getMillisecondCounterHiRes();
    pumpMessagesUntil (
        [&]
        {
            return engine.getPendingPresetId() != archive
                || juce::Time::getMillisecondCounterHiRes() - heldAt > 2 * PresetLoader::maxWaitMilliseconds;
        },
        60000);
    EXPECT_EQ (engine.getPendingPresetId(), archive) << "loaded while the server was held up";
    EXPECT_EQ (rig.get<VornStringParameter> ("PRESET_NAME").getValue(), "Test Pipes");

    jack.jack.hold (false);
    const bool loaded = pumpMessagesUntil (
        [&] { return engine.getPendingPresetId() == -1 && !engine.isLoadingPreset(); });
    const int loadedAt = playing.count.load();
    pumpMessagesUntil ([&] { return playing.count.load() > loadedAt + 1; });
    jack.device->close();

    ASSERT_TRUE (loaded) << jack.jack.getLog();
    EXPECT_EQ (rig.get<VornStringParameter> ("PRESET_NAME").getValue(), "Archive Pipes");
    ASSERT_GT (requestedAt, 0);
    EXPECT_GT (playing.level[(size_t)requestedAt - 1], 0.0f) << "the drones sounded when it was asked for";
    const int lastBefore = playing.lastBlockBeforeTheLoad();
    ASSERT_GE (lastBefore, requestedAt - 1);
    ASSERT_LT (lastBefore + 1, playing.count.load()) << "a block ran after the load";
    EXPECT_EQ (playing.level[(size_t)lastBefore], 0.0f) << "the last block before the load had faded out";
}
} // namespace cornavox::test
