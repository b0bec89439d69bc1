#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class SampleNote;

/** Plays one SampleNote at any speed: the framework's resampler reading the note
    at a ratio of input samples per output sample. All pitch changes of the program
    (tuning, transposition, bend, glissando) end up in these ratios.

    Only channel 0 is resampled; the note's pan then makes channel 1 from it, which
    gives the same result at half the work. The resampler is prepared for the
    largest ratio the engine can ask (EngineLimits::maximumResamplingRatio) and
    splits long requests, so it never grows its buffer on the audio thread.
*/
class VornResampler : public juce::ResamplingAudioSource
{
public:
    /** CT: a resampler on note (not owned; the voice owns notes and resamplers side by side). Ratio 1. */
    explicit VornResampler (SampleNote& note);
    ~VornResampler() override;

    /** OFF: sizes the buffers for blocks of up to samplesPerBlockExpected samples at any
        ratio up to the maximum. Longer blocks are rendered in pieces. */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;

    /** OFF: frees the buffers; the resampler renders silence until prepared again. */
    void releaseResources() override;

    /** RT: renders the note at the current ratio into the region: channel 0, then
        channel 1 by the note's pan unless the mono-render switch is on. Silence
        before prepareToPlay or at ratio 0. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& region) override;

    /** ANY: sets the ratio (input samples per output sample). A negative or
        non-finite ratio is refused (false, the ratio stays); ratios above the
        maximum are clamped to it. */
    bool setRatio (double inputSamplesPerOutputSample);

    /** ANY: the ratio set last. */
    double getRatio() const;

    /** The block size given to prepareToPlay, or -1 before. */
    int getBlockSize() const noexcept { return blockSize; }

    SampleNote& getNote() const noexcept { return note; }

    /** CT: renders the whole note at the current ratio into a new two-channel buffer:
        from sample 0 when the note is active at start (so the attack comes first),
        else from START, up to END. loopStart and loopEnd get the loop in output
        samples; length gets the buffer's length, floor(loopEnd) + 2. Returns nullptr
        before prepareToPlay or at ratio 0. The note renders as silence in its voice
        meanwhile. */
    std::unique_ptr<juce::AudioBuffer<float>> renderWholeNote (int& length, float& loopStart, float& loopEnd);

private:
    SampleNote& note;
    juce::SpinLock ratioLock;
    double ratio = 1.0;
    double appliedRatio = 1.0;
    int blockSize = -1;
    int inputCapacity = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornResampler)
};
