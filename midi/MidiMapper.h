#pragma once

#include "midi/ChanterModes.h"
#include "midi/KeyboardNoteStack.h"
#include "midi/LastMidiEvent.h"
#include "midi/MidiChanterDefinitionList.h"
#include "midi/MidiConsole.h"
#include "midi/MidiMapperHost.h"
#include "midi/PublishedNoteMap.h"
#include "params/VornParameterOwner.h"
#include "platform/AppFolders.h"
#include "platform/DeferredWork.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

class VornBoolParameter;
class VornDoubleParameter;
class VornEnumParameter;
class VornNoteEnumParameter;
class VornNoteParameter;
class VornParameter;
class VornParameterManager;
class VornStringEnumParameter;
class VornStringParameter;

/** The engine's interpreter of incoming MIDI.

    Every message of an audio block passes through handleIncomingMessage: the
    control path applies assigned controllers and notes (the drone switch, for
    one) and the panic controller; channel 16 carries the on-screen piano; the
    chanter path rewrites a MIDI chanter's notes into the engine's note space
    through the chanter definition and the chanter mode in force; the keyboard
    path plays a MIDI keyboard with last-note priority. Pitch bends bend the
    chanter by up to a semitone.

    The mapper keeps no setting of its own: it works through the engine's
    parameters (chanter type, mode, note lists, activity indicators) and the
    application-wide MIDI preferences (channels, default chanter type, reference
    note), reacting to their changes as their owner or listener.

    Per block the engine calls, on the audio thread: beginBlock once, then
    handleIncomingMessage for every message in order, then
    updateLastEventDisplay (true for a block without MIDI, false after one
    with MIDI). It reads getCurrentDefinition (raw sensor types),
    chanterModeOffset (glissando target) and getLastChanterBend (MIDI
    recording) whenever it needs them.
*/
class MidiMapper : public VornParameterOwner, private EngineTimer, private juce::ChangeListener
{
public:
    //==============================================================================
    /** CT: the first call fills the application-wide MIDI state: the channel
        lists, the chanter definitions (built-in ones and every ".CTM" file under
        libraryFolder) and MIDI_CHANTER_TYPE_DEFAULT; later calls only count.
        Needs the application-wide MIDI parameters. */
    static void acquireGlobals (const juce::File& libraryFolder = AppFolders::getLibraryFolder());

    /** CT: counts down; the last call forgets every definition. */
    static void releaseGlobals();

    /** ANY: the application-wide definitions, sorted by name. */
    static const MidiChanterDefinitionList& getDefinitions() noexcept;

    //==============================================================================
    /** CT: claims the engine's MIDI parameters, fills their lists, builds the
        chanter modes, puts the default chanter type in force and starts the
        200 ms timer. Needs acquireGlobals first. */
    MidiMapper (MidiMapperHost& host, VornParameterManager& parameters);
    ~MidiMapper() override;

    //==============================================================================
    /** RT: at the start of every audio block; carries out a panic asked for
        from the message thread. */
    void beginBlock() noexcept;

    /** RT: interprets one message and may rewrite it in place. True when it is
        now a chanter message for the engine (a note-on or note-off in the
        engine's note space, or a pitch bend already applied); false when the
        control path used it or it concerns nobody. */
    bool handleIncomingMessage (juce::MidiMessage& message) noexcept;

    /** RT: idle true once for every block without MIDI (the last event is
        forgotten from the 1001st such block in a row); false after a block that
        carried messages. */
    void updateLastEventDisplay (bool idle) noexcept;

    /** ANY: the chanter definition in force, or nullptr for none (a configured
        type whose ".CTM" file is gone). */
    const MidiChanterDefinition* getCurrentDefinition() const noexcept;

    /** ANY: the offset that the chanter mode in force adds to a chanter note
        offset (counted from the chanter's reference note). */
    int chanterModeOffset (int offset) const noexcept { return activeMap.offsetForNote (offset); }

    /** ANY: the last accepted 14-bit pitch bend of the chanter channel (8192 centre). */
    int getLastChanterBend() const noexcept { return lastChanterBend.load(); }

