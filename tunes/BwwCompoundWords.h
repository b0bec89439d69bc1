#pragma once

#include <juce_core/juce_core.h>

class TuneModel;

/** The notation's longer embellishment words: compound ornaments on E and F
    (edre, dare, chedari and their relatives), the lem, tar and crunl words,
    the cadences, and the piobaireachd words (pl, pt, pc and their forms) that
    also reshape the melody around the ornament.

    A piobaireachd word may shorten the note before it to 0.75 quarter notes,
    put a grace note in front of that note (high G before low A, high A before
    high G, or a fixed one), and close with a melody note of 0.25 quarter notes.
*/
struct BwwCompoundWords
{
    /** Accepts exactly the words of its table (case matters) and adds their
        notes; refuses any other word and changes nothing. */
    static bool parseComplexEmbellishment (TuneModel& tune, const juce::String& word);
};
