#include "engine/SampleFileReader.h"

#include "engine/EngineLimits.h"

namespace
{
/** Metadata chunks (loop points, markers, descriptions) hold kilobytes; the
    framework's readers allocate what such a chunk claims before reading it. */
constexpr juce::int64 maximumMetadataChunkBytes = 4 * 1024 * 1024;

/** Walks the chunks of a RIFF (WAV) or FORM (AIFF) file and says why one
    cannot be read safely: a chunk other than the audio that claims more bytes
    than the stream holds after it, or more than any metadata needs. Leaves
    the stream where it was; empty for a file that is not such a chunk list
    (the framework's reader then refuses it). */
juce::String chunkProblem (juce::InputStream& stream, const juce::String& fileName)
{
    const auto start = stream.getPosition();
    const auto total = stream.getTotalLength();
    juce::String problem;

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
                problem = fileName + " has a \""
                    + juce::String::fromUTF8 (id, 4).retainCharacters (
                        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
                    + "\" chunk of " + juce::String (length) + " bytes, more than "
                    + (length > remaining ? "the file holds" : "its kind ever needs");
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
                                                                 const juce::String& fileName, juce::String& problem)
{
    if (stream == nullptr)
    {
        problem = "cannot open " + fileName;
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
        problem = fileName + " is neither a .wav nor an .aiff file";
        return nullptr;
    }

    auto streamBytes = stream->getTotalLength();
    if (problem = chunkProblem (*stream, fileName); problem.isNotEmpty())
        return nullptr;

    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
    if (reader == nullptr)
    {
        problem = fileName + " is not a readable " + format->getFormatName() + " file";
        return nullptr;
    }

    auto channels = static_cast<int64_t> (reader->numChannels);
    auto bytesPerSample = static_cast<int64_t> (juce::jmax (1, static_cast<int> (reader->bitsPerSample) / 8));
    auto frames = reader->lengthInSamples;

    if (channels < 1 || channels > 8)
        problem = fileName + " has " + juce::String (channels) + " channels";
    else if (!std::isfinite (reader->sampleRate) || reader->sampleRate <= 0.0)
        problem = fileName + " has no valid sample rate";
    else if (frames < 0 || frames > EngineLimits::maximumSampleFrames)
        problem = fileName + " claims " + juce::String (frames) + " samples, more than a sample may hold";
    else if (streamBytes >= 0 && frames * channels * bytesPerSample > streamBytes)
        problem = fileName + " claims " + juce::String (frames) + " samples but holds only "
            + juce::String (streamBytes) + " bytes";

    if (problem.isNotEmpty())
        return nullptr;
    return reader;
}

bool SampleFileReader::readAll (std::unique_ptr<juce::InputStream> stream, const juce::String& fileName,
                                juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& problem)
{
    auto reader = open (std::move (stream), fileName, problem);
    if (reader == nullptr)
        return false;

    auto frames = static_cast<int> (reader->lengthInSamples);
    buffer.setSize (static_cast<int> (reader->numChannels), frames);
    sampleRate = reader->sampleRate;
    if (!reader->read (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, frames))
    {
        problem = fileName + " could not be read";
        return false;
    }
    return true;
}
