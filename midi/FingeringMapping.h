#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One entry of the sensor chanter's fingering map: which holes must be
    closed or open for the entry to match, the note it sounds and the pitch
    offset sent with it.

    Holes are numbered 1..8; bit i of a fingering stands for hole i+1 (set =
    closed). Only the holes in mask matter; the others are wildcards.
*/
struct FingeringMapping
{
    juce::String label; ///< the entry's line in SENSOR_MAPPING
    int value = 0; ///< closed holes (bits 0..7)
    int mask = 255; ///< holes that matter (bits 0..7)
    int wildcards = 0; ///< holes that do not matter: 8 minus the bits of mask
    int note = 0; ///< semitones above FONDAMENTAL
    int pitch = 0; ///< pitch-wheel offset from the centre (8192 is added on sending)
    int id = 0; ///< unique for the program's run, never reused

    /** Reads eight hole characters: '?' a hole that does not matter, 'X' a
        closed hole, anything else (and a missing character) an open hole. */
    void setFingeringText (const juce::String& text);

    /** Eight characters: '?' where mask is clear, 'X' where value is set, else openMark. */
    static juce::String fingeringToText (int value, int mask, juce::juce_wchar openMark);

    /** ANY: whether fingering (0..255) matches this entry. */
    bool matches (int fingering) const noexcept { return ((fingering ^ value) & mask) == 0; }

    /** ANY: the matching entry with the fewest wildcards (the first on a tie)
        as an index into entries, or -1 when none matches. */
    template <typename Entries> static int bestFor (const Entries& entries, int fingering) noexcept
    {
        int best = -1;
        for (int i = 0; i < static_cast<int> (entries.size()); ++i)
            if (entries[(size_t)i].matches (fingering)
                && (best < 0 || entries[(size_t)i].wildcards < entries[(size_t)best].wildcards))
                best = i;
        return best;
    }

    /** Sorts by note, then absolute pitch, then value (ascending). */
    static void sort (std::vector<FingeringMapping>& entries);

    /** A new id: one counter for the whole run, starting at 1. */
    static int nextId() noexcept;
};
