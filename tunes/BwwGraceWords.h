#pragma once

#include <juce_core/juce_core.h>

class TuneModel;

/** The notation's embellishment words that are plain runs of grace notes:
    single and double grace notes, doublings, strikes, taorluaths, bublys,
    birls, throws on D, peles, grips and echo beats.

    Each interpreter accepts exactly the words of its own table (case matters),
    appends their grace notes (one grace length each, two for an echo beat)
    with the accidentals in force, and refuses any other word unchanged.
*/
struct BwwGraceWords
{
    /** "ag" ... "tg" and "strlg" ... "strhg": one grace note. */
    static bool parseGracenote (TuneModel& tune, const juce::String& word);
    /** "dlg" ... "thg": a grace note on D, E, F, high G or high A, then a lower one. */
    static bool parseTwoGracenotes (TuneModel& tune, const juce::String& word);
    /** "dbla", "tdbla", "hdbla" ... and "dbhg", "dbha". */
    static bool parseDoubling (TuneModel& tune, const juce::String& word);
    /** "gstla", "tstla", "hstla" ...: strike to the note below. */
    static bool parseSingleStrike (TuneModel& tune, const juce::String& word);
    /** "gst2la" ... "st2ha", "dbstf", "dbsthg". */
    static bool parseDoubleStrike (TuneModel& tune, const juce::String& word);
    /** "gst3la" ... "st3ha". */
    static bool parseTripleStrike (TuneModel& tune, const juce::String& word);
    /** Taorluaths, bublys, birls, throws on D and peles. */
    static bool parseTaorluathAndThrows (TuneModel& tune, const juce::String& word);
    /** Grips, "deda" and the enbain, otro, odro and adeda words. */
    static bool parseGrip (TuneModel& tune, const juce::String& word);
    /** "echolg" ... "echoha": one grace note of two grace lengths. */
    static bool parseEchoBeat (TuneModel& tune, const juce::String& word);
};
