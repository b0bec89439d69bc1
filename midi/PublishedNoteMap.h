#pragma once

#include "midi/Transposer.h"
#include "platform/PublishedObject.h"

/** A note map that the audio thread reads while the message thread replaces it.

    The map in force is never edited: a new one is built aside and published
    whole (see PublishedObject); readers never wait and never allocate. One
    thread publishes; any thread reads.
*/
class PublishedNoteMap
{
public:
    PublishedNoteMap();

    /** noteOut - noteIn of the first pair for note in the map in force, 0 when none. ANY */
    int offsetForNote (int note) const noexcept
    {
        return map.read ([note] (const Transposer& t) { return t.offsetForNote (note); });
    }

    /** The map in force, for the publishing thread only (others use offsetForNote). CT */
    const Transposer& get() const noexcept { return map.get(); }

    /** Puts a new map in force and destroys the old one once no lookup still reads it. CT */
    void publish (std::unique_ptr<Transposer> next) { map.publish (std::move (next)); }

    /** Publishes a copy of the map in force changed by edit. CT */
    template <typename Edit> void publishEdited (Edit&& edit) { map.publishEdited (std::forward<Edit> (edit)); }

private:
    PublishedObject<Transposer> map;

    JUCE_DECLARE_NON_COPYABLE (PublishedNoteMap)
};
