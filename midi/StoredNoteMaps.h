#pragma once

#include "midi/Transposer.h"

#include <memory>
#include <vector>

/** Reading the note-map documents stored in the program (chanter modes,
    harmony tables): each child element of the root is one map. */
struct StoredNoteMaps
{
    using List = std::vector<std::unique_ptr<Transposer>>;

    /** A new custom map ("_custom", id -2), then every map of the stored document
        named resourceName (a CoreResources name) in document order. */
    static List readAfterCustom (const char* resourceName);

    /** Index of the first map of list with this id, -1 when none. */
    static int indexOfId (const List& list, int id) noexcept;
};
