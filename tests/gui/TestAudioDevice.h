#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace cornavox::test
{
/** What one test output device offers. */
struct TestDeviceSpec
{
    juce::String name;
    juce::Array<int> bufferSizes { 64, 128, 256 };
    int defaultBufferSize = 256;
    juce::Array<double> rates { 44100.0, 48000.0 };
    int outputChannels = 2;
    juce::Array<double> refusedRates; ///< offered, but open() refuses them
    /** When given, every device of this spec adds what is done to it: "open N"
        (N samples a block), "start", "stop", and "close", or "close while
        playing" when a callback was still started. */
    std::shared_ptr<juce::StringArray> log;
};

/** A device type of output devices that run no thread: the test renders
    blocks itself (TestAudioDevice::render), on the thread it chooses. */
class TestAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit TestAudioDeviceType (std::vector<TestDeviceSpec> devices, const juce::String& typeName = "Test Audio");

    /** Finds the devices plugged in since the last scan. */
    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override;

    /** A device that the next scan finds, as a sound card plugged in or a
        server started while the program runs. */
    void plugIn (const TestDeviceSpec& device) { pluggedIn.push_back (device); }

private:
    std::vector<TestDeviceSpec> devices, pluggedIn;
};

class TestAudioDevice final : public juce::AudioIODevice
{
public:
    TestAudioDevice (const TestDeviceSpec& spec, const juce::String& typeName);
    ~TestAudioDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return spec.rates; }
    juce::Array<int> getAvailableBufferSizes() override { return spec.bufferSizes; }
    int getDefaultBufferSize() override { return spec.defaultBufferSize; }
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate,
                       int bufferSize) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Calls the started callback for numBlocks blocks on the calling thread,
        as the audio thread would; appends the first two active outputs to
        recording when given. */
    void render (int numBlocks, juce::AudioBuffer<float>* recording = nullptr);

    /** The device's outputs as the last block left them. */
    const juce::AudioBuffer<float>& getLastBlock() const noexcept { return block; }

private:
    void record (const char* event, int value = -1);

    TestDeviceSpec spec;
    juce::AudioBuffer<float> block;
    juce::BigInteger outputs;
    std::vector<float*> active; ///< the active outputs' channels of block
    juce::AudioIODeviceCallback* callback = nullptr;
    double rate = 0.0;
    int bufferSize = 0;
    bool opened = false;
};
} // namespace cornavox::test
