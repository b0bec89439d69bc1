/*
 * Implements a JUCE output device type and device that run no audio thread, so a test drives the
 * audio itself. The type lists devices from their specs and builds a TestAudioDevice for a
 * matching output name. A device must be opened before start takes a callback, and render calls
 * that callback only after start. Closing, reopening or destroying the device stops any started
 * callback. Each event is appended to the spec's shared log when one is given.
 */
#include "TestAudioDevice.h"

namespace cornavox::test
{
TestAudioDeviceType::TestAudioDeviceType (std::vector<TestDeviceSpec> specs, const juce::String& typeName)
    : juce::AudioIODeviceType (typeName)
    , devices (std::move (specs))
{
}

void TestAudioDeviceType::scanForDevices()
{
    // Plugged-in specs become visible only after a scan; clearing them keeps a second scan from
    // adding them twice.
    devices.insert (devices.end(), pluggedIn.begin(), pluggedIn.end());
    pluggedIn.clear();
}

juce::StringArray TestAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    juce::StringArray names;
    // Only output names are listed, because the devices offer no inputs.
    if (!wantInputNames)
        for (auto& device : devices)
            names.add (device.name);
    return names;
}

int TestAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // The index follows the order of devices, and a name that is not listed gives -1 from indexOf.
    return device == nullptr || asInput ? -1 : getDeviceNames (false).indexOf (device->getName());
}

juce::AudioIODevice* TestAudioDeviceType::createDevice (const juce::String& outputName, const juce::String&)
{
    for (auto& device : devices)
        if (device.name == outputName)
            return new TestAudioDevice (device, getTypeName());
    return nullptr;
}

//==============================================================================
TestAudioDevice::TestAudioDevice (const TestDeviceSpec& s, const juce::String& typeName)
    : juce::AudioIODevice (s.name, typeName)
    , spec (s)
{
}

TestAudioDevice::~TestAudioDevice()
{
    close();
}

juce::StringArray TestAudioDevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < spec.outputChannels; ++i)
        names.add ("Out " + juce::String (i + 1));
    return names;
}

juce::String TestAudioDevice::open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double newRate,
                                    int newBufferSize)
{
    // Reopening closes first, so a running callback gets audioDeviceStopped before any refusal or
    // new settings.
    close();
    if (spec.refusedRates.contains (newRate))
        return "The device cannot run at " + juce::String (juce::roundToInt (newRate)) + " Hz";

    record ("open", newBufferSize);
    rate = newRate;
    bufferSize = newBufferSize;
    outputs = outputChannels;
    // Clears requested bits past the device's channels: with 2 channels and bits 0..3 requested, 3
    // + 1 - 2 = 2 bits are cleared from bit 2.
    outputs.setRange (spec.outputChannels, juce::jmax (0, outputs.getHighestBit() + 1 - spec.outputChannels), false);
    block.setSize (spec.outputChannels, bufferSize);
    // active points into block, so it is rebuilt after setSize.
    active.clear();
    for (int channel = 0; channel < spec.outputChannels; ++channel)
        if (outputs[channel])
            active.push_back (block.getWritePointer (channel));
    opened = true;
    return {};
}

void TestAudioDevice::close()
{
    if (opened)
        record (callback != nullptr ? "close while playing" : "close");
    // The callback is cleared before it is notified, so isPlaying is already false inside
    // audioDeviceStopped.
    if (auto* stopped = std::exchange (callback, nullptr))
        stopped->audioDeviceStopped();
    opened = false;
}

void TestAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (!opened || newCallback == nullptr || callback != nullptr)
        return;
    record ("start");
    newCallback->audioDeviceAboutToStart (this);
    // The callback is stored only after audioDeviceAboutToStart, so render never reaches an
    // unprepared callback.
    callback = newCallback;
}

void TestAudioDevice::stop()
{
    if (callback != nullptr)
        record ("stop");
    if (auto* stopped = std::exchange (callback, nullptr))
        stopped->audioDeviceStopped();
}

void TestAudioDevice::record (const char* event, int value)
{
    if (spec.log != nullptr)
        spec.log->add (juce::String (event) + (value >= 0 ? " " + juce::String (value) : juce::String()));
}

void TestAudioDevice::render (int numBlocks, juce::AudioBuffer<float>* recording)
{
    // Stops early if the callback is stopped during a block.
    for (int i = 0; i < numBlocks && callback != nullptr; ++i)
    {
        callback->audioDeviceIOCallbackWithContext (nullptr, 0, active.data(), static_cast<int> (active.size()),
                                                    bufferSize, {});
        // The recording grows by bufferSize per block from the first two active channels; with
        // fewer than two active, nothing is recorded.
        if (recording != nullptr && active.size() >= 2)
        {
            const int start = recording->getNumSamples();
            recording->setSize (2, start + bufferSize, true);
            for (int channel = 0; channel < 2; ++channel)
                recording->copyFrom (channel, start, active[static_cast<size_t> (channel)], bufferSize);
        }
    }
}
} // namespace cornavox::test
