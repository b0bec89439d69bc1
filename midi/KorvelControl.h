#pragma once

#include "midi/FingeringMapList.h"
#include "midi/KorvelFiles.h"
#include "midi/SensorHistory.h"
#include "midi/SensorTake.h"
#include "params/VornParameterOwner.h"
#include "platform/AppFolders.h"
#include "platform/DeferredWork.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>

class MidiMapper;
class VornBoolParameter;
class VornDoubleParameter;
class VornNoteParameter;
class VornParameterManager;
class VornStringEnumParameter;

/** The sensor chanter: a MIDI chanter whose sensors report pressure levels
    and whose hole pattern (the fingering, 8 bits) arrives as controller 95
    (holes 1..7) or 94 (hole 8 closed too).

    In raw mode the engine hands every block's MIDI to processMidiBlock, which
    turns fingerings into chanter note-ons and note-offs through the fingering
    map (key 70 + the entry's note), sends the entry's pitch offset as pitch
    wheel, and turns sensor pressure into a glissando (controller 96 the
    target note, 97 the amount) and a pitch glide towards the note the moving
    sensor would give. In blocks without MIDI it supplies a queued preview of
    an edited map entry or the replay of the last played take.

    It also keeps the fingering map (".KRM" files) and the calibration of the
    device's ten sensor slots (".KRP" files), exchanges settings with the
    device through the default MIDI output (channel 1), watches the device's
    heartbeat (SENSOR_IS_KORVEL off 2 s after the last one) and keeps the map
    file and glissando settings in a preset's KORVEL element.

    Threads: processMidiBlock runs on the audio thread and sets parameters only
    quietly; everything else is the message thread's. The map the audio thread
    reads is an immutable snapshot replaced whole after every edit; the
    preview passes through a small hand-over the audio thread never waits on.
*/
class KorvelControl : public VornParameterOwner, private juce::ChangeListener, private EngineTimer
{
public:
    /** CT: claims the sensor parameters and listens to FONDAMENTAL,
        GLISSANDO_RATE and MIDI_CHANTER_TYPE_CURRENT; lists the map files of
        the library folder (map files are looked for there and in its
        subfolders). The mapper (which must outlive it) tells the current
        chanter type. */
    KorvelControl (VornParameterManager& manager, MidiMapper& mapper,
                   const juce::File& libraryFolder = AppFolders::getLibraryFolder());
    ~KorvelControl() override;

    /** RT: replaces block with its conversion. A block without events first
        gets the pending preview or the due replay messages. elapsedSeconds is
        the block's length. */
    void processMidiBlock (juce::MidiBuffer& block, float elapsedSeconds) noexcept;

    /** CT: applies a preset's KORVEL element (nullptr when the preset has none). */
    void loadPresetXml (const juce::XmlElement* korvel);

    /** CT: why a preset's KORVEL element cannot be applied as it stands, or
        empty when it can (or is nullptr): glissando_threshold or
        glissando_rate not wholly a number within the range of the parameter
        it sets (`KORVEL glissando_rate "9" is not a number from -5 to 5`). */
    Message refusalOfPresetXml (const juce::XmlElement* korvel) const;

    /** CT: appends the KORVEL element to a PRESET element. */
    void savePresetXml (juce::XmlElement& preset) const;

    /** CT (user edits): sends settings to the device, edits the map entry selected. */
    void parameterChanged (VornParameter* parameter) override;
    /** CT: for SENSOR_MAPPING_LIST lists the map files again. */
    void refreshParameterList (VornParameter* parameter) override;

    //==============================================================================
    /** The fingering map with its list and file operations (sensor screens). */
    FingeringMapList& getMap() noexcept { return map; }

    /** ANY: the list index of the matching entry with the fewest wildcards, or -1. */
    int bestMappingFor (int fingering) const noexcept { return map.bestMappingFor (fingering); }
    /** ANY: shows the selected entry in the map editing parameters (quietly). */
    void applySelectedMapping (bool withFingering) noexcept { map.applySelectedMapping (withFingering); }
    /** CT: a new entry (note 0, pitch 0) for the last fingering received, selected. */
    void addMappingFromSensors() { map.addMappingFor (fingering.load()); }
    /** CT: a new entry for all holes open, selected. */
    void addOpenMapping() { map.addMappingFor (0); }
    /** CT: the map files' folder. */
    juce::File getLibraryFolder() const { return map.getLibraryFolder(); }

    /** CT: the thresholds of slot 1..10 (0 outside). */
    int getOnThreshold (int slot) const noexcept;
    int getOffThreshold (int slot) const noexcept;

    /** CT: takes the thresholds of a calibration file and shows the selected
        slot's; sends nothing. An unreadable file changes nothing. */
    Status loadCalibrationFile (const juce::File& file);
    /** CT: writes the ten slots' thresholds. */
    Status saveCalibrationFile (const juce::File& file) const;
    /** CT: sends the ten slots' thresholds to the device, then reselects the selected slot. */
    void sendCalibration();

