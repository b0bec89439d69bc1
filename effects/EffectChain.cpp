/*
 * Owns the nine effects the constructor appends, in one array in creation order, and routes audio
 * through them in four groups. The chanter voice goes through humanize then vibrato; the chanter's
 * effects are delay, reverb, then equaliser; the drones get reverb then equaliser; the mix gets
 * flanger then spreader. prepare, holdsSound, reset, loading and saving walk the whole array.
 * Loading a preset hands every child element to every effect, together with the preset's version.
 */
#include "effects/EffectChain.h"

#include "platform/XmlFiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

template <typename Effect> Effect* EffectChain::append (std::unique_ptr<Effect> created)
{
    // The array owns the effect. The typed member keeps the returned raw pointer for direct calls.
    auto* raw = created.get();
    effects[(size_t)numCreated++] = std::move (created);
    return raw;
}

EffectChain::EffectChain (VornParameterManager& manager, VornHumanize::Factors& humanizeFactors)
    : chanterReverbEffect (append (std::make_unique<VornReverb> (manager, true)))
    , droneReverbEffect (append (std::make_unique<VornReverb> (manager, false)))
    , chanterEqualiserEffect (append (std::make_unique<VornEQ> (manager, true)))
    , droneEqualiserEffect (append (std::make_unique<VornEQ> (manager, false)))
    , spreaderEffect (append (std::make_unique<VornSpreader> (manager)))
    , delayEffect (append (std::make_unique<VornDelay> (manager)))
    , flangerEffect (append (std::make_unique<VornFlanger> (manager)))
    , vibratoEffect (append (std::make_unique<VornVibrato> (manager)))
    , humanizeEffect (append (std::make_unique<VornHumanize> (manager, humanizeFactors)))
{
}

EffectChain::~EffectChain()
{
    // Destroys the effects from the last created to the first.
    for (auto e = effects.rbegin(); e != effects.rend(); ++e)
        e->reset();
}

void EffectChain::prepare (double sampleRate, int blockSize)
{
    for (auto& e : effects)
    {
        // Each effect gets the rate and then the block size, in creation order.
        e->prepare (sampleRate);
        e->setBlockSize (blockSize);
    }
}

void EffectChain::advanceTapClock (double seconds) noexcept
{
    delayEffect->advanceTapClock (seconds);
}

void EffectChain::processChanterVoice (float* left, float* right, int count) noexcept
{
    // JUCE turns denormals off for the rest of this call and restores the previous state on
    // return.
    const juce::ScopedNoDenormals noDenormals;
    humanizeEffect->process (left, right, count);
    vibratoEffect->process (left, right, count);
}

void EffectChain::processChanterEffects (float* left, float* right, int count) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    // The delay runs first, so its echoes also pass through the reverb and the equaliser.
    delayEffect->process (left, right, count);
    chanterReverbEffect->process (left, right, count);
    chanterEqualiserEffect->process (left, right, count);
}

void EffectChain::processDrones (float* left, float* right, int count) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    droneReverbEffect->process (left, right, count);
    droneEqualiserEffect->process (left, right, count);
}

void EffectChain::processMix (float* left, float* right, int count) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    flangerEffect->process (left, right, count);
    spreaderEffect->process (left, right, count);
}

bool EffectChain::holdsSound() noexcept
{
    // Stops at the first effect that still holds sound; the result is true while any effect has a
    // tail left.
    for (auto& e : effects)
        if (e->holdsSound())
            return true;
    return false;
}

void EffectChain::resetToDefaults()
{
    for (auto& e : effects)
        e->resetToDefaults();
}

void EffectChain::loadFromXml (const juce::XmlElement& element, int presetVersion)
{
    for (auto& e : effects)
        e->loadFromXml (element, presetVersion);
}

int EffectChain::presetVersionOf (const juce::XmlElement& preset)
{
    // A preset without a readable VERSION counts as version 2.
    return XmlFiles::readIntAttribute (preset, "VERSION", 2).value_or (2);
}

void EffectChain::applyPresetEffects (const juce::XmlElement& preset)
{
    const int version = presetVersionOf (preset);
    // Every child goes to every effect; each effect reads only the elements it recognises.
    for (auto* child : preset.getChildIterator())
        loadFromXml (*child, version);
}

Message EffectChain::refusalOf (const juce::XmlElement& preset) const
{
    // Returns the first non-empty refusal, taking children in document order and effects in
    // creation order. An empty Message means the preset is accepted.
    for (auto* child : preset.getChildIterator())
        for (const auto& e : effects)
            if (auto reason = e->refusalOf (*child); !reason.isEmpty())
                return reason;
    return {};
}

void EffectChain::saveToXml (juce::XmlElement& preset) const
{
    // Every effect writes into the same preset element, in creation order.
    for (const auto& e : effects)
        e->saveToXml (preset);
}
