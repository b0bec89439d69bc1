/*
 * Wraps the stereo spreader for the final mix. The gain is pushed into the spreader at
 * construction, on each change and after a load, while the on flag is checked every block.
 */
#include "effects/VornSpreader.h"

VornSpreader::VornSpreader (VornParameterManager& engineManager)
    : VornGenericEffect (engineManager)
    , on (claim<VornBoolParameter> ("SPREAD_ON"))
    , gain (claim<VornDoubleParameter> ("SPREAD_VOLUME"))
    , spreader (getSampleRate())
{
    describeElement ("SPREADER", { { "GAIN", &gain } }, {});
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
    // Both are set with the owner told, so parameterChanged forwards the gain and marks the preset
    // modified.
    setQuantised (gain, gain.getDefaultValue(), false);
    on.setValue (false, false);
}

void VornSpreader::loadFromXml (const juce::XmlElement& element, int)
{
    if (!isOwnElement (element))
        return;

    readFlag (element, "ACTIVE", on, false);
    readQuantised (element, "GAIN");
    // readQuantised sets the gain quietly, so the spreader is given it here.
    spreader.setGain (gain.getValue());
}

void VornSpreader::saveToXml (juce::XmlElement& parent) const
{
    auto& element = createOwnElement (parent);
    writeFlag (element, "ACTIVE", on.getValue());
    writeNumber (element, "GAIN", gain.getValue());
}
