#pragma once

#include "params/VornParameterOwner.h"
#include "platform/DeferredWork.h"
#include "tunes/AbcExport.h"
#include "tunes/TuneModel.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class VornBoolParameter;
class VornDoubleParameter;
class VornParameterManager;
class VornSource;
class VornStringEnumParameter;
class VornStringParameter;

/** The tune player. It loads a bagpipe-notation tune (".bww") or a standard
    MIDI file (".mid"), and while PLAYER_ISPLAYING is set it supplies the
    chanter note of every audio block in place of the notes played on the
    MIDI input. It publishes its state through the PLAYER_ parameters
    (position, seconds, duration, title, type) and answers their edits.

    A load runs on the message thread. The audio thread reads the tune without
    a lock: a load first pauses the player and waits for the block under way
    to end before the tune is rebuilt, and blocks return silence meanwhile.
*/
class BWWReader : public VornParameterOwner
{
public:
    /** CT: claims the player parameters; the engine (which must outlive the
        player) saves the preferences the player changes. */
    BWWReader (VornParameterManager& manager, VornSource& engine);
    ~BWWReader() override;

    /** CT: loads a tune file: ".mid" in any case as a MIDI tune, anything else
        as a notation tune. An empty path or a file that does not exist does
        nothing. A file that cannot be read as a regular file is never waited
        on, and is warned of as what it is ("BWW file not read": "<path>: a
        named pipe, not a regular file"); one read but not understood as
        corrupted. The MIDI practice recorder hands its "tempo.MID" here. */
    void loadTuneFile (const juce::String& path);

    /** ANY: pauses, rewinds to the start and silences the next block; nothing
        until a tune was loaded. Called by the rewind button and at a tune's end. */
    void stop();

    /** CT: empties the tune (the comment lines stay) and disables the controls. */
    void clearTune();

    /** ANY: whether a tune was ever loaded; the engine calls nextNote only then. */
    bool hasTune() const noexcept { return tuneLoaded.load(); }
    /** ANY: whether the last load produced a tune. */
    bool lastLoadSucceeded() const noexcept { return loadSucceeded.load(); }
    /** ANY: whether the tune loaded (or tried) last is a MIDI tune. */
    bool isMidiTune() const noexcept { return midi.load(); }

    /** RT: the note for a block of elapsedSeconds (the block's samples over the
        device rate): -1 for silence; candidateNote (the block's MIDI choice,
        -2 for none) while the tune is paused. */
    int nextNote (float elapsedSeconds, int candidateNote) noexcept;

    //==============================================================================
    // What the ABC export of a MIDI tune takes

    /** CT: the MIDI tune's events (time stamps in ticks), null without a MIDI tune. */
    const juce::MidiMessageSequence* getMidiEvents() const noexcept { return midiEvents.get(); }
    /** ANY: tune units (quarter notes x 4 / denominator) per tick of the MIDI tune. */
    double getUnitsPerTick() const noexcept { return unitsPerTick; }
    /** Semitones added to the notes of a MIDI tune, and of a notation tune,
        until the preferences or PLAYER_DETUNE say otherwise. A MIDI tune plays
        its keys as they are, so a practice recording sounds as it was played. */
    static constexpr int defaultMidiTransposition = 0;
    static constexpr int defaultBwwTransposition = 1;

    /** ANY: semitones added to every note of a MIDI tune. */
    int getMidiTransposition() const noexcept { return midiTransposition.load(); }
    /** ANY: semitones added to every note of a notation tune. */
    int getBwwTransposition() const noexcept { return bwwTransposition.load(); }
    /** ANY: PLAYER_TEMPO, tune units per minute. */
    double getTempo() const noexcept;
    /** CT: full path of the tune file loaded last (PLAYER_LAST_FILE_NAME). */
    juce::String getTuneFilePath() const;

