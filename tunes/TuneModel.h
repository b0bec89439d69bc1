#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

class VornParameterManager;

/** One entry of a notation tune: a melody note, a rest or a grace note. */
struct TuneNote
{
    /** MIDI note number of the notated pitch after its accidental (67 low G to
        81 high A), or TuneNote::rest. The player adds its own transposition. */
    int pitch = 0;
    /** Melody note or rest: length in quarter notes (positive). Grace note:
        minus its length in grace lengths (-1 for an ordinary one). */
    float duration = 0.0f;
    bool isGrace = false;

    static constexpr int rest = 255;
};

/** A repeat or ending mark, pointing at the first note read after it. */
struct TuneMark
{
    enum Kind
    {
        repeatStart = 0, ///< I!''
        repeatEnd = 1, ///< ''!I
        firstEnding = 2, ///< '1
        secondEnding = 3, ///< '2
        endingEnd = 4 ///< _'
    };

    int kind = repeatStart;
    /** Number of notes in the list when the mark was read. */
    int noteIndex = 0;
};

/** The in-memory form of a bagpipe-notation tune: its notes in playing order,
    the repeat marks as read, the accidentals in force while reading, the beat
    factor of the time signature and the tune's total length.

    The reader fills it on the message thread while the player is stopped; the
    player then reads the notes on the audio thread without a lock, so nothing
    may change the lists while a tune plays.
*/
class TuneModel
{
public:
    /** Pitch codes of the notation's note letters. */
    enum Pitch
    {
        lowG = 67,
        lowA = 69,
        b = 71,
        c = 72,
        d = 74,
        e = 76,
        f = 77,
        highG = 79,
        highA = 81
    };

    /** Accidental slots, one per letter: C, D, E, F, G (both Gs), A (both As), B. */
    enum Letter
    {
        letterC,
        letterD,
        letterE,
        letterF,
        letterG,
        letterA,
        letterB
    };

    /** CT: empties the notes and the marks (accidentals and the rest stay). */
    void clearNotes();

    /** CT: what every notation load starts with: beat factor 1, total length 0,
        no title yet, no comment lines, no tempo read. Notes and accidentals stay. */
    void beginLoad();

    /** CT: adds a note after applying the accidental of its letter (rests are
        never shifted). With insertBeforeLast it goes just before the last note
        (appended when the list is empty). */
    void addNote (int pitch, float duration, bool isGrace, bool insertBeforeLast = false);

    /** CT: the last note's duration, whatever kind it is; nothing on an empty list. */
    void setLastDuration (float duration);

    /** CT: multiplies the last note's duration; nothing on an empty list, and
        nothing when the product would not be a finite number. */
    void scaleLastDuration (float factor);

    /** CT: gives the last three melody notes or rests (grace notes skipped)
        two thirds of the last melody note's length. Fewer than three change
        as many as there are. */
    void makeTriplet();

    /** CT: a mark of this kind at the current end of the note list. */
    void addMark (int kind);

    /** CT: sets one accidental slot to -1 (flat), 0 (natural) or +1 (sharp). */
    void setAccidental (Letter letter, int offset);
    /** CT: all seven accidentals back to natural (a new staff). */
    void resetAccidentals();
    int getAccidental (Letter letter) const noexcept { return accidentalOffsets[(size_t)letter]; }

    /** ANY: the notes in playing order once the reader has unfolded the repeats. */
    const std::vector<TuneNote>& getNotes() const noexcept { return notes; }
    /** CT: the note list, for the repeat unfolding that rearranges it. */
    std::vector<TuneNote>& editNotes() noexcept { return notes; }
    /** ANY: the marks as read; their indices refer to the note list as read. */
    const std::vector<TuneMark>& getMarks() const noexcept { return marks; }

    /** How many times faster than a tune in quarters the tune plays at one
        tempo: 1 unless a signature over 8 (2), 16 (4) or 2 (0.5) was read; the
        last one wins. */
    float beatFactor = 1.0f;
    /** Quarter notes per grace length, 4 / PLAYER_ARTICULATION; the player sets it. */
    float graceLength = 1.0f / 16.0f;
    /** Sum of the melody notes' and rests' lengths in quarter notes (updateDuration). */
    float totalLength = 0.0f;
    /** The file's text lines other than the title. */
    juce::StringArray commentLines;
    /** True from the start of a load until the first non-blank text line became the title. */
    bool titlePending = true;
    /** The title read by the last load (valid when titlePending is clear). */
    juce::String title;
    /** The integer of the last tempo line read by the last load, if any (not yet clamped). */
    std::optional<int> tempoRead;

    /** CT: totalLength from the notes, then the player's position (quietly 0,
        range 0..totalLength in steps of 0.001), PLAYER_POSITION_MIN,
        PLAYER_DURATION (seconds at PLAYER_TEMPO and the beat factor) and
        PLAYER_DURATION_MIN in the manager, which must hold the player parameters. */
    void updateDuration (VornParameterManager& manager);

    /** ANY: "minutes:seconds.tenths", each part truncated: 65.37 gives "1:05.3". */
    static juce::String formatPlayerTime (double seconds);

private:
    std::vector<TuneNote> notes;
    std::vector<TuneMark> marks;
    std::array<int, 7> accidentalOffsets {};
};
