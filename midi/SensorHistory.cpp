/*
 * A ring of capacity slots: add writes the slot after newest, then moves newest there; getValues
 * copies newest first.
 */
#include "midi/SensorHistory.h"

#include <algorithm>

void SensorHistory::add (int value) noexcept
{
    const int slot = (newest.load() + 1) % capacity;
    values[(size_t)slot].store (value);
    newest.store (slot);
    count.store (std::min (capacity, count.load() + 1));
}

std::vector<int> SensorHistory::getValues() const
{
    const int n = count.load();
    const int first = newest.load();
    std::vector<int> copy;
    copy.reserve ((size_t)n);
    for (int i = 0; i < n; ++i)
        copy.push_back (values[(size_t)((first - i + capacity) % capacity)].load());
    return copy;
}
