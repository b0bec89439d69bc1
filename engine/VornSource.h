#pragma once

#include "effects/VornHumanize.h"
#include "engine/PresetHost.h"
#include "midi/MidiMapperHost.h"
#include "params/ApplicationModel.h"
#include "params/VornParameterOwner.h"
#include "platform/AppFolders.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

class BlockProcessor;
class BWWReader;
class DeferredWork;
class EffectChain;
class EffectSource;
class EngineRecorder;
class EngineTuning;
class KorvelControl;
class LibraryCollection;
class Metronome;
class MidiMapper;
class PresetLibrary;
class PresetLoader;
class PreferencesFile;
class VornChanterSource;
class VornDroneSource;
class VornParameterManager;
struct EngineHandles;

/** The sound engine: the audio source the device plays, the MIDI input callback
    every enabled MIDI input feeds, the owner of the sound parameters, and the
    owner of every sound object: the chanter and drone voices, the valve noise,
    the metronome, the effect chain, the tune player, the MIDI mapper, the
    sensor chanter, the sound libraries, the preset folders and the recorders.

    Built once on the message thread after the application-wide model (see
    applicationCompanions), deleted once after it has been detached from the
    audio device. A preset is never loaded from a screen or from MIDI directly:
    its id goes into the pending preset (requestPreset) and a 100 ms timer loads
    it on the message thread once the audio blocks have faded the sound out,
    or at once when no device runs.

    Headless use (tools, tests): call prepareToPlay, then getNextAudioBlock in
    a loop, running the message loop between blocks so that the timers and the
    work handed off the audio thread get done. A render, whose sound must not
    depend on the clock, runs the blocks with renderNextBlock under an
    EngineTimer::RenderedTime and steps it between them: a pending preset
    then asks for the silence right after the block that requested it, and
    loads right after the block that faded the sound out.

    Thread tags: RT audio thread, CT message thread, ANY either, OFF never while
    blocks run.
*/
class VornSource : public juce::MidiMessageCollector,
                   public juce::AudioSource,
                   private juce::Timer,
                   public VornParameterOwner,
                   private juce::ChangeListener,
                   public MidiMapperHost,
                   public PresetHost
{
public:
    /** CT: builds the engine on the libraries of libraryFolder, reads the
        preferences and puts the start preset in force (loadStartPreset): the
        last preset, else 1001, or the first of the library that loads. With
        onlyPreset (an id) the start tries that preset alone, whatever the
        preferences say (a tool asked for it). Needs the application-wide
        model, built with applicationCompanions, for its whole life. */
    explicit VornSource (const juce::File& libraryFolder = AppFolders::getLibraryFolder(), int onlyPreset = -1);

    /** CT: after the engine has been detached from the audio device and the MIDI inputs. */
    ~VornSource() override;

    /** CT: what the application-wide model must bring up for an engine on
        libraryFolder: the MIDI mapper's chanter definitions. */
    static std::vector<ApplicationModel::Companion> applicationCompanions (const juce::File& libraryFolder
                                                                           = AppFolders::getLibraryFolder());

    //==============================================================================
    // Audio

    /** OFF: on every device start or change: prepares the voices, the effects
        and the work buffers, and resets the MIDI collector to sampleRate. */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;

    /** OFF: the device stopped; no block runs until the next prepareToPlay. */
    void releaseResources() override;

    /** RT: one audio block (see BlockProcessor): takes the MIDI that arrived for
        it from the collector and renders the region of the buffer. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& region) override;

    /** RT: one block as getNextAudioBlock renders it, with the MIDI of input
        (sample positions from 0) in place of what the MIDI inputs queued, for
        a caller that knows where in the block each message falls (a render
        from a file): the collector would place the messages by the wall
        clock. Messages are squashed as handleIncomingMidiMessage does. */
    void renderNextBlock (const juce::AudioSourceChannelInfo& region, const juce::MidiBuffer& input);

    /** ANY: between prepareToPlay and releaseResources. */
    bool isDeviceRunning() const noexcept { return deviceRunning.load(); }

    /** ANY: whether the last block since the last prepareToPlay ran on another
        thread than the caller's (the device's), so that blocks go on while the
        caller waits for them; false before the first. */
    bool blocksRunElsewhere() const noexcept;

    /** MIDI input threads: queues the message for the next block. A message
        longer than a channel message (SysEx) is queued as an empty SysEx:
        nothing in the engine reads its data, and every reader of the block
        (JUCE's keyboard state among them) would copy it to the heap. With no
        device running no block takes them: a program change then has the
        message thread hand the program changes queued to the MIDI mapper
        (the rest, unheard, is dropped), so it still chooses its preset. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** The meter value (0..7) of an RMS level, as LEVEL_LEFT and LEVEL_RIGHT show it. */
    static int levelToSegments (double level) noexcept;

    //==============================================================================
    // Playing

    /** ANY: starts (restarting, the selected note current) or stops the chanter,
        with the armed-recorder or automatic-stop step of the recorder. */
    void setChanterOn (bool on);

    /** CT: starts the chanter and note index on its melody channel (sample inspection). */
    void playChanterNote (int noteIndex);

    /** ANY: starts the drones (restarting sounding ones unless shortStart) or stops them. */
    void setDronesOn (bool on, bool shortStart);

    /** CT: applies AUDIO_OUTPUT_TYPE: 2 and 3 switch SPREAD_ON off and disable it
        and turn the mono-render switch on; 1 enables SPREAD_ON again. */
    void applyOutputType();

    //==============================================================================
    // Presets (PresetHost)

    /** CT: a new PRESET element of the current sound (the caller owns it). */
    std::unique_ptr<juce::XmlElement> createPresetXml() override;

    /** CT: applies a PRESET element; false when a voice could not be loaded. */
    bool loadPreset (const juce::XmlElement& preset);

    /** CT: loads the stored preset of id and publishes the preset parameters;
        a preset that cannot be loaded brings the previous one back. */
    void loadPresetById (int id) override;

    /** CT: the start's load (PresetLoader::loadStartPreset): the stored
        preset of id or, when it does not load, the first of the library that
        does, each tried once; the preset given to the constructor alone in
        place of id when there was one. The id in force, -1 when none loads;
        getStartPresetId keeps it. */
    int loadStartPreset (int id);
    int getStartPresetId() const noexcept { return startPresetId; }

    /** ANY: the pending preset: loaded by the timer, once the blocks have
        faded the sound out when a device runs (in a render, once a block
        has seen it). */
    void requestPreset (int id) override;

    /** ANY: the pending preset id (-1 none), and whether a preset is being loaded
        (the blocks are silent meanwhile). */
    int getPendingPresetId() const noexcept;
    bool isLoadingPreset() const noexcept;

    /** CT: copy the effects, or the scale, drone chord and chanter mode, of the
        stored preset of id into the current sound (effects and tuning screens);
        the preset is then modified. Nothing for an id naming no preset. */
    void applyPresetEffects (int id);
    void applyPresetVoices (int id);

    /** CT: program numbers of presets (counted from 1, -1 none), kept in the
        application-wide program-change list of the MIDI settings;
        saveProgramChanges writes the configuration that holds it. */
    int getProgramNumberForPreset (const juce::String& presetName) override;
    void setProgramNumberForPreset (const juce::String& presetName, int number) override;
    void assignProgramToCurrentPreset (int number) override;
    void saveProgramChanges() override;

    //==============================================================================
    // Preferences

    /** ANY: writes the preferences file (local/vorn_prefs.xml of the library);
        skipped while the engine is being built. Asked from the audio thread or
        another thread than the message thread, it is written there shortly
        after, once for any number of requests. */
    void savePreferences();

    /** CT: reads the preferences file and applies it, the last preset among
        them (done once by the constructor). */
    void readPreferencesFile();

    /** CT: the preferences file: its device setup for the audio device
        manager, its errors, and the read-only switch for tools. */
    PreferencesFile& getPreferences() const noexcept { return *preferences; }

    //==============================================================================
    // Parts (the screens and tools reach them here)

    /** ANY */
    VornParameterManager& getParameters() const noexcept { return *parameters; }
    const EngineHandles& getHandles() const noexcept { return *handles; }
    juce::File getLibraryFolder() const { return libraryFolder; }
    juce::String getLibraryPath() const { return libraryFolder.getFullPathName(); }
    LibraryCollection& getLibraries() const noexcept { return *libraries; }
    PresetLibrary& getPresetLibrary() const noexcept { return *presetLibrary; }
    EffectChain& getEffects() const noexcept { return *effects; }
    VornHumanize::Factors& getHumanizeFactors() noexcept { return humanizeFactors; }
    VornChanterSource& getChanter() const noexcept { return *chanter; }
    VornDroneSource& getDrones() const noexcept { return *drones; }
    EffectSource& getValve() const noexcept { return *valve; }
    Metronome& getMetronome() const noexcept { return *metronome; }
    BWWReader& getTunePlayer() const noexcept { return *tunePlayer; }
    MidiMapper& getMidiMapper() const noexcept { return *midiMapper; }
    KorvelControl& getKorvelControl() const noexcept { return *korvel; }
    EngineRecorder& getRecorder() const noexcept { return *recorder; }
    EngineTuning& getTuning() const noexcept { return *tuning; }
    BlockProcessor& getBlockProcessor() const noexcept { return *processor; }
    /** The on-screen keyboard (piano screen); merged into every block. */
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    /** The work the audio thread hands to the message thread, one bit each. */
    enum DeferredItem : unsigned
    {
        deferredPresetTimer = 1u << 0, ///< start the pending-preset timer (in a render: try the pending preset)
        deferredTransposition = 1u << 1, ///< apply a tone change to the tuning
        deferredPreferencesSave = 1u << 2, ///< write the preferences file
        deferredGlissandoNoteReport = 1u << 3, ///< print the glissando note received
        deferredGlissandoReport = 1u << 4, ///< print the glissando value received
        deferredPresetLoad = 1u << 5, ///< load the pending preset: the sound has faded out
        deferredProgramChanges = 1u << 6 ///< no device runs: hand the queued program changes to the mapper
    };

    /** ANY: asks the message thread for work the audio thread may not do (DeferredItem bits). */
    void requestDeferredWork (unsigned items) noexcept;

    /** ANY: true from the start of construction to its end. */
    bool isBuilding() const noexcept { return building.load(); }

    //==============================================================================
    /** ANY: the owner calls of the engine's parameters, on the setter's thread. */
    void parameterChanged (VornParameter* parameter) override;

    // MidiMapperHost
    int getChanterReferenceNote() const override;
    bool chanterHasNote (int note) const override;
    void stopChanterForPanic() override;
    void stopRecorderForPanic() override;
    void selectPresetNamed (const juce::String& presetName) override;

private:
    void timerCallback() override;
    void processBlock (const juce::AudioSourceChannelInfo& region) noexcept;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void runDeferredWork (unsigned items);
    /** CT: while no device runs (none can start meanwhile: devices start on
        this thread), the program changes the MIDI inputs queued go through
        the mapper as a block would take them. */
    void takeProgramChangesWithoutDevice();
    void reportGlissando (unsigned items) const;
    void loadInstruments();
    void writePreferencesFile();

    std::atomic<bool> building { true }, dismantling { false }, deviceRunning { false };
    std::atomic<juce::Thread::ThreadID> blockThread { nullptr }; // of the last block since prepareToPlay
    const int onlyStartPreset;
    int startPresetId = -1;

    std::unique_ptr<EngineRecorder> recorder;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<BlockProcessor> processor;
    std::unique_ptr<DeferredWork> deferred;
    juce::MidiBuffer blockMidi;

    std::unique_ptr<VornParameterManager> parameters;
    const juce::File libraryFolder;
    std::unique_ptr<LibraryCollection> libraries;
    std::unique_ptr<EngineHandles> handles;
    std::unique_ptr<PresetLibrary> presetLibrary;
    std::unique_ptr<PresetLoader> presets;
    std::unique_ptr<PreferencesFile> preferences;
    VornHumanize::Factors humanizeFactors;
    std::unique_ptr<EffectChain> effects;
    std::unique_ptr<VornChanterSource> chanter;
    std::unique_ptr<VornDroneSource> drones;
    std::unique_ptr<EffectSource> valve;
    std::unique_ptr<Metronome> metronome;
    std::unique_ptr<BWWReader> tunePlayer;
    std::unique_ptr<MidiMapper> midiMapper;
    std::unique_ptr<EngineTuning> tuning;
    std::unique_ptr<KorvelControl> korvel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornSource)
};
