#pragma once

#include "midi/DefaultMidiOutput.h"

#include <gtest/gtest.h>

#include <vector>

namespace cornavox::test
{
/** Stands in for the device on the default MIDI output while it lives and
    keeps what is sent to it. */
struct DeviceProbe : DefaultMidiOutput::Sink
{
    DeviceProbe()
    {
        sent.reserve (4096);
        DefaultMidiOutput::setSink (this);
    }
    ~DeviceProbe() override { DefaultMidiOutput::setSink (nullptr); }
    /** On the output's own thread. */
    void sendMessageNow (const juce::MidiMessage& message) override { sent.push_back (message); }

    /** The messages sent since the last call, as their bytes, once the output has sent them all. */
    std::vector<std::vector<int>> take()
    {
        EXPECT_TRUE (DefaultMidiOutput::waitUntilSent());
        std::vector<std::vector<int>> bytes;
        for (auto& m : sent)
            bytes.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        sent.clear();
        return bytes;
    }

    std::vector<juce::MidiMessage> sent;
};
} // namespace cornavox::test
