/*
 * Builds and runs the whole engine: the constructor creates parameters, handles, libraries,
 * presets, voices, effects, MIDI mapping and tuning in an order set by what each part needs, and
 * the destructor takes them down. Audio blocks take their MIDI from the inherited message
 * collector or from a host buffer, then pass it to BlockProcessor inside an AudioThreadGate block.
 * Work asked for inside a block or off the message thread is posted as bits to DeferredWork and
 * run on the message thread by runDeferredWork, which also drives the preset-load timer.
 * parameterChanged and changeListenerCallback turn edits of the engine handles into calls on the
 * recorder, tuning, voices and preferences.
 */
#include "engine/VornSource.h"

#include "effects/EffectChain.h"
#include "effects/EffectSource.h"
#include "effects/Metronome.h"
#include "engine/AudioThreadGate.h"
#include "engine/BlockProcessor.h"
#include "engine/EngineHandles.h"
#include "engine/EngineRecorder.h"
#include "engine/EngineTuning.h"
#include "engine/LibraryCollection.h"
#include "engine/MonoRender.h"
#include "engine/PreferencesFile.h"
#include "engine/PresetLibrary.h"
#include "engine/PresetLoader.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "midi/KorvelControl.h"
#include "midi/MidiMapper.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"
#include "platform/DeferredWork.h"
#include "platform/EngineTimer.h"
#include "platform/MessageThread.h"
#include "tunes/BWWReader.h"

namespace
{
// The interval at which timerCallback retries a pending preset load.
constexpr int presetTimerMilliseconds = 100;

/** Room for the MIDI of one block, so taking it from the collector never allocates. */
constexpr int blockMidiBytes = 8192;

/** What stands for a message longer than a channel message (SysEx). */
constexpr juce::uint8 emptySysEx[] = { 0xf0, 0xf7 };

// A message longer than a three-byte channel message counts as squashed: a 3-byte note-on passes,
// and a 6-byte SysEx does not.
bool isSquashed (int size) noexcept
{
    return size > 3;
}
} // namespace

VornSource::VornSource (const juce::File& folder, int onlyPreset)
    : onlyStartPreset (onlyPreset)
    , recorder (std::make_unique<EngineRecorder> (*this))
    , processor (std::make_unique<BlockProcessor> (*this))
    , deferred (std::make_unique<DeferredWork> ([this] (unsigned items) { runDeferredWork (items); }))
    , parameters (std::make_unique<VornParameterManager> (false))
    , libraryFolder (folder)
{
    // The collector gets a sample rate before any message can arrive; prepareToPlay resets it with
    // the device's rate.
    reset (44100.0);
    blockMidi.ensureSize (blockMidiBytes);

    libraries = std::make_unique<LibraryCollection> (libraryFolder);
    libraries->appendStoredLibraries();

    // The handles claim their parameters before the preset parts and voices that use them are
    // built.
    handles = std::make_unique<EngineHandles> (*parameters);
    handles->takeOwnership (*this);
    handles->recorderIsRecording.setEnabled (false);
    handles->recorderLastFile.setHidden (true);
    presetLibrary = std::make_unique<PresetLibrary> (*this, *parameters, libraryFolder);
    presets = std::make_unique<PresetLoader> (*this);
    preferences = std::make_unique<PreferencesFile> (*this);

    handles->presetName.setValue ("presetpardefaut2016", false);

    effects = std::make_unique<EffectChain> (*parameters, humanizeFactors);

    // The chanter is built before the valve, tuning and loadInstruments, all of which take it.
    chanter = std::make_unique<VornChanterSource> (*parameters);
    chanter->setTransitionTime (4.6);
    chanter->setCrossfadeShare (41.0);
    chanter->setDipLevel (0.456);

    drones = std::make_unique<VornDroneSource> (*parameters);
    valve = std::make_unique<EffectSource> (*chanter, *drones, *parameters, libraries->getValveLibrary());
    metronome = std::make_unique<Metronome> (*parameters, libraries->getMetronomeLibrary(), *this);
    tunePlayer = std::make_unique<BWWReader> (*parameters, *this);
    midiMapper = std::make_unique<MidiMapper> (*this, *parameters);
    // Tuning takes the handles, both voices and the MIDI mapper, so it is built after all of them;
    // its callback saves the preferences.
    tuning = std::make_unique<EngineTuning> (*handles, *chanter, *drones, *midiMapper, [this] { savePreferences(); });

    loadInstruments();
    presetLibrary->loadPresetLists (*libraries);
    presetLibrary->rebuildPresetParameters();

    korvel = std::make_unique<KorvelControl> (*parameters, *midiMapper, libraryFolder);

    // The preferences name the start preset, loaded once.
    readPreferencesFile();

    // applyOutputType runs once here for the value already set, and again on each change through
    // changeListenerCallback.
    handles->audioOutputType.addChangeListener (this);
    handles->midiVelocity.addChangeListener (this);
    applyOutputType();
    handles->metronomeBeat.addChangeListener (this);
    handles->sensorGlissandoThreshold.addChangeListener (this);

    // Until this point savePreferences does nothing, so the construction steps write no file.
    building.store (false);
    recorder->startThread();
}

