/*
 * Wraps JUCE's audio device manager as one process-wide instance whose choices are global
 * enumerated parameters: driver, device, sample rate, buffer size, channel pair and MIDI output,
 * plus a CPU reading. The constructor claims those parameters and opens the device from the saved
 * settings, or else the default. createInstance then fills the lists. A change to any list reaches
 * parameterChanged, which reapplies the setup with the player detached, refills the lists and
 * saves; on an error it restores the previous setup. setSource attaches the engine to the player
 * and to each enabled MIDI input.
 */
#include "app/VornAudioDeviceManager.h"

#include "OwnMessageBuilders.h"

#include "base/ControlCharacters.h"
#include "engine/VornSource.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "platform/Alerts.h"

#include <iostream>

namespace
{
// Set by createInstance and cleared by deleteInstance; instance() returns null outside that span.
VornAudioDeviceManager* theInstance = nullptr;

// The CPU parameter is refreshed five times a second.
constexpr int cpuPeriodMilliseconds = 200;
// Used for latency texts and the preferred buffer choice when the device reports no rate.
constexpr double latencyRateWhenUnknown = 48000.0;

VornStringEnumParameter& globalList (const char* key)
{
    return VornParameterManager::requireGlobalParameter<VornStringEnumParameter> (key);
}

/** "128 samples (2.9 ms)" */
juce::String bufferSizeText (int size, double rate)
{
    // For example, bufferSizeText (128, 44100) gives "128 samples (2.9 ms)", since 128 * 1000 /
    // 44100 = 2.90.
    return juce::String (size) + " samples (" + juce::String (size * 1000.0 / rate, 1) + " ms)";
}

/** The selected item's label: the device or type name, untranslated. */
juce::String selectedName (const VornStringEnumParameter& list)
{
    // The label is looked up by id because ids need not be positions: buffer sizes and sample
    // rates use their own values as ids.
    return list.getItemLabel (list.indexOfId (list.getSelectedId()));
}
} // namespace

VornAudioDeviceManager* VornAudioDeviceManager::instance() noexcept
{
    return theInstance;
}

void VornAudioDeviceManager::createInstance (Options options)
{
    // A second call keeps the existing manager and drops the new options.
    if (theInstance != nullptr)
        return;
    theInstance = new VornAudioDeviceManager (std::move (options));
    // The lists are filled only once construction has finished and loadConfiguration has opened,
    // or failed to open, a device.
    theInstance->updateDeviceLists();
    MidiInputSwitches::install (theInstance);
}

void VornAudioDeviceManager::createInstance()
{
    createInstance (Options {});
}

void VornAudioDeviceManager::deleteInstance()
{
    if (theInstance == nullptr)
        return;
    // Uninstalled before the settings are saved and the manager is deleted; the save still depends
    // on the saveSettings option.
    MidiInputSwitches::install (nullptr);
    theInstance->saveConfiguration();
    delete std::exchange (theInstance, nullptr);
}

VornAudioDeviceManager::VornAudioDeviceManager (Options options)
    : driverList (globalList ("AUDIO_DRIVER_LIST"))
    , deviceList (globalList ("AUDIO_DEVICE_LIST"))
    , sampleRateList (globalList ("SAMPLE_RATE_LIST"))
    , bufferSizeList (globalList ("BUFFER_SIZE_LIST"))
    , channelList (globalList ("AUDIO_CHANNEL_LIST"))
    , midiOutputList (globalList ("MIDI_OUTPUT_LIST"))
    , cpu (VornParameterManager::requireGlobalParameter<VornDoubleParameter> ("CPU"))
    , saveSettings (options.saveSettings)
{
    // Each listed parameter gets this manager as its owner; the destructor releases only those it
    // still owns.
    for (auto* parameter : ownedParameters())
        parameter->setOwner (this);

    // Options may supply their own MIDI ports and extra device types; both exist before
    // loadConfiguration opens a device.
    midiPorts = options.makeMidiPorts ? options.makeMidiPorts (*this) : MidiPorts::system (*this);
    if (options.addDeviceTypes)
        options.addDeviceTypes (*this);

    // Cleared here, and set by loadConfiguration only when no settings were read or they were
    // dropped.
    noSavedSettings = false;
    loadConfiguration();
    startTimer (cpuPeriodMilliseconds);
}

VornAudioDeviceManager::~VornAudioDeviceManager()
{
    stopTimer();
    // The sink must be gone before JUCE closes the output it sends to.
    DefaultMidiOutput::setSink (nullptr);
    // Closed here, stopped first, while the manager is whole: JUCE's own
    // destructor would delete the device as it plays.
    removeAudioCallback (&player);
    closeAudioDevice();
    player.setSource (nullptr);
    for (auto* parameter : ownedParameters())
        if (parameter->getOwner() == this)
            parameter->setOwner (nullptr);
}

