#include "midi/PublishedNoteMap.h"

#include <thread>

PublishedNoteMap::PublishedNoteMap()
    : owned (std::make_unique<Transposer>())
{
    current.store (owned.get());
}

int PublishedNoteMap::offsetForNote (int note) const noexcept
{
    // The count is raised before the pointer is read, so a publisher that has
    // swapped the pointer sees this reader and keeps the old map alive.
    readers.fetch_add (1);
    const int offset = current.load()->offsetForNote (note);
    readers.fetch_sub (1);
    return offset;
}

void PublishedNoteMap::publish (std::unique_ptr<Transposer> next)
{
    jassert (next != nullptr);
    auto old = std::move (owned);
    owned = std::move (next);
    current.store (owned.get());

    // A lookup lasts a few nanoseconds; only the publisher ever waits here.
    while (readers.load() != 0)
        std::this_thread::yield();
}