VornSource::~VornSource()
{
    // Set first, so runDeferredWork and parameterChanged ignore everything from here on; the timer
    // and the deferred work stop before any part goes.
    dismantling.store (true);
    stopTimer();
    deferred.reset();

    handles->audioOutputType.removeChangeListener (this);
    handles->sensorGlissandoThreshold.removeChangeListener (this);
    handles->midiVelocity.removeChangeListener (this);
    handles->metronomeBeat.removeChangeListener (this);

    korvel.reset();
    savePreferences();

    // Tuning goes before the voices and the MIDI mapper it refers to.
    tuning.reset();
    drones.reset();
    chanter.reset();
    valve.reset();
    metronome.reset();
    midiMapper.reset();
    tunePlayer.reset();
    effects.reset();
    libraries.reset();
    presetLibrary.reset();
    // The recorder's thread stops before the recorder is destroyed.
    recorder->stopThread();
    recorder.reset();
    processor.reset();

    // Nothing renders any more: the next engine starts from the stereo default.
    MonoRender::set (false);
    // The handles give up their parameters before they are destroyed; the manager goes last, since
    // the other parts refer to it.
    handles->releaseOwnership (*this);
    preferences.reset();
    presets.reset();
    handles.reset();
    parameters.reset();
}

std::vector<ApplicationModel::Companion> VornSource::applicationCompanions (const juce::File& libraryFolder)
{
    // A single companion: acquires the MIDI mapping globals from the library folder, and releases
    // them again.
    return { { [libraryFolder] { MidiMapper::acquireGlobals (libraryFolder); },
               [] { MidiMapper::releaseGlobals(); } } };
}

void VornSource::loadInstruments()
{
    // Each library adds its drone instruments, then its chanter instruments. This order fixes the
    // instrument indices, and with them the drone sample item ids.
    for (int i = 0; i < libraries->size(); ++i)
    {
        auto& library = (*libraries)[i];
        for (auto& name : library.getDroneNames())
            drones->addInstrument (name, &library);
        for (auto& name : library.getChanterNames())
            chanter->addInstrument (name, &library);
    }
}

//==============================================================================
void VornSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    // No block has run on the new device yet, so blocksRunElsewhere stays false until the first
    // block stores its thread.
    blockThread.store (nullptr);
    reset (sampleRate);
    recorder->prepare (sampleRate);
    chanter->prepareToPlay (samplesPerBlockExpected, sampleRate);
    drones->prepareToPlay (samplesPerBlockExpected, sampleRate);
    valve->prepareToPlay (samplesPerBlockExpected, sampleRate);
    metronome->prepareToPlay (samplesPerBlockExpected, sampleRate);
    effects->prepare (sampleRate, samplesPerBlockExpected);
    processor->prepare (samplesPerBlockExpected, sampleRate);
    // Marked running only after every part is prepared.
    deviceRunning.store (true);
}

void VornSource::releaseResources()
{
    // Only the flag changes; the parts keep their buffers.
    deviceRunning.store (false);
}

bool VornSource::blocksRunElsewhere() const noexcept
{
    const auto thread = blockThread.load (std::memory_order_relaxed);
    // True only when a block has run on a thread other than the caller's; before any block, or on
    // the block thread itself, it is false.
    return thread != nullptr && thread != juce::Thread::getCurrentThreadId();
}

void VornSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& region)
{
    blockMidi.clear();
    // Takes the messages the collector holds for this block's length into the buffer.
    removeNextBlockOfMessages (blockMidi, region.numSamples);
    processBlock (region);
}

void VornSource::renderNextBlock (const juce::AudioSourceChannelInfo& region, const juce::MidiBuffer& input)
{
    blockMidi.clear();
    // Copies the host's MIDI, putting emptySysEx at the same sample position in place of each
    // squashed message, so the timing is kept.
    for (const auto event : input)
    {
        if (isSquashed (event.numBytes))
            blockMidi.addEvent (emptySysEx, 2, event.samplePosition);
        else
            blockMidi.addEvent (event.data, event.numBytes, event.samplePosition);
    }
    processBlock (region);
}

void VornSource::processBlock (const juce::AudioSourceChannelInfo& region) noexcept
{
    // While this scope lives, AudioThreadGate::isInsideBlock is true, and savePreferences and
    // parameterChanged use it to defer their work.
    const AudioThreadGate::ScopedBlock block;
    blockThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    const juce::ScopedNoDenormals noDenormals;
    processor->process (*region.buffer, blockMidi, region.startSample, region.numSamples);
}

void VornSource::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    if (!isSquashed (message.getRawDataSize()))
    {
        // With no device running, no block takes a program change from the collector, so the
        // message thread is asked to pass it to the mapper.
        MidiMessageCollector::handleIncomingMidiMessage (source, message);
        if (message.isProgramChange() && !isDeviceRunning())
            requestDeferredWork (deferredProgramChanges);
        return;
    }

    // A long message enters the collector as emptySysEx with the original time stamp.
    MidiMessageCollector::handleIncomingMidiMessage (source, juce::MidiMessage (emptySysEx, 2, message.getTimeStamp()));
}

void VornSource::takeProgramChangesWithoutDevice()
{
    // A render runs blocks of its own, which take every message.
    if (isDeviceRunning() || EngineTimer::followsRenderedTime())
        return;

    // The collector keeps the messages of the last second or so; a block
    // this long takes them all.
    constexpr int everything = 1 << 16;
    juce::MidiBuffer queued;
    // Every other message taken here is dropped.
    removeNextBlockOfMessages (queued, everything);
    for (const auto event : queued)
        if (auto message = event.getMessage(); message.isProgramChange())
            midiMapper->handleIncomingMessage (message);
}

int VornSource::levelToSegments (double level) noexcept
{
    return BlockProcessor::levelToSegments (level);
}

//==============================================================================
void VornSource::setChanterOn (bool on)
{
    if (on)
    {
        processor->startChanter();
        return;
    }
    processor->stopChanter();
    // Stopping the chanter also stops the recorder.
    recorder->stopRecording (false);
}

void VornSource::playChanterNote (int noteIndex)
{
    setChanterOn (true);
    processor->playNote (noteIndex);
}

void VornSource::setDronesOn (bool on, bool shortStart)
{
    if (!on)
    {
        drones->stopAllNotes();
        recorder->stopRecording (false);
        return;
    }
    // A short start passes false to start, and a normal one passes true.
    drones->start (!shortStart);
    recorder->startArmedRecording (false);
}

