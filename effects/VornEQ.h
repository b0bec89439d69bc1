#pragma once

#include "effects/ShelfEqualiser.h"
#include "effects/VornGenericEffect.h"

/** Three-band tone control of the chanter ("EQ_CHT_" parameters, element
    "EQ_CHANTER") or of the drones ("EQ_DRO_", "EQ_DRONE"): BASS, MID and TREB
    are the linear gains (0.1 .. 2) of three high shelves whose mean is the
    output. It has no reset: it keeps its settings over a preset that stores no
    equaliser element.
*/
class VornEQ : public VornGenericEffect
{
public:
    /** CT */
    VornEQ (VornParameterManager& manager, bool forChanter);

    bool isChanter() const noexcept { return chanter; }

    /** RT: filters in place while ON is set. */
    void process (float* left, float* right, int count) noexcept override;

    void prepare (double sampleRate) override;
    void parameterChanged (VornParameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, int presetVersion) override;
    void saveToXml (juce::XmlElement& parent) const override;

private:
    VornDoubleParameter& gainParameter (int band) const noexcept;

    const bool chanter;
    VornDoubleParameter& bass;
    VornDoubleParameter& treble;
    VornDoubleParameter& middle;
    VornBoolParameter& on;
    ShelfEqualiser equaliser;
};
