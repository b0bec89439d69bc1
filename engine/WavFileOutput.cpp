/*
 * Puts a JUCE WAV writer on a stream opened through StreamedFileWriter and keeps any opening
 * failure in openResult. Writes stop for good after the first failure. finish() destroys the
 * writer first, so the header is written, and only then commits the stream. A failed commit
 * becomes a message that names the file kept, worded by Kind, when there is one.
 */
#include "engine/WavFileOutput.h"

#include "OwnMessageBuilders.h"

#include "platform/UnfinishedFile.h"

#include <cmath>

namespace
{
constexpr int streamBufferBytes = 32768;
} // namespace

WavFileOutput::WavFileOutput (const juce::File& targetFile, double sampleRate, int numChannels, int bitsPerSample,
                              Kind holds)
    : target (targetFile)
    , kind (holds)
    , output (targetFile, streamBufferBytes, &UnfinishedFile::wav)
{
    // A failure leaves writer null, so write() returns false and finish() returns this result.
    auto fail = [this] (const Message& reason)
    { openResult = Status::fail (Messages::wavCannotWrite (target.getFullPathName(), reason)); };

    Message error;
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
        fail (Messages::wavWriterRefused (bitsPerSample, std::llround (sampleRate)));
        return;
    }
    // Released only on success: when createWriterFor returns null, the unique_ptr still owns the
    // stream and frees it on return.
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

Status WavFileOutput::finish()
{
    // A second call also finds writer null and reports the take as already finished, unless
    // opening had failed.
    if (writer == nullptr)
        return openResult.failed() ? openResult : Status::fail (Messages::takeAlreadyFinished());

    writer.reset(); // writes the header with the final lengths
    const auto committed = output.commit();
    if (committed.wasOk())
        return committed;

    const auto kept = output.getKeptFile().getFullPathName();
    const auto file = target.getFullPathName();
    const auto& reason = committed.getMessage();
    // A default File means nothing was kept, so the plain cannot-write message below is returned.
    if (output.getKeptFile() != juce::File())
    {
        if (kind == Kind::render)
            return Status::fail (output.isKeptFileEnded()
                                     ? Messages::wavCannotWriteRenderKept (file, reason, kept)
                                     : Messages::wavCannotWriteRenderKeptNotEnded (file, reason, kept));
        return Status::fail (output.isKeptFileEnded() ? Messages::wavCannotWriteKept (file, reason, kept)
                                                      : Messages::wavCannotWriteKeptNotEnded (file, reason, kept));
    }
    return Status::fail (Messages::wavCannotWrite (target.getFullPathName(), committed.getMessage()));
}
