/*
 * Builds one reverb, for the chanter or for the drones, on top of the ExtReverb core, and keeps
 * the core's width, room, dry and wet settings in step with its parameters. Named rooms come from
 * a fixed table per instrument. Picking one overwrites amount, width and size, while the custom
 * item leaves them to the element or the user. Presets before version 3 stored the dry level, so
 * loading converts it to the wet amount. There is no resetToDefaults here, so the settings survive
 * a preset without this element.
 */
#include "effects/VornReverb.h"

namespace
{
// A row of a room list: its list id, its label, and the amount, width and size it applies. The row
// whose id is the custom item applies nothing.
struct Room
{
    int id;
    const char* label;
    double quantity, width, size;
};

// Named rooms in the order they are listed; "_custom" carries no values.
const Room chanterRooms[] = {
    { 1, "_concert", 0.27, 0.91, 0.17 },
    { 2, "_in_the_forest", 0.32, 1.05, 0.17 },
    { 3, "_in_the_glen", 0.43, 1.3, 0.72 },
    { 5, "_in_space", 0.53, 1.6, 0.87 },
    { VornGenericEffect::customItem, "_custom", 0.0, 0.0, 0.0 },
};
const Room droneRooms[] = {
    { 1, "_rvb_soft", 0.2, 0.81, 0.33 },
    { 2, "_rvb_tunnel", 0.5, 0.7, 0.42 },
    { 3, "_rvb_bumblebee", 0.37, 2.04, 0.81 },
    { VornGenericEffect::customItem, "_custom", 0.0, 0.0, 0.0 },
};

// Parameter keys are this prefix plus a name, so reverbKey (true, "QTY") gives "REV_CHT_QTY".
const char* prefix (bool chanter)
{
    return chanter ? "REV_CHT_" : "REV_DRO_";
}
juce::String reverbKey (bool chanter, const char* name)
{
    return juce::String (prefix (chanter)) + name;
}

// Visits the instrument's rows in table order, including the custom row.
template <typename Visit> void forEachRoom (bool chanter, Visit&& visit)
{
    if (chanter)
        for (const auto& room : chanterRooms)
            visit (room);
    else
        for (const auto& room : droneRooms)
            visit (room);
}

} // namespace

VornReverb::VornReverb (VornParameterManager& engineManager, bool forChanter)
    : VornGenericEffect (engineManager)
    , chanter (forChanter)
    , quantity (claim<VornDoubleParameter> (reverbKey (forChanter, "QTY")))
    , size (claim<VornDoubleParameter> (reverbKey (forChanter, "SIZE")))
    , width (claim<VornDoubleParameter> (reverbKey (forChanter, "WIDTH")))
    , on (claim<VornBoolParameter> (reverbKey (forChanter, "ON")))
    , list (claim<VornStringEnumParameter> (reverbKey (forChanter, "LIST")))
{
    // The amount, the room and the width have always been read in single
    // precision. "DRY" holds 1 - QTY in presets before version 3: QTY's range,
    // 0 to 1, checks it either way.
    describeElement (chanter ? "REVERB_CHANTER" : "REVERB_DRONE",
                     { { "DRY", &quantity, true }, { "ROOMSIZE", &size, true }, { "WIDTH", &width, true } },
                     { { "TYPE", &list } });
    // Items are added in table order, so the chanter list shows "_in_space" (id 5) before
    // "_custom" (id 4). Rooms are selected by id, not by position.
    forEachRoom (chanter, [this] (const Room& room) { list.addItem (room.id, room.label); });
    // The custom item is selected quietly, so no parameterChanged runs during construction. The
    // next call then feeds the core the parameters' current values.
    list.selectId (customItem, true);
    list.bumpListVersion();
    updateReverbParameters();
}

void VornReverb::process (float* left, float* right, int count) noexcept
{
    if (on.getValue())
        processStereo (left, right, left, right, count);
}

bool VornReverb::holdsSound() noexcept
{
    return on.getValue() && ExtReverb::holdsSound();
}

void VornReverb::updateReverbParameters()
{
    setWidth ((float)width.getValue());
    // Maps size onto the core's room value. For example, size 0.5 gives 0.5 × 0.28 + 0.7 = 0.84.
    setRoom ((float)size.getValue() * 0.28f + 0.7f);
    // Dry and wet always sum to 1. For example, quantity 0.27 gives dry 0.73 and wet 0.27.
    setDry ((float)(1.0 - quantity.getValue()));
    setWet ((float)quantity.getValue());
}

void VornReverb::applyPreset()
{
    const int selected = list.getSelectedId();
    // Only width and size are hidden for a named room; the amount stays visible.
    setHidden ({ &width, &size }, selected != customItem);
    forEachRoom (chanter,
                 [&] (const Room& room)
                 {
                     // The custom row is skipped, so choosing it keeps the current values. An id
                     // matching no row also changes nothing.
                     if (room.id == selected && room.id != customItem)
                     {
                         setQuantised (quantity, room.quantity, true);
                         setQuantised (width, room.width, true);
                         setQuantised (size, room.size, true);
                     }
                 });
}

// A list change may rewrite all three values quietly, so every core setting is refreshed. A single
// change updates only its own setting, using the same formulas as updateReverbParameters.
void VornReverb::parameterChanged (VornParameter* parameter)
{
    if (parameter == &list)
    {
        applyPreset();
        updateReverbParameters();
    }
    else if (parameter == &width)
        setWidth ((float)width.getValue());
    else if (parameter == &size)
        setRoom ((float)size.getValue() * 0.28f + 0.7f);
    else if (parameter == &quantity)
    {
        setDry ((float)(1.0 - quantity.getValue()));
        setWet ((float)quantity.getValue());
    }
    markPresetModified();
}

void VornReverb::loadFromXml (const juce::XmlElement& element, int presetVersion)
{
    if (!isOwnElement (element))
        return;

    readFlag (element, "ACTIVE", on, false);
    readSelection (element, "TYPE", customItem, true);
    applyPreset();

    // Presets before version 3 stored the dry level under "DRY"; an old
    // preset without it reads the default as a dry level too, as it always has.
    const double stored = numberOf (element, "DRY");
    // The stored value replaces the amount set by any named room above. With DRY 0.7, a version 2
    // preset gives an amount of 0.3, while version 3 or later gives 0.7.
    setQuantised (quantity, presetVersion >= 3 ? stored : 1.0 - stored, true);

    if (list.getSelectedId() == customItem)
    {
        readQuantised (element, "ROOMSIZE");
        readQuantised (element, "WIDTH");
    }
    // Everything above was set quietly, so the core is fed all of it in one step here.
    updateReverbParameters();
}

void VornReverb::saveToXml (juce::XmlElement& parent) const
{
    auto& element = createOwnElement (parent);
    writeFlag (element, "ACTIVE", on.getValue());
    writeNumber (element, "ROOMSIZE", size.getValue());
    // The wet amount is written under "DRY". Loading takes it as the amount only when the preset's
    // VERSION is 3 or more.
    writeNumber (element, "DRY", quantity.getValue());
    writeNumber (element, "WIDTH", width.getValue());
    element.setAttribute ("TYPE", list.getSelectedId());
}
