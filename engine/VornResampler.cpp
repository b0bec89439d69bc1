#include "engine/VornResampler.h"

#include "engine/EngineLimits.h"
#include "engine/InstrumentSample.h"
#include "engine/SampleNote.h"

#include <cmath>

VornResampler::VornResampler (SampleNote& n)
    : note (n)
{
}

VornResampler::~VornResampler() = default;

void VornResampler::prepareToPlay (int samplesPerBlockExpected, double)
{
    // The history holds (block x ratio + 32) input samples at ratio 1; requests
    // are split so that no call needs more.
    state.prepare (historyCapacity (samplesPerBlockExpected));
    blockSize = samplesPerBlockExpected;
}

int VornResampler::historyCapacity (int blockSize) noexcept
{
    return juce::jmax (blockSize, EngineLimits::resamplerMinimumBlock) * EngineLimits::resamplerInputBlocks + 32;
}

void VornResampler::releaseResources()
{
    blockSize = -1;
    state.release();
}

bool VornResampler::setRatio (double newRatio)
{
    if (!std::isfinite (newRatio) || newRatio < 0.0)
        return false;

    ratio.store (juce::jmin (newRatio, EngineLimits::maximumResamplingRatio), std::memory_order_relaxed);
    return true;
}

int VornResampler::longestCall (double r) const noexcept
{
    // A call needs (length x ratio + 11) input samples in the history.
    const double fits = std::floor ((state.capacity - 12) / r);
    return fits >= static_cast<double> (std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                         : juce::jmax (1, static_cast<int> (fits));
}

void VornResampler::getNextAudioBlock (const juce::AudioSourceChannelInfo& region)
{
    const double r = getRatio();
    if (!canRender (r))
    {
        region.clearActiveBufferRegion();
        return;
    }

    renderChannelZero (region.buffer->getWritePointer (0, region.startSample), region.numSamples, r);
    note.applyPan (*region.buffer, region.startSample, region.numSamples);
}

void VornResampler::renderChannelZero (float* output, int n, double r) noexcept
{
    const int piece = longestCall (r);
    for (int done = 0; done < n;)
    {
        const int count = juce::jmin (piece, n - done);
        state.render (note, output + done, count, r);
        done += count;
    }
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
    state.flush();
    for (int offset = 0; offset < length; offset += blockSize)
        getNextAudioBlock (
            juce::AudioSourceChannelInfo (rendered.get(), offset, juce::jmin (blockSize, length - offset)));
    state.flush();
    note.endWholeNoteRender();

    return rendered;
}