    //==============================================================================
    /** CT: puts the definition with this id in force (the first in name order).
        fromUser also applies the device's channels and drone and glissando
        assignments and writes the configuration. An unknown id changes nothing
        but the visibility of SENSOR_IS_KORVEL. */
    void selectChanterType (int id, bool fromUser);

    /** CT: makes the current type follow MIDI_CHANTER_TYPE_DEFAULT (item 1000). */
    void useDefaultChanterType (bool quiet);

    /** CT: makes the mode with this id current (-2 custom, 0..16 built-in; -1
        switches the alteration off and takes mode 0). An unknown id warns and
        keeps the current mode. */
    void selectChanterMode (int id);

    /** CT: recomputes the note map in force, the visibility of the mode
        parameters and the note lists MIDI_CHANTER_IN_NOTE and
        MIDI_CHANTER_OUT_NOTE. The engine calls it after a preset load and when
        the chanter's transposition changes. */
    void refreshChanterNoteMap();

    /** CT: gives note index of the definition in force this alteration
        (semitones) in the note map in force and in the custom mode; with
        selectCustom the custom mode becomes current. */
    void setNoteAlteration (int index, int alteration, bool selectCustom);

    /** ANY: the alteration of note index in the note map in force (0 outside the definition). */
    int alterationOfNote (int index) const noexcept;

    /** ANY: the engine note that note index of the definition in force sounds as. */
    int outputNoteOfIndex (int index) const noexcept;

    /** CT: all notes off: the chanter and the drones stop, an automatic recording
        ends and the keyboard stack empties, at the start of the next audio block. */
    void panic() noexcept { panicRequested.store (true); }

    /** CT: before a preset's MIDI settings are applied: empty note map, default
        chanter type, alteration and pitch bend on, glissando off. */
    void resetPresetSettings();

    //==============================================================================
    /** CT: appends the preset's MIDI element (chanter type, pitch bend,
        emphasis, glissando, alteration, and the custom mode's pairs while the
        custom mode is current) to a PRESET element. */
    void savePresetXml (juce::XmlElement& parent) const;

    /** CT: applies a preset's MIDI element; the engine calls
        resetPresetSettings first and selects the preset's MODE after it. */
    void loadPresetXml (const juce::XmlElement& element);

    /** CT: why a preset's MIDI element cannot be applied as it stands, or
        empty when it can: PitchbendEmphasizer not wholly a number within
        PITCHBEND_EMPHASIZER's range, controlerType beyond int, or a note map
        that Transposer::refusalOfMaps refuses, after the tags
        (`MIDI PitchbendEmphasizer "500" is not a number from -100 to 400`). */
    Message refusalOfPresetXml (const juce::XmlElement& element) const;

    //==============================================================================
    /** CT: unassigns the record selected in MIDI_CONTROL_PARAMETER (the
        configuration is written at the next change or at shut-down). */
    void clearSelectedControlAssignment();

    /** CT: program numbers (counted from 1) of presets, in the application-wide
        ProgramChangeList; -1 for a preset without one. */
    static int programNumberForPreset (const juce::String& presetName);
    static void setProgramNumberForPreset (const juce::String& presetName, int number);

    /** CT: gives PRESET_NAME this number (taking it from any other preset)
        and shows it in PRESET_PC_VALUE (hidden when negative). */
    void assignProgramToCurrentPreset (int number);
    int programNumberOfCurrentPreset() const;

    /** CT: PRESET_NAME loses its number; learning stops; the configuration is written. */
    void removeCurrentPresetProgram();

    /** CT: a program change the blocks received and left to the message
        thread is handed to the host now rather than at the next poll (a
        preset load about to start takes the last one asked into account). */
    void takeProgramChange();

    /** CT: the MIDI console (MIDI_LAST_INPUT). */
    MidiConsole& getConsole() noexcept { return console; }

    /** CT: the chanter modes (index 0 the custom mode) and the index of the current one. */
    const ChanterModes& getChanterModes() const noexcept { return modes; }
    int getCurrentModeIndex() const noexcept { return currentModeIndex; }

    /** CT: whether the current type follows MIDI_CHANTER_TYPE_DEFAULT. */
    bool isFollowingDefault() const noexcept { return followsDefault; }

    /** CT: the last-event text as MIDI_LAST_EVENT shows it. */
    juce::String getLastEventText() const { return lastEvent.getText(); }

