#include "midi/DefaultMidiOutput.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace
{
constexpr int idleMilliseconds = 1;

/** A bounded queue with many producers and one consumer: each slot carries a
    sequence number telling whose turn it is, so a producer claims a slot with
    one compare-and-swap and never waits for another. */
class MessageQueue
{
public:
    MessageQueue()
    {
        for (size_t i = 0; i < slots.size(); ++i)
            slots[i].sequence.store (i, std::memory_order_relaxed);
    }

    bool push (const juce::MidiMessage& message) noexcept
    {
        const int size = message.getRawDataSize();
        if (size < 1 || size > DefaultMidiOutput::maxMessageBytes)
            return false;

        auto position = tail.load (std::memory_order_relaxed);
        Slot* slot = nullptr;
        for (;;)
        {
            slot = &slots[position % slots.size()];
            const auto sequence = slot->sequence.load (std::memory_order_acquire);
            const auto lag = static_cast<std::ptrdiff_t> (sequence) - static_cast<std::ptrdiff_t> (position);
            if (lag == 0)
            {
                if (tail.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                    break;
            }
            else if (lag < 0)
                return false; // full
            else
                position = tail.load (std::memory_order_relaxed);
        }
        std::memcpy (slot->bytes, message.getRawData(), static_cast<size_t> (size));
        slot->size = size;
        slot->sequence.store (position + 1, std::memory_order_release);
        return true;
    }

    /** One consumer at a time. */
    bool pop (juce::MidiMessage& message) noexcept
    {
        const auto position = head.load (std::memory_order_relaxed);
        auto& slot = slots[position % slots.size()];
        if (slot.sequence.load (std::memory_order_acquire) != position + 1)
            return false;
        message = juce::MidiMessage (slot.bytes, slot.size);
        slot.sequence.store (position + slots.size(), std::memory_order_release);
        head.store (position + 1, std::memory_order_release);
        return true;
    }

    bool isEmpty() const noexcept
    {
        return head.load (std::memory_order_acquire) == tail.load (std::memory_order_acquire);
    }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        juce::uint8 bytes[DefaultMidiOutput::maxMessageBytes] {};
        int size = 0;
    };

    std::array<Slot, DefaultMidiOutput::queueCapacity> slots;
    std::atomic<size_t> tail { 0 }, head { 0 };
};

MessageQueue queue;
std::atomic<DefaultMidiOutput::Sink*> installed { nullptr };

// Held by the sending thread while it hands messages over, and by setSink
// while it swaps the sink: never by a sender.
std::mutex sinkLock;
DefaultMidiOutput::Sink* sink = nullptr;

void deliverQueued()
{
    const std::lock_guard<std::mutex> guard (sinkLock);
    juce::MidiMessage message;
    while (queue.pop (message))
        if (sink != nullptr)
            sink->sendMessageNow (message);
}

class SendingThread : public juce::Thread
{
public:
    SendingThread()
        : juce::Thread ("MIDI Output Thread")
    {
    }

    ~SendingThread() override { stopThread (2000); }

    void run() override
    {
        while (!threadShouldExit())
        {
            deliverQueued();
            wait (idleMilliseconds);
        }
    }
};

std::unique_ptr<SendingThread> sendingThread; // only touched by setSink (message thread)
} // namespace

void DefaultMidiOutput::setSink (Sink* newSink)
{
    installed.store (newSink);
    if (newSink == nullptr)
    {
        sendingThread.reset();
        // Nothing is sending now: what is left was meant for the output just removed.
        const std::lock_guard<std::mutex> guard (sinkLock);
        sink = nullptr;
        juce::MidiMessage dropped;
        while (queue.pop (dropped))
        {
        }
        return;
    }

    {
        const std::lock_guard<std::mutex> guard (sinkLock);
        sink = newSink;
    }
    if (sendingThread == nullptr)
    {
        sendingThread = std::make_unique<SendingThread>();
        sendingThread->startThread();
    }
}

bool DefaultMidiOutput::isAvailable() noexcept
{
    return installed.load() != nullptr;
}

void DefaultMidiOutput::send (const juce::MidiMessage& message) noexcept
{
    if (installed.load() != nullptr)
        queue.push (message);
}

bool DefaultMidiOutput::waitUntilSent (int timeoutMilliseconds)
{
    const auto end
        = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, timeoutMilliseconds));
    while (!queue.isEmpty())
    {
        if (installed.load() == nullptr || juce::Time::getMillisecondCounter() >= end)
            return queue.isEmpty();
        juce::Thread::sleep (1);
    }
    // The last message taken out may still be on its way to the sink.
    const std::lock_guard<std::mutex> guard (sinkLock);
    return true;
}
