/*
 * Runs the chanter's vibrato on a delay line. Each block passes the line the depth in seconds, the
 * rate in Hz, the feedback as a fraction and the sweep shape. Switching on, a reset and a load
 * each request a clear, so the line starts empty on the next block it processes. Named presets
 * take depth, rate and feedback from the table. Only the custom item reads rate, feedback and
 * shape from the stored element, while depth is read in every case.
 */
#include "effects/VornVibrato.h"

namespace
{
// The default shape id. Its label is "_square", yet it selects the triangle sweep.
constexpr int triangleShape = 2;

// Named presets 1 to 3: depth (ms), rate (Hz), feedback (%).
constexpr double vibratoPresets[3][3] = {
    { 0.3, 4.71, 20.8 },
    { 1.96, 0.75, 55.4 },
    { 0.46, 0.15, 74.0 },
};
} // namespace

VornVibrato::VornVibrato (VornParameterManager& engineManager)
    : VornLineEffect (engineManager, "VIBRATO_ON")
    , depth (claim<VornDoubleParameter> ("VIBRATO_DELAY"))
    , rate (claim<VornDoubleParameter> ("VIBRATO_FREQ"))
    , regeneration (claim<VornDoubleParameter> ("VIBRATO_REGEN"))
    , shape (claim<VornStringEnumParameter> ("VIBRATO_SHAPE"))
    , list (claim<VornStringEnumParameter> ("VIBRATO_LIST"))
{
    describeElement ("VIBRATO", { { "TIME", &depth }, { "VCOFREQ", &rate }, { "REGEN", &regeneration } },
                     { { "TYPE", &list }, { "SHAPE", &shape } });
    shape.addItem (1, "_sin");
    shape.addItem (triangleShape, "_square");
    shape.selectId (triangleShape, true);
    shape.bumpListVersion();
    fillPresetList (list, { "_vb_good_old_time", "_vb_black_hole_pipe", "_vb_sirius" });
}

void VornVibrato::process (float* left, float* right, int count) noexcept
{
    // startBlock returns false while off and first clears a pending line. For example, depth 1.96
    // ms is passed as 0.00196 s, and feedback 55.4 % as 0.554.
    if (startBlock())
        line.process (left, right, count, (float)(depth.getValue() / 1000.0), (float)rate.getValue(),
                      (float)(regeneration.getValue() / 100.0),
                      shape.getSelectedId() == triangleShape ? VibratoLine::Shape::triangle
                                                             : VibratoLine::Shape::raisedCosine);
}

void VornVibrato::applyPreset()
{
    VornDoubleParameter* const targets[] = { &depth, &rate, &regeneration };
    // Depth is not among the hidden details, so it stays visible for a named item, though the row
    // still overwrites it.
    applyNamedPreset (list.getSelectedId(), { &rate, &regeneration }, targets, vibratoPresets, true);
}

void VornVibrato::parameterChanged (VornParameter* parameter)
{
    // Only switching on requests a clear, so the first block after it starts from an empty line.
    if (parameter == &on && on.getValue())
        requestClear();
    else if (parameter == &list)
        applyPreset();
    markPresetModified();
}

void VornVibrato::resetToDefaults()
{
    on.setValue (false, true);
    for (auto* parameter : { &depth, &rate, &regeneration })
        restoreDefault (*parameter);
    // The shape goes back to the triangle quietly, and the line is cleared before its next block.
    shape.selectId (triangleShape, true);
    requestClear();
}

void VornVibrato::loadFromXml (const juce::XmlElement& element, int)
{
    if (!isOwnElement (element))
        return;

    readFlag (element, "ACTIVE", on, false);
    readSelection (element, "TYPE", customItem, false);
    applyPreset();
    // TIME is read after applyPreset, so a stored depth replaces the row's depth even for items 1
    // to 3, unlike rate and feedback.
    readQuantised (element, "TIME");
    if (list.getSelectedId() == customItem)
    {
        readQuantised (element, "VCOFREQ");
        readQuantised (element, "REGEN");
        // An absent SHAPE falls back to the triangle.
        readSelection (element, "SHAPE", triangleShape, true);
    }
    requestClear();
}

void VornVibrato::saveToXml (juce::XmlElement& parent) const
{
    auto& element = createOwnElement (parent);
    writeFlag (element, "ACTIVE", on.getValue());
    writeNumber (element, "TIME", depth.getValue());
    writeNumber (element, "VCOFREQ", rate.getValue());
    writeNumber (element, "REGEN", regeneration.getValue());
    element.setAttribute ("SHAPE", shape.getSelectedId());
    element.setAttribute ("TYPE", list.getSelectedId());
}
