#pragma once

#include "base/Message.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** Writes a MIDI tune as ABC music notation in E flat with a sixteenth as
    the unit note, has the outside typesetter abcm2ps turn it into
    PostScript, and opens that with the system's viewer.

    A note lasts until the next note starts (rests are absorbed), the last one
    until the last note-off; notes shorter than the grace threshold become
    grace notes whose time goes to the next melody note. Lengths are counted
    in 64ths: sixteenths of a tune unit (a quarter note in x/4 time).

    Message thread; it only reads the events, so playback may go on meanwhile.
*/
class AbcExport
{
public:
    /** What the user chooses for one export. */
    struct Choices
    {
        juce::String title;
        juce::String composer;
        int measureId = 3; ///< 1 for 2/4, 2 for 3/4, anything else 4/4
        float graceThreshold = 3.0f; ///< in 64ths: a shorter note becomes a grace note
    };

    /** The ABC text of one export. */
    struct Text
    {
        Status result = Status::ok(); ///< fails only for a tune that cannot be written
        juce::String abc; ///< the whole file, lines ended by CR LF
    };

    /** What a whole export did. */
    struct Outcome
    {
        Status result = Status::ok(); ///< writing the ABC file and typesetting it
        Status viewer = Status::ok(); ///< asking the viewer; never fails the export
        juce::File abcFile;
        bool abcWritten = false; ///< whether abcFile was written by this export
        juce::File postScriptFile;
        juce::String typesetterOutput; ///< what abcm2ps printed
    };

    /** The tune: events with time stamps in ticks (note-ons and note-offs,
        other events are ignored), tune units per tick (above 0),
        midiTransposition in semitones added to every key, and the tempo in tune
        units per minute (PLAYER_TEMPO). The events must outlive this object. */
    AbcExport (const juce::MidiMessageSequence& events, double unitsPerTick, int midiTransposition, double tempo);

    /** How long the typesetter may take before it is stopped and the export
        fails: the export waits on the message thread, so a typesetter that
        hangs must not freeze the window for good. */
    static constexpr int defaultTypesetterTimeoutMilliseconds = 30000;

    /** The program that typesets: "abcm2ps" found on $PATH unless replaced. */
    void setTypesetter (const juce::String& program) { typesetter = program; }
    /** Milliseconds the typesetter may run (defaultTypesetterTimeoutMilliseconds unless replaced). */
    void setTypesetterTimeout (int milliseconds) { typesetterTimeout = milliseconds; }

    /** The ABC text for these choices. A tune with a note the chanter's scale
        cannot name (after transposition) is refused, the reason naming the
        first such note and its time: a score with another note in its place
        would be wrong. */
    Text makeText (const Choices& choices) const;

    /** Writes tuneFilePath + ".abc" (replacing an older one), typesets it
        into a private folder (PrivateFile) and waits until the typesetter
        has ended (one still running after its timeout is stopped, and the
        export fails). When the typesetter wrote the PostScript without
        reporting an error (exit code 0, no "error:" in its output), that is
        saved (SafeFileWriter) to the same name as the ".abc" file with ".ps"
        in place of ".abc", into the file that stood there when the export
        began (or where none stood), and, when openViewer is set,
        DocumentViewer is asked to open it; otherwise the ".ps" file is left
        as it was. The private folder goes with all the typesetter left in it.
        tuneFilePath must be absolute. */
    Outcome exportFile (const juce::String& tuneFilePath, const Choices& choices, bool openViewer = true) const;

    /** CT: tells the user, through Alerts, what went wrong in an export: a
        failure or a viewer that could not be asked.
        Shows nothing for an export that went well. */
    static void showProblems (const Outcome& outcome);

    /** Longest tune written, in bars; longer ones come from broken files. */
    static constexpr int maxBars = 10000;

private:
    Message unnamedNote (int key, double tick) const;

    const juce::MidiMessageSequence& events;
    double unitsPerTick;
    int midiTransposition;
    double tempo;
    juce::String typesetter { "abcm2ps" };
    int typesetterTimeout = defaultTypesetterTimeoutMilliseconds;
};
