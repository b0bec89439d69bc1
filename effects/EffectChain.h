#pragma once

#include "effects/VornDelay.h"
#include "effects/VornEQ.h"
#include "effects/VornFlanger.h"
#include "effects/VornHumanize.h"
#include "effects/VornReverb.h"
#include "effects/VornSpreader.h"
#include "effects/VornVibrato.h"

#include <array>
#include <memory>

/** The engine's nine effects in their fixed list order (chanter reverb, drone
    reverb, chanter equaliser, drone equaliser, spreader, delay, flanger,
    vibrato, humanize) and the calls the engine makes on them: preparation for
    the device, the four places of an audio block, and the preset element of
    each effect. The list order governs preparation, reset, loading and saving.
*/
class EffectChain
{
public:
    static constexpr int numEffects = 9;

    /** CT: creates the nine effects in list order on the engine's manager; the
        humanize writes its factors into humanizeFactors (the engine's, which
        must outlive the chain). */
    EffectChain (VornParameterManager& manager, VornHumanize::Factors& humanizeFactors);

    /** CT: deletes the effects from the last to the first. */
    ~EffectChain();

    /** OFF: on every device start or change: prepare (sampleRate) and then
        setBlockSize (expected samples per block) on each effect in list order. */
    void prepare (double sampleRate, int blockSize);

    /** RT: at the start of every block the engine renders, before its MIDI:
        the delay's tap clock moves on by the block's length (seconds). */
    void advanceTapClock (double seconds) noexcept;

    /** RT: the chanter buffer right after the chanter is rendered: humanize
        (writes the factors, leaves the samples), then vibrato. */
    void processChanterVoice (float* left, float* right, int count) noexcept;

    /** RT: the chanter buffer once the second voice and the valve noise are in:
        delay, chanter reverb, chanter equaliser. */
    void processChanterEffects (float* left, float* right, int count) noexcept;

    /** RT: the drone buffer right after the drones are rendered: drone reverb,
        drone equaliser. */
    void processDrones (float* left, float* right, int count) noexcept;

    /** RT: the output after the mix: flanger, then spreader. */
    void processMix (float* left, float* right, int count) noexcept;

    /** RT: after a block: whether any effect still holds sound it has yet to
        give out (an echo in the delay line, a reverb's tail), so that
        silence heard now is not yet the end of what was played. */
    bool holdsSound() noexcept;

    /** CT: before a preset is applied: resetToDefaults on all nine, in list order. */
    void resetToDefaults();

    /** CT: one child element of a preset, offered to all nine in list order;
        each takes only its own tag. */
    void loadFromXml (const juce::XmlElement& element, int presetVersion);

    /** CT: copies the effects of another preset: every child of that PRESET
        element is offered to all nine, with its "VERSION" (2 when absent); no
        reset first, so an effect the preset lacks keeps its settings. */
    void applyPresetEffects (const juce::XmlElement& preset);

    /** CT: why the effect elements among the children of a PRESET element
        cannot be loaded as they stand (VornGenericEffect::refusalOf, the
        first child found), or empty when they can. */
    Message refusalOf (const juce::XmlElement& preset) const;

    /** CT: appends the nine effect elements to a PRESET element, in list order. */
    void saveToXml (juce::XmlElement& preset) const;

    /** The "VERSION" of a PRESET element, 2 when absent. */
    static int presetVersionOf (const juce::XmlElement& preset);

    /** The effect at a list position, 0 .. numEffects - 1. */
    VornGenericEffect& effect (int index) noexcept { return *effects[(size_t)index]; }

    VornReverb& chanterReverb() noexcept { return *chanterReverbEffect; }
    VornReverb& droneReverb() noexcept { return *droneReverbEffect; }
    VornEQ& chanterEqualiser() noexcept { return *chanterEqualiserEffect; }
    VornEQ& droneEqualiser() noexcept { return *droneEqualiserEffect; }
    VornSpreader& spreader() noexcept { return *spreaderEffect; }
    /** Also the target of the effects screen's tap-tempo button (VornDelay::tapTempo). */
    VornDelay& delay() noexcept { return *delayEffect; }
    VornFlanger& flanger() noexcept { return *flangerEffect; }
    VornVibrato& vibrato() noexcept { return *vibratoEffect; }
    VornHumanize& humanize() noexcept { return *humanizeEffect; }

private:
    template <typename Effect> Effect* append (std::unique_ptr<Effect> created);

    std::array<std::unique_ptr<VornGenericEffect>, numEffects> effects;
    int numCreated = 0;
    VornReverb* chanterReverbEffect;
    VornReverb* droneReverbEffect;
    VornEQ* chanterEqualiserEffect;
    VornEQ* droneEqualiserEffect;
    VornSpreader* spreaderEffect;
    VornDelay* delayEffect;
    VornFlanger* flangerEffect;
    VornVibrato* vibratoEffect;
    VornHumanize* humanizeEffect;

    JUCE_DECLARE_NON_COPYABLE (EffectChain)
};
