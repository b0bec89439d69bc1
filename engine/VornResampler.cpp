#include "engine/VornResampler.h"

#include "engine/EngineLimits.h"
#include "engine/InstrumentSample.h"
#include "engine/SampleNote.h"

#include <cmath>

VornResampler::VornResampler (SampleNote& n)
    : juce::ResamplingAudioSource (&n, false, 1)
    , note (n)
{
}

VornResampler::~VornResampler() = default;

void VornResampler::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    blockSize = samplesPerBlockExpected;

    // The base keeps (block x its ratio + 32) input samples; at ratio 1 that is
    // inputCapacity. Requests are split so that no piece needs more.
    auto block = juce::jmax (samplesPerBlockExpected, EngineLimits::resamplerMinimumBlock);
    inputCapacity = block * EngineLimits::resamplerInputBlocks + 32;
    juce::ResamplingAudioSource::setResamplingRatio (1.0);
    appliedRatio = 1.0;
    juce::ResamplingAudioSource::prepareToPlay (inputCapacity - 32, sampleRate);
}

void VornResampler::releaseResources()
{
    blockSize = -1;
    juce::ResamplingAudioSource::releaseResources();
}

bool VornResampler::setRatio (double newRatio)
{
    if (!std::isfinite (newRatio) || newRatio < 0.0)
        return false;

    const juce::SpinLock::ScopedLockType sl (ratioLock);
    ratio = juce::jmin (newRatio, EngineLimits::maximumResamplingRatio);
    return true;
}

double VornResampler::getRatio() const
{
    const juce::SpinLock::ScopedLockType sl (ratioLock);
    return ratio;
}

void VornResampler::getNextAudioBlock (const juce::AudioSourceChannelInfo& region)
{
    const double r = getRatio();
    if (blockSize < 0 || r <= 0.0)
    {
        region.clearActiveBufferRegion();
        return;
    }

    if (r != appliedRatio)
    {
        juce::ResamplingAudioSource::setResamplingRatio (r);
        appliedRatio = r;
    }

    // The base needs (piece x ratio + 11) input samples in its buffer.
    const double fits = std::floor ((inputCapacity - 12) / r);
    const int piece = fits >= region.numSamples ? region.numSamples : juce::jmax (1, static_cast<int> (fits));
    for (int done = 0; done < region.numSamples;)
    {
        const int count = juce::jmin (piece, region.numSamples - done);
        juce::ResamplingAudioSource::getNextAudioBlock (
            juce::AudioSourceChannelInfo (region.buffer, region.startSample + done, count));
        done += count;
    }

    note.applyPan (*region.buffer, region.startSample, region.numSamples);
}

std::unique_ptr<juce::AudioBuffer<float>> VornResampler::renderWholeNote (int& length, float& loopStart, float& loopEnd)
{
    const double r = getRatio();
    auto* sample = note.getSample();
    if (blockSize <= 0 || r <= 0.0 || sample == nullptr)
        return nullptr;

    const bool fromBeginning = note.isActiveAtStart();
    const auto start = static_cast<float> (sample->getStart());
    const auto end = static_cast<float> (sample->getEnd());
    loopStart = fromBeginning ? static_cast<float> (start / r) : 0.0f;
    loopEnd = static_cast<float> ((fromBeginning ? end : end - start) / r);
    length = static_cast<int> (std::floor (loopEnd)) + 2;

    auto rendered = std::make_unique<juce::AudioBuffer<float>> (2, length);
    rendered->clear();

    // The input read ahead for live playback belongs to another place in the
    // note: it is dropped before the render, and the render's own after it, so
    // neither leaks into the other.
    note.beginWholeNoteRender (fromBeginning);
    flushBuffers();
    for (int offset = 0; offset < length; offset += blockSize)
        getNextAudioBlock (
            juce::AudioSourceChannelInfo (rendered.get(), offset, juce::jmin (blockSize, length - offset)));
    flushBuffers();
    note.endWholeNoteRender();

    return rendered;
}
