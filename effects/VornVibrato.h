#pragma once

#include "effects/VibratoLine.h"
#include "effects/VornLineEffect.h"

/** Pitch vibrato of the chanter: the chanter is read back from a delay line
    whose delay swings between zero and VIBRATO_DELAY ms at VIBRATO_FREQ Hz, as
    a triangle ("_square") or a raised cosine ("_sin"), with VIBRATO_REGEN
    percent fed back. Element "VIBRATO".
*/
class VornVibrato : public VornLineEffect<VibratoLine>
{
public:
    /** CT */
    explicit VornVibrato (VornParameterManager& manager);

    /** RT: replaces the chanter by its swept copy while VIBRATO_ON is set. */
    void process (float* left, float* right, int count) noexcept override;

    void parameterChanged (VornParameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, int presetVersion) override;
    void saveToXml (juce::XmlElement& parent) const override;
    void resetToDefaults() override;

private:
    void applyPreset();

    VornDoubleParameter& depth;
    VornDoubleParameter& rate;
    VornDoubleParameter& regeneration;
    VornStringEnumParameter& shape;
    VornStringEnumParameter& list;
};