//==============================================================================
std::array<VornParameter*, 7> VornAudioDeviceManager::ownedParameters() noexcept
{
    return { &driverList, &deviceList, &channelList, &midiOutputList, &sampleRateList, &bufferSizeList, &cpu };
}

juce::File VornAudioDeviceManager::getSettingsFile()
{
    return DeviceSettingsFile::getFile();
}

juce::File VornAudioDeviceManager::getOlderSettingsFile()
{
    return DeviceSettingsFile::getOlderFile();
}

void VornAudioDeviceManager::loadConfiguration()
{
    const auto file = DeviceSettingsFile::getFileToRead();
    auto settings = settingsFile.read();

    // JUCE may replace the default MIDI output while it restores the settings.
    DefaultMidiOutput::setSink (nullptr);
    // Zero inputs and two outputs; the true lets JUCE fall back to a default device when the saved
    // one cannot be opened.
    auto error = initialise (0, 2, settings.get(), true, {}, nullptr);
    if (settings != nullptr && getCurrentAudioDevice() == nullptr)
    {
        // Settings that name no device (cut short, or saved while a driver
        // had none) open nothing and report nothing: the default device then.
        std::cout << "The device settings in " << ControlCharacters::escaped (file.getFullPathName())
                  << " open no device: the default device is used" << std::endl;
        settings.reset();
        error = initialise (0, 2, nullptr, true, {}, nullptr);
    }
    // Reinstalled once JUCE has restored its default MIDI output, pointing at whatever output is
    // now the default.
    installOutputSink();

    // Without a device the window still works, silent: say why on the
    // console, and in the window once it is up, with what to do about it.
    if (auto* device = getCurrentAudioDevice())
    {
        std::cout << "Audio device: " << getCurrentAudioDeviceType() << " \""
                  << ControlCharacters::escaped (device->getName()) << "\"" << std::endl;
    }
    else
    {
        std::cout << "No audio device is open"
                  << (error.isNotEmpty() ? ": " + ControlCharacters::escaped (error) : juce::String (" (none found)"))
                  << std::endl;
        Alerts::showWarning (Messages::noSoundTitle(),
                             error.isNotEmpty() ? Messages::noDeviceOpened (error) : Messages::noDeviceFound());
    }

    // updateDeviceLists reads this: without saved settings it picks a buffer size by latency and
    // saves it.
    if (settings == nullptr)
        noSavedSettings = true;
}

void VornAudioDeviceManager::saveConfiguration()
{
    // With saving turned off in the options, every save is skipped, including the one in
    // deleteInstance.
    if (!saveSettings)
        return;
    // JUCE may return no state when no setup was set explicitly; nothing is written then.
    if (auto setup = createStateXml())
        settingsFile.write (*setup);
}

//==============================================================================
void VornAudioDeviceManager::setSource (VornSource* newEngine)
{
    // Callbacks of a previous, different engine are taken off every input. Passing the same engine
    // keeps them, and refreshMidiDevices below attaches each enabled input's callback afresh.
    if (engine != nullptr && engine != newEngine)
        for (auto& input : midiPorts->getInputs())
            midiPorts->removeInputCallback (input.identifier, engine);

    engine = newEngine;
    addAudioCallback (&player);
    player.setSource (engine);
    // All current names count as known here, so inputs are switched on only when none is enabled.
    refreshMidiDevices (getMidiInputNames());
}

juce::StringArray VornAudioDeviceManager::getMidiInputNames() const
{
    juce::StringArray names;
    for (auto& input : midiPorts->getInputs())
        names.add (input.name);
    return names;
}

// Inputs are matched by display name, and the first match wins; an unknown name gives an empty
// identifier, which the callers treat as no input.
juce::String VornAudioDeviceManager::identifierOfInput (const juce::String& name) const
{
    for (auto& input : midiPorts->getInputs())
        if (input.name == name)
            return input.identifier;
    return {};
}

bool VornAudioDeviceManager::isMidiInputEnabled (const juce::String& name) const
{
    auto identifier = identifierOfInput (name);
    return identifier.isNotEmpty() && midiPorts->isInputEnabled (identifier);
}

void VornAudioDeviceManager::setMidiInputEnabled (const juce::String& name, bool enabled)
{
    auto identifier = identifierOfInput (name);
    if (identifier.isEmpty())
        return;

    midiPorts->setInputEnabled (identifier, enabled);
    if (engine == nullptr)
        return;
    // The engine is attached only if the port reports the input enabled after the request;
    // otherwise any earlier callback is detached.
    if (enabled && midiPorts->isInputEnabled (identifier))
        midiPorts->addInputCallback (identifier, engine);
    else
        midiPorts->removeInputCallback (identifier, engine);
}

