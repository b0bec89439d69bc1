#pragma once

#include "midi/Transposer.h"

#include <memory>
#include <vector>

/** The chanter modes a MIDI chanter's notes can be bent into: at index 0 the
    custom mode ("_custom", id -2), which the player edits note by note, then
    the 17 built-in modes (ids 0..16) and the neutral "Chanter mode" (id -1,
    no pairs), read from the VORN_GAMME document stored in the program.
    Offsets count from the chanter's reference note.
*/
class ChanterModes
{
public:
    /** Builds the custom mode and reads the stored modes. */
    ChanterModes();

    /** Number of modes (19 with the stored document). */
    int size() const noexcept { return (int)modes.size(); }

    /** The mode at index (0 <= index < size()). */
    Transposer& operator[] (int index) noexcept { return *modes[(size_t)index]; }
    const Transposer& operator[] (int index) const noexcept { return *modes[(size_t)index]; }

    /** The custom mode, index 0. */
    Transposer& custom() noexcept { return *modes.front(); }

    /** Index of the first mode with this id, -1 when none. */
    int indexOfId (int id) const noexcept;

    /** Index of the neutral mode (id -1). */
    int getNeutralIndex() const noexcept { return neutralIndex; }

    /** Id of the MIDI_CHANTER_MODE item of a mode: the mode id + 10. */
    static constexpr int itemIdOffset = 10;

private:
    std::vector<std::unique_ptr<Transposer>> modes;
    int neutralIndex = 0;
};
