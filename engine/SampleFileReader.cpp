#include "engine/SampleFileReader.h"

#include "OwnMessageBuilders.h"

#include "engine/EngineLimits.h"

namespace
{
/** Metadata chunks (loop points, markers, descriptions) hold kilobytes; the
    framework's readers allocate what such a chunk claims before reading it. */
constexpr juce::int64 maximumMetadataChunkBytes = 4 * 1024 * 1024;

/** Walks the chunks of a RIFF (WAV) or FORM (AIFF) file and says why one
    cannot be read safely: a chunk other than the audio that claims more bytes
    than the stream holds after it, or more than any metadata needs. Leaves
    the stream where it was; no message for a file that is not such a chunk
    list (the framework's reader then refuses it). */
Message chunkProblem (juce::InputStream& stream, const juce::String& fileName)
{
    const auto start = stream.getPosition();
    const auto total = stream.getTotalLength();
    Message problem;

    char header[12];
    if (stream.read (header, 12) == 12)
    {
        const bool riff = std::memcmp (header, "RIFF", 4) == 0 || std::memcmp (header, "RF64", 4) == 0;
        const bool form = std::memcmp (header, "FORM", 4) == 0;
        const char* audioChunk = riff ? "data" : "SSND";

        for (juce::int64 position = 12; (riff || form) && (total < 0 || position + 8 <= total - start);)
        {
            char id[4];
            if (!stream.setPosition (start + position) || stream.read (id, 4) != 4)
                break;
            const auto length = static_cast<juce::int64> (
                static_cast<juce::uint32> (riff ? stream.readInt() : stream.readIntBigEndian()));

            const auto remaining = total < 0 ? length : total - start - position - 8;
            if (std::memcmp (id, audioChunk, 4) != 0 && (length > remaining || length > maximumMetadataChunkBytes))
            {
                const auto chunk = juce::String::fromUTF8 (id, 4).retainCharacters (
                    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                problem = length > remaining ? Messages::chunkTooLarge (fileName, chunk, length)
                                             : Messages::chunkTooLargeForKind (fileName, chunk, length);
                break;
            }
            position += 8 + length + (length & 1);
        }
    }

    stream.setPosition (start);
    return problem;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> SampleFileReader::open (std::unique_ptr<juce::InputStream> stream,
                                                                 const juce::String& fileName, Message& problem)
{
    if (stream == nullptr)
    {
        problem = Messages::cannotOpenLower (fileName);
        return nullptr;
    }

    std::unique_ptr<juce::AudioFormat> format;
    bool isAiff = fileName.endsWithIgnoreCase ("aiff");
    if (fileName.endsWithIgnoreCase (".wav"))
        format = std::make_unique<juce::WavAudioFormat>();
    else if (isAiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
    {
        problem = Messages::notWavNorAiff (fileName);
        return nullptr;
    }

    auto streamBytes = stream->getTotalLength();
    if (problem = chunkProblem (*stream, fileName); !problem.isEmpty())
        return nullptr;

    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
    if (reader == nullptr)
    {
        // The framework's own name of the format ("WAV file") would say "file" twice.
        problem = Messages::notReadableAudio (fileName, isAiff ? "AIFF" : "WAV");
        return nullptr;
    }

    auto channels = static_cast<int64_t> (reader->numChannels);
    auto bytesPerSample = static_cast<int64_t> (juce::jmax (1, static_cast<int> (reader->bitsPerSample) / 8));
    auto frames = reader->lengthInSamples;

    if (channels < 1 || channels > 8)
        problem = Messages::audioChannels (fileName, channels);
    else if (!std::isfinite (reader->sampleRate) || reader->sampleRate <= 0.0)
        problem = Messages::audioNoRate (fileName);
    else if (frames < 0 || frames > EngineLimits::maximumSampleFrames)
        problem = Messages::audioTooLong (fileName, frames);
    else if (streamBytes >= 0 && frames * channels * bytesPerSample > streamBytes)
        problem = Messages::audioShorterThanClaimed (fileName, frames, streamBytes);

    if (!problem.isEmpty())
        return nullptr;
    return reader;
}

bool SampleFileReader::readAll (std::unique_ptr<juce::InputStream> stream, const juce::String& fileName,
                                juce::AudioBuffer<float>& buffer, double& sampleRate, Message& problem)
{
    auto reader = open (std::move (stream), fileName, problem);
    if (reader == nullptr)
        return false;

    auto frames = static_cast<int> (reader->lengthInSamples);
    buffer.setSize (static_cast<int> (reader->numChannels), frames);
    sampleRate = reader->sampleRate;
    if (!reader->read (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, frames))
    {
        problem = Messages::couldNotBeRead (fileName);
        return false;
    }
    return true;
}