void VornAudioDeviceManager::refreshMidiDevices (const juce::StringArray& knownNames)
{
    auto inputs = midiPorts->getInputs();
    bool anyEnabled = false;
    for (auto& input : inputs)
        anyEnabled = anyEnabled || midiPorts->isInputEnabled (input.identifier);

    for (auto& input : inputs)
    {
        // For example, with inputs A and B both disabled, both are enabled. With A enabled and B
        // known, nothing changes. A name missing from knownNames is always enabled.
        if (!anyEnabled || !knownNames.contains (input.name))
            midiPorts->setInputEnabled (input.identifier, true);

        if (midiPorts->isInputEnabled (input.identifier) && engine != nullptr)
        {
            // Removed, then added, so each enabled input carries the engine exactly once.
            midiPorts->removeInputCallback (input.identifier, engine);
            midiPorts->addInputCallback (input.identifier, engine);
        }
    }

    rebuildMidiOutputList();
}

void VornAudioDeviceManager::rebuildMidiOutputList()
{
    auto outputs = midiPorts->getOutputs();
    int selected = -1;
    {
        VornEnumParameter::Refill refill (midiOutputList);
        midiOutputList.clearItems();
        for (int i = 0; i < outputs.size(); ++i)
        {
            // Ids are positions counted from 1, so the selection stays -1 when the default output
            // is not listed.
            midiOutputList.addItem (i + 1, outputs[i].name);
            if (outputs[i].identifier == getDefaultMidiOutputIdentifier())
                selected = i + 1;
        }
    }
    midiOutputList.bumpListVersion();
    midiOutputList.selectId (selected, true);
}

void VornAudioDeviceManager::setDefaultOutput (const juce::String& identifier)
{
    // Choosing the output already in use returns early, so the sink is not torn down and rebuilt.
    if (identifier == getDefaultMidiOutputIdentifier())
        return;
    DefaultMidiOutput::setSink (nullptr);
    setDefaultMidiOutputDevice (identifier);
    installOutputSink();
}

void VornAudioDeviceManager::installOutputSink()
{
    outputSink.output = getDefaultMidiOutput();
    // Without a default output, no sink is installed and the one cleared earlier stays cleared.
    if (outputSink.output != nullptr)
        DefaultMidiOutput::setSink (&outputSink);
}

//==============================================================================
void VornAudioDeviceManager::updateDeviceLists()
{
    const auto setup = getAudioDeviceSetup();
    const auto& types = getAvailableDeviceTypes();
    auto* currentType = getCurrentDeviceTypeObject();

    int typeId = -1;
    {
        VornEnumParameter::Refill refill (driverList);
        driverList.clearItems();
        for (int i = 0; i < types.size(); ++i)
        {
            driverList.addItem (i + 1, types[i]->getTypeName());
            if (currentType != nullptr && types[i]->getTypeName() == currentType->getTypeName())
                typeId = i + 1;
        }
    }
    driverList.bumpListVersion();
    driverList.selectId (typeId, true);

    // The dependent lists are emptied first, so they stay empty when no driver is current or no
    // device is open.
    for (auto* list : { &deviceList, &bufferSizeList, &sampleRateList, &channelList })
        list->clearItems();
    if (typeId < 0)
        return;

    auto* device = getCurrentAudioDevice();
    int deviceId = -1;
    {
        VornEnumParameter::Refill refill (deviceList);
        // The id maps back to the index as typeId - 1; false asks for output device names.
        auto names = types[typeId - 1]->getDeviceNames (false);
        for (int i = 0; i < names.size(); ++i)
        {
            deviceList.addItem (i + 1, names[i]);
            if (device != nullptr && names[i] == device->getName())
                deviceId = i + 1;
        }
    }
    deviceList.bumpListVersion();
    deviceList.selectId (deviceId, true);

    if (device == nullptr)
        return;

    auto channelNames = device->getOutputChannelNames();
    int channelId = -1;
    {
        VornEnumParameter::Refill refill (channelList);
        // Channels are offered in pairs, each pair's id being the 0-based index of its second
        // channel: four channels give ids 1 (channels 0 and 1) and 3 (channels 2 and 3).
        for (int second = 1; second <= channelNames.size(); second += 2)
        {
            channelList.addItem (second, channelNames[second - 1] + " & " + channelNames[second]);
            // The last pair with either channel active becomes the selection.
            if (setup.outputChannels[second - 1] || setup.outputChannels[second])
                channelId = second;
        }
    }
    channelList.bumpListVersion();
    channelList.selectId (channelId, true);

    const double rate = device->getCurrentSampleRate() > 0.0 ? device->getCurrentSampleRate() : latencyRateWhenUnknown;
    int candidate = -1;
    {
        VornEnumParameter::Refill refill (bufferSizeList);
        for (int size : device->getAvailableBufferSizes())
        {
            bufferSizeList.addItem (size, bufferSizeText (size, rate));
            // This keeps the last size in the device's order within the preferred latency: at
            // 48000 Hz with a 3 ms limit, 128 (2.67 ms) passes and 256 (5.33 ms) does not.
            if (size * 1000.0 / rate <= preferredLatencyMilliseconds)
                candidate = size;
        }
    }
    bufferSizeList.bumpListVersion();

    {
        VornEnumParameter::Refill refill (sampleRateList);
        // The id is the rate truncated to an integer, so 44100.0 becomes id 44100.
        for (double r : device->getAvailableSampleRates())
            sampleRateList.addItem (static_cast<int> (r), juce::String (static_cast<int> (r)) + " Hz");
    }
    sampleRateList.bumpListVersion();
    sampleRateList.selectId (static_cast<int> (device->getCurrentSampleRate()), true);

    // Saved settings keep the device's own buffer size; only a first run without settings applies
    // the latency candidate.
    if (!noSavedSettings)
    {
        bufferSizeList.selectId (device->getCurrentBufferSizeSamples(), true);
    }
    else if (candidate > 0)
    {
        // Taken as the choice, to be saved; the device opens again only at
        // another buffer size (the setup in force is taken as it is).
        auto preferred = getAudioDeviceSetup();
        preferred.bufferSize = candidate;
        setAudioDeviceSetup (preferred, true);
        saveConfiguration();
        bufferSizeList.selectId (candidate, true);
    }
}

