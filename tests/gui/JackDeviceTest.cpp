// The JACK device of the framework, as this build patches it, on a JACK server
// of the test's own: an activation that fails, a server that stops answering,
// the process thread ended while the device's callback is busy, and the
// engine's preset load while the server is held up.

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
#include <memory>
#include <thread>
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

/** Whether that thread waits in a call (it is not running nor ready to run). */
bool isWaiting (pid_t thread)
{
    const auto task = juce::File ("/proc/self/task/" + juce::String (thread));
    const auto stat = task.getChildFile ("stat").loadFileAsString();
    const auto state = stat.fromLastOccurrenceOf (")", false, false).trim().substring (0, 1);
    return state == "S" && !task.getChildFile ("syscall").loadFileAsString().startsWith ("running");
}

/** Runs function on a thread of its own; whether it returned within
    timeoutMilliseconds. One that does not is left to go on (the test has
    failed), so that it cannot hold the test. */
bool returnsWithin (std::function<void()> function, int timeoutMilliseconds)
{
    auto returned = std::make_shared<juce::WaitableEvent> (true);
    std::thread ([function = std::move (function), returned]
                 {
                     function();
                     returned->signal();
                 })
        .detach();
    return returned->wait (timeoutMilliseconds);
}

/** The process thread that libjack creates for a client, started late, as a
    heavily loaded machine starts it: it sleeps that long before it runs. */
namespace lateThread
{
std::atomic<int> lateness { 0 };
std::atomic<pid_t> id { 0 };
std::atomic<bool> started { false };

struct Start
{
    void* (*routine) (void*);
    void* argument;
};

void* startLate (void* start)
{
    const auto [routine, argument] = *static_cast<Start*> (start);
    delete static_cast<Start*> (start);
    id = thisThread();
    juce::Thread::sleep (lateness.load());
    started = true;
    return routine (argument);
}

int create (pthread_t* thread, const pthread_attr_t* attributes, void* (*routine) (void*), void* argument)
{
    return pthread_create (thread, attributes, startLate, new Start { routine, argument });
}
} // namespace lateThread

/** Counts the blocks played. */
struct CountingCallback final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int i = 0; i < numOutputs; ++i)
            juce::FloatVectorOperations::clear (outputs[i], numSamples);
        ++blocks;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { }
    void audioDeviceStopped() override { }

    std::atomic<int> blocks { 0 };
};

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

// libjack gives the client's process thread a second to start, then fails the
// activation; the thread may still start later, however late, on that client.
// The device waits for it no more than libjack did, and the thread, once it
// starts, stops for good without running on its client or on the device
// (which is gone by then: the sanitizers would see that): 3 s late, it
// starts while the device would still be deleted, 8 s late long after.
TEST (JackDevice, AnActivationThatFailsWaitsForNoLateThreadWhichNeverRuns)
{
    for (const int lateness : { 3000, 8000 })
    {
        SCOPED_TRACE ("the process thread " + std::to_string (lateness) + " ms late");
        JackDeviceRig rig;
        ASSERT_TRUE (rig.jack.isRunning()) << rig.jack.getLog();
        ASSERT_NE (rig.device, nullptr);

        lateThread::lateness = lateness;
        lateThread::started = false;
        lateThread::id = 0;
        jack_set_thread_creator (lateThread::create);
        const auto error = rig.open();
        jack_set_thread_creator (nullptr);
        const bool startedDuringTheOpen = lateThread::started.load();

        EXPECT_TRUE (error.contains ("JACK could not activate the client")) << "open said \"" << error << "\"";
        EXPECT_FALSE (rig.device->isOpen());
        EXPECT_FALSE (startedDuringTheOpen) << "the open waited for the late thread";
        EXPECT_TRUE (returnsWithin ([&] { rig.device.reset(); }, 20000)) << "the device's deletion waited";

        // Started, it waits in its thread-init callback for good.
        ASSERT_TRUE (waitUntil ([] { return lateThread::started.load() && isWaiting (lateThread::id.load()); }, 30000));
        EXPECT_FALSE (hasEnded (lateThread::id.load()));

        // It holds nothing that another client of the server needs: a device
        // opens, plays and goes.
        rig.device.reset (rig.type->createDevice ("system", {}));
        ASSERT_NE (rig.device, nullptr);
        ASSERT_EQ (rig.open(), "");
        CountingCallback counting;
        rig.device->start (&counting);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return counting.blocks.load() > 10; })) << rig.jack.getLog();
        EXPECT_TRUE (returnsWithin ([&] { rig.device.reset(); }, 20000));
        EXPECT_FALSE (hasEnded (lateThread::id.load()));
    }
}

// A server that no longer answers (stopped, or held up) would hold libjack's
// deactivation and close for as long as it does not: the device goes within
// moments all the same, leaving its client to a thread of its own, which
// closes it once the server goes on, and nothing runs on the device meanwhile.
TEST (JackDevice, ADeviceWhoseServerStopsAnsweringGoesAtOnceAndItsClientClosesOnceTheServerGoesOn)
{
    JackDeviceRig rig;
    ASSERT_TRUE (rig.jack.isRunning()) << rig.jack.getLog();
    ASSERT_NE (rig.device, nullptr);
    ASSERT_EQ (rig.open(), "");
    CountingCallback counting;
    rig.device->start (&counting);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return counting.blocks.load() > 10; })) << rig.jack.getLog();

    rig.jack.hold (true);
    EXPECT_TRUE (returnsWithin ([&] { rig.device.reset(); }, 20000)) << "the device waited for the stopped server";
    rig.jack.hold (false);

    EXPECT_TRUE (waitUntil ([&] { return !rig.jack.listPorts().contains ("Cornavox"); }, 30000)) << rig.jack.listPorts();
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
