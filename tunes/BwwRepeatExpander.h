#pragma once

#include "tunes/TuneModel.h"

#include <vector>

/** Unfolds repeated parts and first and second endings, so that a tune's
    notes stand in the order they are played.

    A repeat end ("''!I") repeats the part since the repeat start before it
    when the marks just before it are, in order: a repeat start; a repeat
    start, a first ending and its end (the second ending then follows the
    repeat end); or a repeat start, both endings with their ends (the part is
    then played with the first ending, then with the second). Any other repeat
    end repeats nothing.
*/
struct BwwRepeatExpander
{
    /** CT: rearranges notes by the marks, which hold note indices as read.
        Time and memory grow linearly with the tune. */
    static void expand (std::vector<TuneNote>& notes, const std::vector<TuneMark>& marks);
};
