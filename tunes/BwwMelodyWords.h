#pragma once

#include <juce_core/juce_core.h>

class TuneModel;

/** The notation words that carry the melody and the structure of a tune:
    accidentals, time signatures, melody notes and rests, repeat and ending
    marks, and the dots, fermatas and triplets that lengthen notes already read.

    Each interpreter takes one word and answers whether it accepted it; a
    refused word leaves the tune untouched and passes to the next interpreter.
    Words compare exactly (case matters).
*/
struct BwwMelodyWords
{
    /** "sharpf", "flatb", "naturalhg" ...: sets the accidental of a letter (both octaves). */
    static bool parseAccidental (TuneModel& tune, const juce::String& word);

    /** "6_8", "2_16", "2_2", "C_", "C": sets the beat factor. Signatures over 4 are refused. */
    static bool parseTimeSignature (TuneModel& tune, const juce::String& word);

    /** Words beginning with a note name or "REST": the denominator after the
        first "_" gives the length (LA_8 is half a quarter note). A word with
        nothing after its "_" is accepted and adds nothing; so is one whose
        length is no finite positive number (a malformed denominator). */
    static bool parseMelodyNote (TuneModel& tune, const juce::String& word);

    /** "I!''", "''!I", "'1", "'2", "_'": a mark at the current end of the notes.
        previousWord is the word read before it on the same line ("" for the
        first); "_'" right after "^te" closes a tie, not an ending, and adds no mark. */
    static bool parseRepeatMark (TuneModel& tune, const juce::String& word, const juce::String& previousWord);

    /** Words beginning "'intro", "'bis" (no effect), "''" (x 1.75), "'" (x 1.5),
        "fermat" (x 1.75) on the last note, "^3s" (no effect), "^3" (triplet). */
    static bool parseDurationModifier (TuneModel& tune, const juce::String& word);
};