void VornSource::applyOutputType()
{
    const int type = handles->audioOutputType.getSelectedId();
    // Output types 2 and 3 use the left channels only: spread is switched off quietly and
    // disabled, and rendering goes mono.
    const bool leftChannelsOnly = type == 2 || type == 3;
    if (leftChannelsOnly)
        handles->spreadOn.setValue (false, true);
    handles->spreadOn.setEnabled (!leftChannelsOnly);
    MonoRender::set (leftChannelsOnly);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> VornSource::createPresetXml()
{
    return presets->createPresetXml();
}

bool VornSource::loadPreset (const juce::XmlElement& preset)
{
    return presets->loadPreset (preset);
}

void VornSource::loadPresetById (int id)
{
    presets->loadPresetById (id);
}

int VornSource::loadStartPreset (int id)
{
    // A start preset given to the constructor (0 or more) wins over id: with onlyPreset 5, preset
    // 5 loads whatever id is, and the second argument is false.
    const bool only = onlyStartPreset >= 0;
    startPresetId = presets->loadStartPreset (only ? onlyStartPreset : id, !only);
    return startPresetId;
}

void VornSource::requestPreset (int id)
{
    presets->requestPreset (id);
    // The timer that loads it starts from here too, not only from the blocks
    // that see the request: without a device, or while the device has
    // stopped, no block runs, and the loader then loads at once (nothing can
    // be heard), as it does once a device has begun no block for a while
    // since it started. With blocks running it asks them to fade the sound
    // out first, as their own request would. A render's blocks see every
    // request, and its loads follow the blocks only.
    if (deferred != nullptr && !EngineTimer::followsRenderedTime())
        deferred->request (deferredPresetTimer);
}

int VornSource::getPendingPresetId() const noexcept
{
    return presets->getPendingId();
}

bool VornSource::isLoadingPreset() const noexcept
{
    return presets->isLoading();
}

void VornSource::applyPresetEffects (int id)
{
    presets->applyPresetEffects (id);
}

void VornSource::applyPresetVoices (int id)
{
    presets->applyPresetVoices (id);
}

int VornSource::getProgramNumberForPreset (const juce::String& presetName)
{
    return MidiMapper::programNumberForPreset (presetName);
}

void VornSource::setProgramNumberForPreset (const juce::String& presetName, int number)
{
    MidiMapper::setProgramNumberForPreset (presetName, number);
}

void VornSource::assignProgramToCurrentPreset (int number)
{
    midiMapper->assignProgramToCurrentPreset (number);
}

void VornSource::saveProgramChanges()
{
    VornParameterManager::saveConfig();
}

void VornSource::selectPresetNamed (const juce::String& presetName)
{
    const int id = presetLibrary->findPresetId (presetName);
    // An unknown name (-1), or the preset already current, cancels any pending request instead of
    // asking again.
    if (id >= 0 && id != presetLibrary->getCurrentId())
        requestPreset (id);
    else
        presets->cancelPendingPreset();
}

void VornSource::timerCallback()
{
    // Retries every 100 ms until the loader reports that the pending preset is loaded.
    if (presets->loadPendingPreset())
        stopTimer();
}

//==============================================================================
void VornSource::savePreferences()
{
    // Nothing is written while the engine is being built.
    if (building.load())
        return;

    // Files are written on the message thread only; requests made meanwhile
    // on other threads become one write.
    const bool elsewhere = juce::MessageManager::getInstanceWithoutCreating() != nullptr && !MessageThread::isCurrent();
    // Inside a block, or off the message thread while a message manager exists, the write is
    // deferred; without a message manager it happens at once.
    if (AudioThreadGate::isInsideBlock() || elsewhere)
    {
        if (deferred != nullptr)
            deferred->request (deferredPreferencesSave);
        return;
    }
    writePreferencesFile();
}

void VornSource::readPreferencesFile()
{
    preferences->read();
}

void VornSource::writePreferencesFile()
{
    preferences->write();
}

void VornSource::requestDeferredWork (unsigned items) noexcept
{
    deferred->request (items);
}

void VornSource::runDeferredWork (unsigned items)
{
    // Once dismantling has begun, no deferred item runs.
    if (dismantling.load())
        return;
    // The blocks ask for the load once they have faded the sound out. A render
    // also tries at once when they ask for the pending preset, rather than on
    // the 100 ms timer, so the moment a preset loads depends on the blocks
    // only (they ask again after every block until it has loaded).
    const bool tryNow = (items & deferredPresetLoad) != 0
        || ((items & deferredPresetTimer) != 0 && EngineTimer::followsRenderedTime());
    // The timer starts only when this call will not try the load itself and the timer is not
    // already running. For example, with live blocks deferredPresetTimer alone starts it, while
    // during a render the load is tried at once.
    if ((items & deferredPresetTimer) != 0 && !tryNow && !isTimerRunning())
        startTimer (presetTimerMilliseconds);
    if (tryNow && presets->loadPendingPreset())
        stopTimer();
    // Each remaining bit is handled on its own, so requests gathered before this run are served in
    // one call.
    if ((items & deferredProgramChanges) != 0)
        takeProgramChangesWithoutDevice();
    if ((items & deferredTransposition) != 0)
        tuning->toneChanged();
    if ((items & deferredPreferencesSave) != 0)
        savePreferences();
    // Reports run last, for whichever of the two report bits are set.
    reportGlissando (items);
}

void VornSource::reportGlissando (unsigned items) const
{
    const auto& h = *handles;
    // DBG compiles to nothing outside debug builds, which would leave h unused.
    juce::ignoreUnused (h);
    if ((items & deferredGlissandoNoteReport) != 0)
    {
        DBG ("glissando note received : " << h.glissandoNote.getValue());
    }
    if ((items & deferredGlissandoReport) != 0)
    {
        DBG ("glissando value : " << h.glissando.getValue());
    }
}

//==============================================================================
void VornSource::parameterChanged (VornParameter* parameter)
{
    // Reactions start once every part exists, and stop when they go.
    if (tuning == nullptr || dismantling.load())
        return;

    auto& h = *handles;
    // Read once here; the glissando reports and the tone change both defer when called inside an
    // audio block.
    const bool onAudioThread = AudioThreadGate::isInsideBlock();

    if (parameter == &h.glissandoNote || parameter == &h.glissando)
    {
        // Diagnostics are printed on the message thread, never in an audio block.
        const unsigned report = parameter == &h.glissandoNote ? deferredGlissandoNoteReport : deferredGlissandoReport;
        if (MessageThread::isCurrent() && !onAudioThread)
            reportGlissando (report);
        else
            deferred->request (report);
    }
    else if (parameter == &h.playerIsRecording)
        recorder->toggleMidiRecording();
    else if (parameter == &h.backgroundAllowed || parameter == &h.presetName || parameter == &h.presetLastImportExport
             || parameter == &h.midiLastImportExport)
        savePreferences();
    else if (parameter == &h.nextNote)
        h.pitchBend.setValueQuantised (1.0, true);
    else if (parameter == &h.gain || parameter == &h.balance)
        h.presetModified.setValue (true, false);
    else if (parameter == &h.la440)
        tuning->la440Changed();
    else if (parameter == &h.override_)
        tuning->overrideChanged();
    else if (parameter == &h.la3Frequency)
        tuning->la3FrequencyChanged();
    else if (parameter == &h.tone)
    {
        // From a MIDI controller: the note lists are rebuilt on the message thread.
        if (onAudioThread)
            deferred->request (deferredTransposition);
        else
            tuning->toneChanged();
    }
    else if (parameter == &h.tempered)
        tuning->temperedChanged();
    else if (parameter == &h.droneOn)
        setDronesOn (h.droneOn.getValue(), false);
    else if (parameter == &h.droneOnShort)
    {
        // The short-start switch drives the drones and copies its state into droneOn quietly, so
        // both switches show the same state.
        const bool on = h.droneOnShort.getValue();
        setDronesOn (on, true);
        h.droneOn.setValue (on, true);
    }
    else if (parameter == &h.recorderLastFile)
    {
        // An empty file name changes nothing; the first named recording makes the record switch
        // usable and the file visible.
        if (h.recorderLastFile.getValue().isNotEmpty())
        {
            h.recorderIsRecording.setEnabled (true);
            h.recorderLastFile.setHidden (false);
        }
    }
    else if (parameter == &h.recorderIsRecording)
        recorder->toggleRecording();
}

void VornSource::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto& h = *handles;
    // A beat within 0.0001 of zero resets the MIDI clock, but only while no MIDI recording runs.
    if (source == &h.metronomeBeat)
    {
        // A recording sets its clock itself when it starts.
        if (!recorder->isRecordingMidi() && std::abs (h.metronomeBeat.getValue()) < 0.0001)
            recorder->resetMidiClock();
    }
    else if (source == &h.audioOutputType)
    {
        applyOutputType();
    }
    else if (source == &h.midiVelocity)
    {
        // Turning velocity off resets the velocity gain; turning it on changes nothing here.
        if (!h.midiVelocity.getValue())
            processor->resetVelocityGain();
    }
}

//==============================================================================
int VornSource::getChanterReferenceNote() const
{
    return chanter->getReferenceNote();
}

bool VornSource::chanterHasNote (int note) const
{
    // A negative note is refused without asking the chanter.
    return note >= 0 && chanter->hasNote (note);
}

void VornSource::stopChanterForPanic()
{
    // Stops the chanter but leaves the recorder alone, unlike setChanterOn (false).
    processor->stopChanter();
}

void VornSource::stopRecorderForPanic()
{
    recorder->stopRecording (false);
}
