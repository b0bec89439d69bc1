#pragma once

#include "effects/ExtReverb.h"
#include "effects/VornGenericEffect.h"

/** The room of the chanter or of the drones: the reverb core driven by the
    amount (QTY: wet level, dry = 1 - QTY), the room size (SIZE) and the stereo
    width (WIDTH), with named rooms in its list. Built once for the chanter
    ("REV_CHT_" parameters, element "REVERB_CHANTER") and once for the drones
    ("REV_DRO_", "REVERB_DRONE"). It has no reset: it keeps its settings over a
    preset that stores no reverb element.
*/
class VornReverb : public ExtReverb, public VornGenericEffect
{
public:
    /** CT */
    VornReverb (VornParameterManager& manager, bool forChanter);

    bool isChanter() const noexcept { return chanter; }

    /** RT: reverberates in place while ON is set. */
    void process (float* left, float* right, int count) noexcept override;

    /** RT: the room still rings (ExtReverb::holdsSound) while ON is set. */
    bool holdsSound() noexcept override;

    void parameterChanged (VornParameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, int presetVersion) override;
    void saveToXml (juce::XmlElement& parent) const override;

private:
    void applyPreset();
    void updateReverbParameters();

    const bool chanter;
    VornDoubleParameter& quantity;
    VornDoubleParameter& size;
    VornDoubleParameter& width;
    VornBoolParameter& on;
    VornStringEnumParameter& list;
};