    /** CT: writes the loaded MIDI tune as ABC beside its file (the file's path
        + ".abc"), typesets it with abcm2ps, waits for it and opens the
        PostScript in the system's viewer; measureId 1 is 2/4, 2 is 3/4, any
        other 4/4; notes shorter than graceThreshold 64ths become grace notes.
        Without a MIDI tune nothing is written. A typesetter that has not
        ended within its timeout is stopped and the export fails. Problems are
        shown through Alerts and returned. */
    AbcExport::Outcome exportAbc (const juce::String& title, const juce::String& composer, int measureId,
                                  float graceThreshold);

    /** CT: the typesetter exportAbc runs and how long it may take ("abcm2ps"
        and AbcExport::defaultTypesetterTimeoutMilliseconds unless replaced). */
    void setTypesetter (const juce::String& program, int timeoutMilliseconds);

    /** CT: the notation tune (notes, marks, comment lines, beat factor, length). */
    const TuneModel& getTune() const noexcept { return tune; }

    //==============================================================================
    /** CT: appends the MUSICREADER element (articulation, transpositions, last file) to the preferences element. */
    void saveSettings (juce::XmlElement& preferences) const;

    /** CT: takes the settings from a MUSICREADER element; the last file is
        remembered, not loaded. */
    void loadSettings (const juce::XmlElement& settings);

    /** ANY: owner calls of the player parameters, on the setter's thread. */
    void parameterChanged (VornParameter* parameter) override;

    /** CT: fills PLAYER_FILE_LIST with the ".bww" then the ".mid" files of the
        library folder and its subfolders, and selects the tune loaded last. */
    void refreshParameterList (VornParameter* parameter) override;

    /** CT: the files PLAYER_FILE_LIST offers, in item order (ids 2, 3, ...). */
    const juce::Array<juce::File>& getListedFiles() const noexcept { return listedFiles; }

private:
    void loadBww (const juce::File& file);
    void loadMidi (const juce::File& file);
    void setControlsEnabled (bool enabled, bool forNotation);
    void armFirstEntry() noexcept;
    int stepBwwPlayer (float elapsedSeconds) noexcept;
    int stepMidiPlayer (float elapsedSeconds, int candidateNote) noexcept;
    void advanceSeconds (float elapsedSeconds) noexcept;
    void publishPositionText() noexcept;
    void updateDuration();
    void showDuration();
    double secondsPerUnit() const noexcept;
    void waitWhilePaused();

    VornSource& engine;
    VornDoubleParameter &tempo, &articulation, &detune, &duration, &position, &positionSeconds, &commentVersion,
        &pitchBend;
    VornStringParameter &lastFile, &lastFileName, &durationText, &positionText, &title, &type;
    VornBoolParameter &isPlaying, &rewind;
    VornStringEnumParameter& fileList;

    TuneModel tune;
    juce::String typesetter { "abcm2ps" };
    int typesetterTimeout = AbcExport::defaultTypesetterTimeoutMilliseconds;
    std::unique_ptr<juce::MidiMessageSequence> midiEvents;
    double unitsPerTick = 1.0;
    double midiLength = 0.0;
    juce::Array<juce::File> listedFiles;

    std::atomic<bool> tuneLoaded { false }, silenceRequest { false }, loadSucceeded { false }, midi { false },
        loading { false };
    std::atomic<float> seekTarget { -1.0f };
    std::atomic<int> bwwTransposition { defaultBwwTransposition }, midiTransposition { defaultMidiTransposition };

    // Stepping state, the audio thread's while a tune plays.
    int index = 0;
    float posInEntry = 0.0f, entryLength = 0.0f, graceCarry = 0.0f, playedLength = 0.0f;
    int eventIndex = 0;
    double tickPosition = 0.0;

    // The position text is made on the message thread: making text allocates.
    DeferredWork deferred;
    static constexpr unsigned positionTextItem = 1u;

    JUCE_DECLARE_NON_COPYABLE (BWWReader)
};
