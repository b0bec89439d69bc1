/*
 * Builds the mode list and remembers where the neutral mode sits.
 */
#include "midi/ChanterModes.h"

#include "midi/StoredNoteMaps.h"

ChanterModes::ChanterModes()
    : modes (StoredNoteMaps::readAfterCustom ("chanter_modes_xml"))
{
    // Falls back to index 0 when no mode has id -1.
    neutralIndex = juce::jmax (0, indexOfId (-1));
}

int ChanterModes::indexOfId (int id) const noexcept
{
    return StoredNoteMaps::indexOfId (modes, id);
}
