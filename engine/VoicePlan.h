#pragma once

#include "engine/EngineLimits.h"
#include "engine/VoiceChannel.h"

#include <array>

class ResamplerBank;

/** One voice channel's share of an engine block rendered through the
    resampler bank. Planning records the channel's steps (VoiceChannel::schedule,
    or the notes of a polyphonic voice) and asks the bank for every note
    rendering among them; once the bank has rendered, mix carries the steps out
    on the channel's buffer in their order, exactly as rendering at once would,
    and renders in its turn any note the bank could not take.
*/
class VoicePlan final : public VoiceChannel::StepSink, private VoiceChannel::StepSamples
{
public:
    /** The most steps a plan holds. */
    static constexpr int maxSteps = EngineLimits::voicePlanSteps;

    /** RT: an empty plan whose notes the bank renders. */
    void begin (ResamplerBank& bank) noexcept;

    /** RT: whether count more steps fit. */
    bool hasRoomFor (int count) const noexcept { return size + count <= maxSteps; }

    /** RT: records a step (there must be room), asking the bank for its note. */
    void take (const VoiceChannel::Step& step) noexcept override;

    /** RT: the channel was rendered while planning; mix leaves the buffer alone. */
    void markRendered() noexcept { rendered = true; }
    bool isRendered() const noexcept { return rendered; }

    /** RT: carries the steps out on buffer from start (numChannels as
        VoiceChannel::apply takes it); scratch holds two channels of the block. */
    void mix (juce::AudioBuffer<float>& buffer, int start, int numChannels, juce::AudioBuffer<float>& scratch) noexcept;

private:
    void put (const VoiceChannel::Step& step, juce::AudioBuffer<float>& dest, int destStart) noexcept override;
    const juce::AudioBuffer<float>& fetch (const VoiceChannel::Step& step) noexcept override;

    std::array<VoiceChannel::Step, maxSteps> steps {};
    int size = 0;
    bool rendered = false;
    ResamplerBank* bank = nullptr;
    juce::AudioBuffer<float>* scratch = nullptr;
    juce::AudioBuffer<float> view; // refers to a rendering of the bank
};
