/*
 * Records a channel's steps and hands each note rendering to the bank as it is recorded. It then
 * replays them through VoiceChannel::apply, with itself as the sample source: samples come from
 * the bank's output where the bank took the job, and from the entry's own render where it did not.
 */
#include "engine/VoicePlan.h"

#include "engine/ResamplerBank.h"

void VoicePlan::begin (ResamplerBank& b) noexcept
{
    bank = &b;
    size = 0;
    rendered = false;
}

void VoicePlan::take (const VoiceChannel::Step& step) noexcept
{
    // When the plan is full, release builds drop the step rather than write past the array.
    jassert (hasRoomFor (1));
    if (!hasRoomFor (1))
        return;

    auto& recorded = steps[static_cast<size_t> (size++)];
    recorded = step;
    using Kind = VoiceChannel::Step::Kind;
    // Only kinds that carry note samples get a bank job; clear, clearAll and stop keep the job
    // they came with.
    if (step.kind == Kind::put || step.kind == Kind::putRamped || step.kind == Kind::addRamped || step.kind == Kind::add
        || step.kind == Kind::addFadingIn)
        recorded.job = bank->add (step.entry->resampler, step.count);
}

void VoicePlan::mix (juce::AudioBuffer<float>& buffer, int start, int numChannels,
                     juce::AudioBuffer<float>& scratchBuffer) noexcept
{
    if (rendered)
        return;
    // Set before the steps run, since fetch renders into it.
    scratch = &scratchBuffer;
    for (int i = 0; i < size; ++i)
        VoiceChannel::apply (steps[static_cast<size_t> (i)], buffer, start, numChannels, *this);
}

void VoicePlan::put (const VoiceChannel::Step& step, juce::AudioBuffer<float>& dest, int destStart) noexcept
{
    // A negative job means the bank did not take the note, so it is rendered here.
    if (step.job < 0)
    {
        step.entry->renderInto (dest, destStart, step.count);
        return;
    }

    const auto out = bank->getOutput (step.job);
    if (out.cleared)
    {
        dest.clear (destStart, step.count);
        return;
    }
    dest.copyFrom (0, destStart, out.channels[0], step.count);
    if (out.panned && dest.getNumChannels() >= 2)
        dest.copyFrom (1, destStart, out.channels[1], step.count);
}

const juce::AudioBuffer<float>& VoicePlan::fetch (const VoiceChannel::Step& step) noexcept
{
    if (step.job < 0)
    {
        step.entry->renderInto (*scratch, 0, step.count);
        return *scratch;
    }

    const auto out = bank->getOutput (step.job);
    if (out.cleared)
    {
        scratch->clear (0, step.count);
        return *scratch;
    }
    // The view points at the bank's memory without copying; the next fetch repoints it.
    float* channels[2] = { const_cast<float*> (out.channels[0]), const_cast<float*> (out.channels[1]) };
    view.setDataToReferTo (channels, 2, step.count);
    return view;
}
