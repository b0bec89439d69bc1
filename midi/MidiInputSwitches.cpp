/*
 * Holds one process-wide pointer to the installed switches, replaced on each install and never
 * owned.
 */
#include "midi/MidiInputSwitches.h"

namespace
{
MidiInputSwitches* theSwitches = nullptr;
}

void MidiInputSwitches::install (MidiInputSwitches* switches) noexcept
{
    theSwitches = switches;
}

MidiInputSwitches* MidiInputSwitches::installed() noexcept
{
    return theSwitches;
}
