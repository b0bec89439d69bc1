#pragma once

#include "engine/ResamplerState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

class SampleNote;

/** Plays one SampleNote at any speed: the framework's resampling algorithm
    (ResamplingAudioSource's, with the same results to the bit; see
    ResamplerState) reading the note at a ratio of input samples per output
    sample. All pitch changes of the program (tuning, transposition, bend,
    glissando) end up in these ratios.

    Only channel 0 is resampled; the note's pan then makes channel 1 from it, which
    gives the same result at half the work. The resampler is prepared for the
    largest ratio the engine can ask (EngineLimits::maximumResamplingRatio) and
    splits long requests, so it never grows its buffer on the audio thread.

    The engine's blocks render notes through the ResamplerBank, which runs the
    same steps on this resampler's state for several notes at once.
*/
class VornResampler : public juce::AudioSource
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
    double getRatio() const noexcept { return ratio.load (std::memory_order_relaxed); }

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

    //==============================================================================
    // For the resampler bank (RT).

    /** Whether a render at ratio r produces sound (prepared, r > 0). */
    bool canRender (double r) const noexcept { return blockSize >= 0 && r > 0.0; }

    /** The most output samples one call of the algorithm may produce at ratio r;
        longer requests are split into calls of this length. */
    int longestCall (double r) const noexcept;

    /** Channel 0 only, no pan: n samples at ratio r (canRender (r)) into output,
        in calls of at most longestCall (r). */
    void renderChannelZero (float* output, int n, double r) noexcept;

    /** The history a resampler prepared for blocks of blockSize keeps, in input samples. */
    static int historyCapacity (int blockSize) noexcept;

    ResamplerState& getState() noexcept { return state; }
    const ResamplerState& getState() const noexcept { return state; }

private:
    SampleNote& note;
    std::atomic<double> ratio { 1.0 };
    int blockSize = -1;
    ResamplerState state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornResampler)
};
