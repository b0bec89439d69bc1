// The JACK device of the framework, as this build patches it, on a JACK server
// of the test's own: an activation that fails, and the process thread ended
// while the device's callback is busy.

#include "SmokeHarness.h"
#include "support/TestSupport.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/thread.h>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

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
} // namespace cornavox::test
