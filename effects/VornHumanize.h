#pragma once

#include "effects/HumanizeDrift.h"
#include "effects/VornGenericEffect.h"

#include <atomic>

/** The unsteadiness of a living player: a slow drift of the chanter's pitch
    (HUMANIZE_TONE) and level (HUMANIZE_VOLUME) at HUMANIZE_RATE. It leaves the
    audio alone and writes two factors that the engine applies: the pitch factor
    (into the chanter's pitch from the next block on) and the volume factor
    (into this block's chanter mix gain; the valve noise is added with its
    inverse). Element "HUMANIZE".
*/
class VornHumanize : public VornGenericEffect
{
public:
    /** The engine's two factors, 1.0 while the humanize is off. Written by the
        humanize on the audio thread (and set back to 1.0 from any thread). */
    struct Factors
    {
        std::atomic<double> pitch { 1.0 };
        /** Never below EffectConfig::minHumanizeVolume. */
        std::atomic<double> volume { 1.0 };
    };

    /** CT: factors is the engine's, and must outlive the effect. */
    VornHumanize (VornParameterManager& manager, Factors& engineFactors);

    /** RT: advances the drift by count samples and writes both factors while
        HUMANIZE_ON is set; otherwise keeps them at 1.0. The samples are untouched. */
    void process (float* left, float* right, int count) noexcept override;

    void parameterChanged (VornParameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, int presetVersion) override;
    void saveToXml (juce::XmlElement& parent) const override;
    void resetToDefaults() override;

    /** Seconds of drift so far; the clock runs only while the humanize is on. */
    double getClock() const noexcept { return drift.getClock(); }

private:
    void applyPreset();
    void restoreFactors() noexcept;

    VornDoubleParameter& tone;
    VornDoubleParameter& volume;
    VornDoubleParameter& rate;
    VornBoolParameter& on;
    VornStringEnumParameter& list;

    Factors& factors;
    HumanizeDrift drift;
};
