/*
 * Starts with a default-constructed Transposer in force, so readers always find a map.
 */
#include "midi/PublishedNoteMap.h"

PublishedNoteMap::PublishedNoteMap()
    : map (std::make_unique<Transposer>())
{
}