    /** CT: the 200 ms tick: resets the activity indicators and publishes the last
        event to MIDI_LAST_EVENT (texts are built here, never on the audio thread). */
    void timerCallback() override;

    /** ANY: owner calls of the engine's MIDI parameters, on the setter's thread. */
    void parameterChanged (VornParameter* parameter) override;

private:
    //==============================================================================
    bool handleControlMessage (const juce::MidiMessage& message) noexcept;
    bool learnControl (const juce::MidiMessage& message) noexcept;
    void chanterLearnTick();
    void showPresetProgram (int number);

    /** What a control message leaves to the message thread, one bit each. */
    enum FollowUp : unsigned
    {
        followUpEditor = 1u << 0, ///< a record was learnt: show it, write the configuration
        followUpProgramLearnt = 1u << 1, ///< learntProgram goes to the current preset
        followUpProgramSelected = 1u << 2 ///< selectedProgram's preset becomes the pending preset
    };
    void runFollowUp (unsigned items);
    bool handleChanterMessage (juce::MidiMessage& message) noexcept;
    bool handleKeyboardMessage (juce::MidiMessage& message, bool fromChannel16) noexcept;
    void applyPitchBend (int value) noexcept;
    void panicNow() noexcept;

    static bool channelMatches (const VornEnumParameter& channelList, int channel) noexcept;
    static void markUsed (VornDoubleParameter& activity) noexcept;
    static void markUnused (VornDoubleParameter& activity) noexcept;

    void remapUnplayableNotes (const MidiChanterDefinition& definition, Transposer& map);
    void refreshControlEditor();
    std::vector<VornParameter*> ownedParameters();
    void markPresetModified();
    void writeConfiguration();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    MidiMapperHost& host;
    VornParameterManager& parameters;

    LastMidiEvent lastEvent;
    int idleBlocks = 0;
    double learnRemaining = 0.0;
    std::atomic<int> learntProgram { -1 }, selectedProgram { -1 };

    ChanterModes modes;
    PublishedNoteMap activeMap;
    int currentModeIndex = 1;

    std::atomic<int> currentDefinitionIndex { -1 };
    bool followsDefault = true;

    int keyboardNote = -1;
    KeyboardNoteStack heldNotes;
    std::atomic<int> lastChanterBend { 8192 };
    std::atomic<bool> panicRequested { false };

    // The engine's parameters (not owned).
    VornStringEnumParameter &chanterTypeCurrent, &chanterMode, &controlSwitchType, &controlParameter, &controlCcNote;
    VornDoubleParameter &chanterDetune, &controlActivity, &keyboardActivity, &chanterActivity, &pitchBend, &glissando,
        &pitchbendEmphasizer;
    VornNoteParameter &controlValue, &nextNote, &glissandoNote, &currentNote;
    VornBoolParameter &controlInversed, &chanterPitchBend, &midiGlissando, &chanterAlteration, &chanterLearn,
        &sensorIsKorvel, &sensorKrmMode, &droneOn, &presetModified;
    VornNoteEnumParameter &chanterInNote, &chanterOutNote;
    VornStringParameter &lastEventParameter, &chanterLearnTimer, &presetName;

    // The application-wide MIDI preferences.
    VornStringEnumParameter &chanterTypeDefault, &chanterChannel, &keyboardChannel, &controlChannel;
    VornNoteParameter& bb3Equiv;
    VornBoolParameter &modeManagementOn, &chanterOn, &keyboardOn;
    VornDoubleParameter& keyboardDetune;

    VornBoolParameter &controlLearn, &presetLearn, &consoleActive;
    VornDoubleParameter& presetProgram;
    MidiConsole console;

    // The parameter each MIDI assignment record drives, by record index.
    std::vector<VornParameter*> controlledParameters;

    // A switch of MIDI_CHANTER_ALTERATION on the audio thread: the note map is rebuilt on the message thread.
    DeferredWork noteMapRefresh { [this] (unsigned) { refreshChanterNoteMap(); } };
    DeferredWork followUp { [this] (unsigned items) { runFollowUp (items); } };

    JUCE_DECLARE_NON_COPYABLE (MidiMapper)
};
