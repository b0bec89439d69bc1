#include "effects/VornSpreader.h"

namespace
{
constexpr double defaultGain = 1.3;
}

VornSpreader::VornSpreader (VornParameterManager& engineManager)
    : VornGenericEffect (engineManager)
    , on (claim<VornBoolParameter> ("SPREAD_ON"))
    , gain (claim<VornDoubleParameter> ("SPREAD_VOLUME"))
    , spreader (getSampleRate())
{
    spreader.setGain (gain.getValue());
}

void VornSpreader::process (float* left, float* right, int count) noexcept
{
    if (on.getValue())
        spreader.process (left, right, count);
}

void VornSpreader::prepare (double sampleRate)
{
    VornGenericEffect::prepare (sampleRate);
    spreader.prepare (sampleRate);
}

void VornSpreader::parameterChanged (VornParameter* parameter)
{
    if (parameter == &gain)
        spreader.setGain (gain.getValue());
    markPresetModified();
}

void VornSpreader::resetToDefaults()
{
    setQuantised (gain, gain.getDefaultValue(), false);
    on.setValue (false, false);
}

void VornSpreader::loadFromXml (const juce::XmlElement& element, int)
{
    if (element.getTagName() != "SPREADER")
        return;

    readFlag (element, "ACTIVE", on, false);
    readQuantised (element, "GAIN", gain, defaultGain);
    spreader.setGain (gain.getValue());
}

void VornSpreader::saveToXml (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement ("SPREADER");
    writeFlag (*element, "ACTIVE", on.getValue());
    writeNumber (*element, "GAIN", gain.getValue());
}
