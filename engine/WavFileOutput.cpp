#include "engine/WavFileOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int streamBufferBytes = 32768;

juce::String why (const juce::FileOutputStream& stream, const char* otherwise)
{
    const auto status = stream.getStatus();
    return status.failed() ? status.getErrorMessage() : juce::String (otherwise);
}
} // namespace

WavFileOutput::WavFileOutput (const juce::File& targetFile, double sampleRate, int numChannels, int bitsPerSample)
    : target (targetFile)
{
    auto fail = [this] (const juce::String& reason)
    { openResult = juce::Result::fail ("cannot write \"" + target.getFullPathName() + "\": " + reason); };

    temporary = target.getParentDirectory().getNonexistentChildFile (
        "." + target.getFileNameWithoutExtension() + "-unfinished-"
            + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()),
        target.getFileExtension(), false);

    auto file = std::make_unique<juce::FileOutputStream> (temporary, streamBufferBytes);
    if (!file->openedOk())
    {
        fail (file->getStatus().getErrorMessage());
        return;
    }

    writer.reset (juce::WavAudioFormat().createWriterFor (
        file.get(), sampleRate, static_cast<unsigned int> (numChannels), bitsPerSample, {}, 0));
    if (writer == nullptr)
    {
        fail ("the WAV writer refused " + juce::String (bitsPerSample) + " bits at " + juce::String (sampleRate)
              + " Hz");
        return;
    }
    stream = file.release(); // owned by the writer now
}

WavFileOutput::~WavFileOutput()
{
    writer.reset();
    if (!keep)
        temporary.deleteFile();
}

bool WavFileOutput::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (writer == nullptr || writeProblem.isNotEmpty())
        return false;
    if (writer->writeFromAudioSampleBuffer (buffer, startSample, numSamples))
        return true;
    writeProblem = why (*stream, "not all of it could be written (is the disk full?)");
    return false;
}

juce::Result WavFileOutput::finish()
{
    if (writer == nullptr)
        return openResult.failed() ? openResult : juce::Result::fail ("the take was already finished");

    // The header, then the buffered audio, then the disk's own cache: any of
    // them failing leaves a file shorter than the take.
    if (writeProblem.isEmpty())
    {
        const bool headerWritten = writer->flush();
        stream->flush();
        if (!headerWritten || stream->getStatus().failed())
            writeProblem = why (*stream, "the header could not be written");
        else if (temporary.getSize() < stream->getPosition())
            writeProblem = "not all of it could be written (is the disk full?)";
    }
    writer.reset();

    if (writeProblem.isNotEmpty())
        return keepTake (writeProblem);

    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return keepTake ("it cannot be replaced (" + juce::String::fromUTF8 (std::strerror (errno)) + ")");
    keep = true; // it is the target now
    return juce::Result::ok();
}

juce::Result WavFileOutput::keepTake (const juce::String& problem)
{
    auto message = "cannot write \"" + target.getFullPathName() + "\": " + problem;
    if (temporary.getSize() > 0)
    {
        keep = true;
        message << "; the take is kept as \"" << temporary.getFullPathName() << "\"";
    }
    return juce::Result::fail (message);
}
