#include "midi/DefaultMidiOutput.h"

#include <atomic>
#include <thread>

namespace
{
std::atomic<DefaultMidiOutput::Sink*> installed { nullptr };
std::atomic<int> sending { 0 };
} // namespace

void DefaultMidiOutput::setSink (Sink* sink)
{
    installed.store (sink);
    // A send holds the count while it uses the sink it loaded.
    while (sending.load() != 0)
        std::this_thread::yield();
}

bool DefaultMidiOutput::isAvailable() noexcept
{
    return installed.load() != nullptr;
}

void DefaultMidiOutput::send (const juce::MidiMessage& message) noexcept
{
    sending.fetch_add (1);
    if (auto* sink = installed.load())
        sink->sendMessageNow (message);
    sending.fetch_sub (1);
}
