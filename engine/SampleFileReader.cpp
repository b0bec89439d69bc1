#include "engine/SampleFileReader.h"

#include "engine/EngineLimits.h"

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
