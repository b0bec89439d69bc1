#pragma once

#include "midi/StoredNoteMaps.h"

/** The harmony tables of the chanter's second voice: at index 0 the custom table
    ("_custom", id -2, no pairs of its own: the chanter's working map holds the
    player's pairs), then the ten tables of the VORN_HARMONY document stored in
    the program, in document order. Each pair sends a melody note to the
    second-voice note, both in semitones from the chanter's fundamental. The
    tables never change once read.
*/
class HarmonyTables
{
public:
    /** Builds the custom table and reads the stored ones. */
    HarmonyTables();

    /** Number of tables (11 with the stored document). */
    int size() const noexcept { return static_cast<int> (tables.size()); }

    /** The table at index (0 <= index < size()). */
    const Transposer& operator[] (int index) const noexcept { return *tables[static_cast<size_t> (index)]; }

    /** Index of the first table with this id, -1 when none. */
    int indexOfId (int id) const noexcept;

    /** The id of the custom table. */
    static constexpr int customId = -2;

    /** Id of the CHANTER_SECOND_HARMONY item of a table: the table id + 10. */
    static constexpr int itemIdOffset = 10;

private:
    StoredNoteMaps::List tables;
};
