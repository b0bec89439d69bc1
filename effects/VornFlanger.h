#pragma once

#include "effects/FlangerLine.h"
#include "effects/VornLineEffect.h"

/** Sweeps a very short delay (0 .. FLANGER_DELAY ms) with a slow cosine
    (FLANGER_FREQ Hz) and adds the delayed copy at FLANGER_MIX percent, fed back
    at FLANGER_REGEN percent, to the final mix. Element "FLANGER".
*/
class VornFlanger : public VornLineEffect<FlangerLine>
{
public:
    /** CT */
    explicit VornFlanger (VornParameterManager& manager);

    /** RT: adds the swept copy in place while FLANGER_ON is set. */
    void process (float* left, float* right, int count) noexcept override;

    void parameterChanged (VornParameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, int presetVersion) override;
    void saveToXml (juce::XmlElement& parent) const override;
    void resetToDefaults() override;

private:
    void applyPreset();

    VornDoubleParameter& depth;
    VornDoubleParameter& mix;
    VornDoubleParameter& rate;
    VornDoubleParameter& regeneration;
    VornStringEnumParameter& list;
};