    /** CT: sends the device the 256-entry fingering table (about 1.3 s, blocking). */
    void sendFingeringTable() { map.sendFingeringTable (baseKey); }

    /** CT: selects again the map entry selected before the current one, when
        there was one; two calls in a row come back to the first. */
    void selectPreviousMapping() { map.selectPreviousMapping(); }

    /** CT: a developer's diagnostic: writes the device's note and pitch tables
        of the 256 fingerings as C++ array text to getFingeringTablesFile() and
        prints an analysis of the map (fingerings without an entry, entries no
        fingering reaches) on the standard output. */
    Status exportFingeringTables();

    /** Where exportFingeringTables writes: the program's temporary folder. */
    static juce::File getFingeringTablesFile();

    /** CT: the levels (controller 107/108) and second values (109/110) the
        device reported, newest first, at most SensorHistory::capacity. */
    std::vector<int> getLevelHistory() const { return levelHistory.getValues(); }
    std::vector<int> getSecondHistory() const { return secondHistory.getValues(); }

    /** ANY: the glissando amount factor (0..1) after clockSeconds of a
        glissando with this threshold in milliseconds: an S-curve reaching 1 at
        twice the threshold. */
    static double glissandoRamp (double clockSeconds, double thresholdMilliseconds) noexcept;

    /** Key of the chanter note that map note 0 sounds as. */
    static constexpr int baseKey = 70;
    /** currentNote and nextNote when there is none. */
    static constexpr int noNote = -1000;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    std::vector<VornParameter*> ownedParameters() const;

    // Conversion (audio thread)
    void injectPreview (juce::MidiBuffer& into) noexcept;
    void injectReplay (juce::MidiBuffer& into, double elapsed) noexcept;
    void handleAftertouch (const juce::MidiMessage& message, int pos, bool injected) noexcept;
    void handleHeartbeat (int value) noexcept;
    void handleSlotMessage (int controller, int value) noexcept;
    void handleFingering (const juce::MidiMessage& message, int pos, bool injected) noexcept;
    void emit (const juce::MidiMessage& message, int pos) noexcept;
    void clearSensorPitches (int except) noexcept;
    void applyFollowState() noexcept;

    // Device messages
    static void sendController (int number, int value) noexcept;
    static void sendTwoParts (int highController, int value) noexcept;
    void sendProgramChange (int program) noexcept;
    void sendStartFlags() noexcept;

    void queuePreview (bool withNote, int key, int pitch);
    void showSelectedSlot();
    KorvelFiles::Calibration currentCalibration() const noexcept;

    /** A number of the preset's KORVEL element, the parameter it sets and its
        value when absent, listed once for reading and checking. */
    struct PresetNumber
    {
        const char* name;
        VornDoubleParameter& parameter;
        double absent;
    };
    std::array<PresetNumber, 2> presetNumbers() const;

    MidiMapper& mapper;

    std::array<VornBoolParameter*, 9> sensors {};
    std::array<VornDoubleParameter*, 9> sensorPitches {};
    VornStringEnumParameter &sensorMapping, &mappingList, &selection;
    VornNoteParameter& sensorNote;
    VornNoteParameter& fondamental;
    VornDoubleParameter &sensorPitch, &level, &onThreshold, &offThreshold, &glissandoThreshold, &playSpeed,
        &glissandoRate;
    VornBoolParameter &calibrationOn, &calibrationSlow, &rawMode, &krmMode, &follow, &startChanter, &startDrones, &play,
        &isKorvel, &presetModified;
    juce::ChangeBroadcaster& chanterType;

    std::array<std::atomic<int>, 10> onThresholds {}, offThresholds {};

    // Conversion state (audio thread)
    std::atomic<int> fingering { 0 };
    int currentNote = noNote, nextNote = noNote;
    int glissPressure = -1;
    double glissClock = 0.0;
    int lastPitch = 0;
    std::atomic<int> lastProgram { 1 };
    struct Latch
    {
        int high = 0;
        bool received = false;
    };
    Latch levelLatch, secondLatch, onLatch, offLatch;
    SensorHistory levelHistory, secondHistory;
    SensorTake take;
    int replayIndex = -1;
    double playTime = 0.0;
    std::atomic<bool> replayRestart { false };

    // Preview hand-over: the message thread writes only while the audio
    // thread is not reading; the audio thread takes it only when pending.
    enum PreviewState
    {
        previewIdle,
        previewWriting,
        previewPending,
        previewReading
    };
    std::atomic<int> previewState { previewIdle };
    std::array<juce::MidiMessage, 2> previewQueue;
    int previewSize = 0;
    std::atomic<bool> previewLock { false };

    juce::MidiBuffer injected, output;

    enum DeferredItems : unsigned
    {
        heartbeatArrived = 1
    };
    FingeringMapList map;
    DeferredWork deferred;

    JUCE_DECLARE_NON_COPYABLE (KorvelControl)
};
