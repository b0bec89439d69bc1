/*
 * Maps the flanger parameters onto the flanger line, converting milliseconds and percentages to
 * seconds and fractions each block. Choosing a named list item copies a row of flangerPresets into
 * depth, rate, regeneration and mix; XML loading reads the mix first, then the list, and reads the
 * other three values only for the custom item.
 */
#include "effects/VornFlanger.h"

namespace
{
// Named presets 1 to 3: depth (ms), rate (Hz), feedback (%), mix (%).
constexpr double flangerPresets[3][4] = {
    { 0.22, 0.07, 15.0, 45.3 },
    { 0.42, 0.44, 12.0, 50.0 },
    { 1.96, 0.25, 63.3, 33.3 },
};
} // namespace

VornFlanger::VornFlanger (VornParameterManager& engineManager)
    : VornLineEffect (engineManager, "FLANGER_ON")
    , depth (claim<VornDoubleParameter> ("FLANGER_DELAY"))
    , mix (claim<VornDoubleParameter> ("FLANGER_MIX"))
    , rate (claim<VornDoubleParameter> ("FLANGER_FREQ"))
    , regeneration (claim<VornDoubleParameter> ("FLANGER_REGEN"))
    , list (claim<VornStringEnumParameter> ("FLANGER_LIST"))
{
    describeElement ("FLANGER",
                     { { "MIX", &mix }, { "TIME", &depth }, { "VCOFREQ", &rate }, { "REGEN", &regeneration } },
                     { { "TYPE", &list } });
    fillPresetList (list, { "_flg_living_sound", "_flg_silver_piper", "_flg_dervish_piper" });
}

void VornFlanger::process (float* left, float* right, int count) noexcept
{
    // E.g. FLANGER_DELAY 0.42 ms becomes 0.00042 s and FLANGER_MIX 50 becomes 0.5.
    if (startBlock())
        line.process (left, right, count, (float)(depth.getValue() / 1000.0), (float)rate.getValue(),
                      (float)(mix.getValue() / 100.0), (float)(regeneration.getValue() / 100.0));
}

void VornFlanger::applyPreset()
{
    // The targets follow the table's column order: depth, rate, feedback (regeneration), mix.
    VornDoubleParameter* const targets[] = { &depth, &rate, &regeneration, &mix };
    applyNamedPreset (list.getSelectedId(), { &depth, &rate, &regeneration }, targets, flangerPresets, false);
}

void VornFlanger::parameterChanged (VornParameter* parameter)
{
    // Switching on calls requestClear; a list change applies its preset; any change marks the
    // preset modified.
    if (parameter == &on && on.getValue())
        requestClear();
    else if (parameter == &list)
        applyPreset();
    markPresetModified();
}

void VornFlanger::resetToDefaults()
{
    on.setValue (false, true);
    // The list and its selection are left as they are.
    for (auto* parameter : { &mix, &depth, &rate, &regeneration })
        restoreDefault (*parameter);
}

void VornFlanger::loadFromXml (const juce::XmlElement& element, int)
{
    if (!isOwnElement (element))
        return;

    readFlag (element, "ACTIVE", on, false);
    // The mix comes before the list, so a named preset's mix replaces it.
    readQuantised (element, "MIX");
    readSelection (element, "TYPE", customItem, false);
    applyPreset();
    // For a named preset the stored TIME, VCOFREQ and REGEN are ignored.
    if (list.getSelectedId() == customItem)
    {
        readQuantised (element, "TIME");
        readQuantised (element, "VCOFREQ");
        readQuantised (element, "REGEN");
    }
    requestClear();
}

void VornFlanger::saveToXml (juce::XmlElement& parent) const
{
    auto& element = createOwnElement (parent);
    writeFlag (element, "ACTIVE", on.getValue());
    writeNumber (element, "MIX", mix.getValue());
    writeNumber (element, "TIME", depth.getValue());
    writeNumber (element, "VCOFREQ", rate.getValue());
    writeNumber (element, "REGEN", regeneration.getValue());
    // TYPE is written last and as the plain id, 1 to 3 for the named presets.
    element.setAttribute ("TYPE", list.getSelectedId());
}
