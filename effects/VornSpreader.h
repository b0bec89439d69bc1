#pragma once

#include "effects/StereoSpreader.h"
#include "effects/VornGenericEffect.h"

/** Widens the stereo image of the final mix (the last effect of the output):
    SPREAD_ON switches it, SPREAD_VOLUME (1 .. 1.6) is the shelf gain of its
    eight bands. Element "SPREADER".
*/
class VornSpreader : public VornGenericEffect
{
public:
    /** CT */
    explicit VornSpreader (VornParameterManager& manager);

    /** RT: reworks the mix in place while SPREAD_ON is set. */
    void process (float* left, float* right, int count) noexcept override;

    void prepare (double sampleRate) override;
    void parameterChanged (VornParameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, int presetVersion) override;
    void saveToXml (juce::XmlElement& parent) const override;

    /** CT: off and at the default gain, both set with the owner told (so the
        preset is marked modified; the engine clears the mark after a load). */
    void resetToDefaults() override;

private:
    VornBoolParameter& on;
    VornDoubleParameter& gain;
    StereoSpreader spreader;
};
