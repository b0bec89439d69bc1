#include "engine/WavFileOutput.h"

namespace
{
constexpr int streamBufferBytes = 32768;
} // namespace

WavFileOutput::WavFileOutput (const juce::File& targetFile, double sampleRate, int numChannels, int bitsPerSample)
    : target (targetFile)
    , output (targetFile, streamBufferBytes)
{
    auto fail = [this] (const juce::String& reason)
    { openResult = juce::Result::fail ("cannot write \"" + target.getFullPathName() + "\": " + reason); };

    juce::String error;
    auto stream = output.open (error);
    if (stream == nullptr)
    {
        fail (error);
        return;
    }

    writer.reset (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bitsPerSample, {}, 0));
    if (writer == nullptr)
    {
        fail ("the WAV writer refused " + juce::String (bitsPerSample) + " bits at " + juce::String (sampleRate)
              + " Hz");
        return;
    }
    stream.release(); // owned by the writer now
}

WavFileOutput::~WavFileOutput()
{
    writer.reset(); // before the output it writes into
}

bool WavFileOutput::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (writer == nullptr || failedWrite)
        return false;
    failedWrite = !writer->writeFromAudioSampleBuffer (buffer, startSample, numSamples);
    return !failedWrite;
}

juce::Result WavFileOutput::finish()
{
    if (writer == nullptr)
        return openResult.failed() ? openResult : juce::Result::fail ("the take was already finished");

    writer.reset(); // writes the header with the final lengths
    const auto committed = output.commit();
    if (committed.wasOk())
        return committed;

    auto message = "cannot write \"" + target.getFullPathName() + "\": " + committed.getErrorMessage();
    if (output.getKeptFile() != juce::File())
        message << "; the take is kept as \"" << output.getKeptFile().getFullPathName() << "\"";
    return juce::Result::fail (message);
}