//==============================================================================
juce::String VornAudioDeviceManager::applyWithPlayerRemoved (const AudioDeviceSetup& setup)
{
    // The player is left detached; each caller adds it back after refreshing the lists.
    removeAudioCallback (&player);
    auto error = setAudioDeviceSetup (setup, true);
    return error;
}

void VornAudioDeviceManager::parameterChanged (VornParameter* parameter)
{
    auto changed = getAudioDeviceSetup();
    const auto previous = changed;
    juce::String error;

    if (parameter == &midiOutputList)
    {
        juce::String identifier;
        // The output is matched by its label, and the last match wins; no match leaves the
        // identifier empty.
        for (auto& output : midiPorts->getOutputs())
            if (output.name == selectedName (midiOutputList))
                identifier = output.identifier;
        setDefaultOutput (identifier);
        saveConfiguration();
    }
    else if (parameter == &driverList)
    {
        // A server started or a sound card plugged in since the start is
        // found when its driver is chosen.
        for (auto* type : getAvailableDeviceTypes())
            if (type->getTypeName() == selectedName (driverList))
                type->scanForDevices();
        removeAudioCallback (&player);
        // The player is detached while the device type switches, then reattached once the lists
        // match the new device.
        setCurrentAudioDeviceType (selectedName (driverList), true);
        updateDeviceLists();
        addAudioCallback (&player);
        saveConfiguration();
    }
    else if (parameter == &deviceList)
    {
        changed.outputDeviceName = selectedName (deviceList);
        error = applyWithPlayerRemoved (changed);
        // The lists are refreshed only on success; on failure the restore at the end refreshes
        // them from the previous setup.
        if (error.isEmpty())
            updateDeviceLists();
        addAudioCallback (&player);
        saveConfiguration();
    }
    else if (parameter == &bufferSizeList || parameter == &sampleRateList || parameter == &channelList)
    {
        if (parameter == &bufferSizeList)
            changed.bufferSize = bufferSizeList.getSelectedId();
        else if (parameter == &sampleRateList)
            changed.sampleRate = static_cast<double> (sampleRateList.getSelectedId());
        else
        {
            const int second = channelList.getSelectedId();
            changed.outputChannels.clear();
            // Sets the bits for channels second and second - 1. Id 3 turns on channels 2 and 3,
            // while id -1 (no pair) sets no bit.
            for (int channel : { second, second - 1 })
                if (channel >= 0)
                    changed.outputChannels.setBit (channel);
            changed.useDefaultOutputChannels = false;
        }
        error = applyWithPlayerRemoved (changed);
        addAudioCallback (&player);
        saveConfiguration();
    }

    // Only the device, buffer, rate and channel branches can produce an error here.
    if (error.isEmpty())
        return;

    Alerts::showWarning (Messages::audioDeviceErrorTitle(), Messages::systemError (error));
    removeAudioCallback (&player);
    // previous was captured before any change, so the last working setup is put back.
    setAudioDeviceSetup (previous, true);
    updateDeviceLists();
    addAudioCallback (&player);
}

void VornAudioDeviceManager::timerCallback()
{
    // getCpuUsage is a fraction, clamped to 0..1 and stored as a percentage: 0.237 becomes 23.7.
    cpu.setValueQuantised (juce::jlimit (0.0, 1.0, getCpuUsage()) * 100.0, true);
}
