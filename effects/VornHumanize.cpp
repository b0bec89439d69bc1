/*
 * Drives the humanize effect. Each block advances a drift clock and turns its position into a
 * pitch factor and a volume factor for the engine, leaving the samples untouched. Switching off, a
 * reset, and a load that leaves the effect off all set both factors back to 1.0. A named list item
 * overwrites tone, volume and rate from the table below. Only the custom item takes those three
 * from a stored element.
 */
#include "effects/VornHumanize.h"

namespace
{
// Named presets 1 to 3: tone, volume, rate.
constexpr double humanizePresets[3][3] = {
    { 1.4, 16.1, 16.1 },
    { 17.4, 36.8, 35.4 },
    { 48.7, 45.5, 42.1 },
};
} // namespace

// The three numbers and the list are described once here, so loadFromXml and refusalOf use the
// same attributes.
VornHumanize::VornHumanize (VornParameterManager& engineManager, Factors& engineFactors)
    : VornGenericEffect (engineManager)
    , tone (claim<VornDoubleParameter> ("HUMANIZE_TONE"))
    , volume (claim<VornDoubleParameter> ("HUMANIZE_VOLUME"))
    , rate (claim<VornDoubleParameter> ("HUMANIZE_RATE"))
    , on (claim<VornBoolParameter> ("HUMANIZE_ON"))
    , list (claim<VornStringEnumParameter> ("HUMANIZE_LIST"))
    , factors (engineFactors)
{
    // Read in single precision, as they always have been.
    describeElement (
        "HUMANIZE",
        { { "HUMANIZEPITCH", &tone, true }, { "HUMANIZEVOLUME", &volume, true }, { "HUMANIZERATE", &rate, true } },
        { { "HUMANIZETYPE", &list } });
    fillPresetList (list, { "_hum_sober", "_hum_light_ale", "_hum_too_much_whisky" });
}

void VornHumanize::restoreFactors() noexcept
{
    factors.pitch.store (1.0);
    factors.volume.store (1.0);
}

void VornHumanize::process (float*, float*, int count) noexcept
{
    if (!on.getValue())
    {
        // Also mends a block that was drifting while the humanize was switched off.
        restoreFactors();
        return;
    }
    // Both factors are derived from the same drift position s, which is the clock advanced by
    // count samples at the current rate.
    const double s = drift.advance (count, getSampleRate(), rate.getValue());
    factors.pitch.store (HumanizeDrift::pitchFactor (s, tone.getValue()));
    factors.volume.store (HumanizeDrift::volumeFactor (s, volume.getValue()));
}

void VornHumanize::applyPreset()
{
    VornDoubleParameter* const targets[] = { &tone, &volume, &rate };
    // Tone, volume and rate are hidden unless the custom item is selected. Items 1 to 3 write
    // their table row quietly.
    applyNamedPreset (list.getSelectedId(), { &tone, &volume, &rate }, targets, humanizePresets, true);
}

void VornHumanize::parameterChanged (VornParameter* parameter)
{
    // Switching off resets the factors right away from this thread, without waiting for the next
    // block.
    if (parameter == &list)
        applyPreset();
    else if (parameter == &on && !on.getValue())
        restoreFactors();
    markPresetModified();
}

void VornHumanize::resetToDefaults()
{
    for (auto* parameter : { &tone, &volume, &rate })
        restoreDefault (*parameter);
    on.setValue (false, true);
    restoreFactors();
}

void VornHumanize::loadFromXml (const juce::XmlElement& element, int)
{
    if (!isOwnElement (element))
        return;

    // The list is read first because applyPreset overwrites all three values for a named item. For
    // example, TYPE 2 gives tone 17.4, volume 36.8 and rate 35.4, whatever numbers the element
    // holds.
    readSelection (element, "HUMANIZETYPE", customItem, false);
    applyPreset();
    if (list.getSelectedId() == customItem)
    {
        readQuantised (element, "HUMANIZEPITCH");
        readQuantised (element, "HUMANIZEVOLUME");
        readQuantised (element, "HUMANIZERATE");
    }
    // A missing HUMANIZEON loads as off, and an off effect gets its factors reset here.
    readFlag (element, "HUMANIZEON", on, false);
    if (!on.getValue())
        restoreFactors();
}

void VornHumanize::saveToXml (juce::XmlElement& parent) const
{
    auto& element = createOwnElement (parent);
    writeNumber (element, "HUMANIZEPITCH", tone.getValue());
    writeNumber (element, "HUMANIZEVOLUME", volume.getValue());
    writeNumber (element, "HUMANIZERATE", rate.getValue());
    writeFlag (element, "HUMANIZEON", on.getValue());
    // The list id is stored as a plain integer, which readSelection reads back.
    element.setAttribute ("HUMANIZETYPE", list.getSelectedId());
}
