#pragma once

#include "midi/Transposer.h"

#include <atomic>
#include <memory>

/** A note map that the audio thread reads while the message thread replaces it.

    The map in force is never edited: a new one is built aside and published
    whole with an atomic pointer swap. The old map is destroyed by the publisher
    once no reader is inside a lookup; readers never wait and never allocate.
    One thread publishes; any thread reads.
*/
class PublishedNoteMap
{
public:
    PublishedNoteMap();

    /** noteOut - noteIn of the first pair for note in the map in force, 0 when none. ANY */
    int offsetForNote (int note) const noexcept;

    /** The map in force, for the publishing thread only (others use offsetForNote). CT */
    const Transposer& get() const noexcept { return *owned; }

    /** Puts a new map in force and destroys the old one once no lookup still reads it. CT */
    void publish (std::unique_ptr<Transposer> next);

    /** Publishes a copy of the map in force changed by edit. CT */
    template <typename Edit> void publishEdited (Edit&& edit)
    {
        auto next = std::make_unique<Transposer> (get());
        edit (*next);
        publish (std::move (next));
    }

private:
    std::unique_ptr<Transposer> owned;
    std::atomic<const Transposer*> current { nullptr };
    mutable std::atomic<int> readers { 0 };

    JUCE_DECLARE_NON_COPYABLE (PublishedNoteMap)
};
