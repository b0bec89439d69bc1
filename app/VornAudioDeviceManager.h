#pragma once

#include "app/MidiPorts.h"
#include "midi/DefaultMidiOutput.h"
#include "midi/MidiInputSwitches.h"
#include "params/VornParameterOwner.h"
#include "platform/DeviceSettingsFile.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <functional>
#include <memory>

class VornDoubleParameter;
class VornSource;
class VornStringEnumParameter;

/** Chooses and opens the audio output device, plays the engine through it,
    delivers every enabled MIDI input to the engine, keeps the default MIDI
    output, and remembers all of it in the device settings file
    <library>/local/vorn_audio_midi_conf_V3.xml (JUCE's DEVICESETUP document).

    The choices are published as application-wide list parameters that this
    manager owns (AUDIO_DRIVER_LIST, AUDIO_DEVICE_LIST, AUDIO_CHANNEL_LIST,
    SAMPLE_RATE_LIST, BUFFER_SIZE_LIST, MIDI_OUTPUT_LIST), so a screen shows and
    changes them by key; CPU shows the audio thread's load, read every 200 ms.

    One instance (createInstance / deleteInstance, instance()), made after the
    application-wide parameters exist. Everything here runs on the message
    thread (CT); JUCE calls the engine on the audio thread through the player
    and on the MIDI threads through the inputs. MIDI inputs and outputs are
    named by their device names here and handled by identifier underneath;
    while the manager exists it is the installed MidiInputSwitches.

    A start opens the device once (a first start that chooses another buffer
    size than the device opened at opens it again at that size, as a change of
    size does). Every change that closes the device or opens it again (a
    driver, a device, a rate, a buffer size, a channel pair, the quit) takes
    the player off it first, and the device is stopped before it closes: no
    thread is in the player or in JUCE's callback when the device ends its
    audio thread.
*/
class VornAudioDeviceManager : public juce::AudioDeviceManager,
                               public VornParameterOwner,
                               public MidiInputSwitches,
                               private juce::Timer
{
public:
    /** What the manager works with; the defaults are the system's. */
    struct Options
    {
        /** Called before the device settings are restored, to add device types
            (addAudioDeviceType) that then stand in for the system's. */
        std::function<void (juce::AudioDeviceManager&)> addDeviceTypes;

        /** Makes the MIDI ports; empty for the system's. */
        std::function<std::unique_ptr<MidiPorts> (juce::AudioDeviceManager&)> makeMidiPorts;

        /** False: the device settings are read but never written (another
            Cornavox holds the library). */
        bool saveSettings = true;
    };

    /** Latency up to which a buffer size is taken on a start without saved settings. */
    static constexpr double preferredLatencyMilliseconds = 3.0;

    /** CT: the one manager, or nullptr before createInstance and after deleteInstance. */
    static VornAudioDeviceManager* instance() noexcept;

    /** CT: when there is no manager: makes it (restoring the device settings
        and opening the device) and fills the device lists. Otherwise nothing. */
    static void createInstance (Options options);
    /** CT: createInstance with the system's devices and ports. */
    static void createInstance();

    /** CT: saves the device settings and deletes the manager, which takes
        the player off the device, stops and closes the device, and closes the
        MIDI ports. Nothing without a manager. */
    static void deleteInstance();

    /** CT: plays engine (nullptr: nothing) through the player and connects it
        to every enabled MIDI input; the engine attached before is disconnected
        from all of them first. */
    void setSource (VornSource* engine);

    /** CT: enables or disables the MIDI input of that name; the attached engine
        is its callback exactly while it is enabled. */
    void setMidiInputEnabled (const juce::String& name, bool enabled) override;

    /** CT: whether the MIDI input of that name is enabled. */
    bool isMidiInputEnabled (const juce::String& name) const override;

    /** CT: the names of the system's MIDI inputs now. */
    juce::StringArray getMidiInputNames() const override;

    /** CT: enables every MIDI input not among knownNames (every input when
        none is enabled), connects the attached engine to each enabled input
        exactly once, and rebuilds MIDI_OUTPUT_LIST. */
    void refreshMidiDevices (const juce::StringArray& knownNames) override;

    /** CT: rebuilds the driver, device, channel, buffer-size and sample-rate
        lists from the device types and the open device. Without saved settings
        it first applies the last buffer size of at most 3 ms latency. */
    void updateDeviceLists();

    /** CT: restores the device settings file (or the default device). A file
        that cannot be read is reported and kept aside before it is replaced
        (DeviceSettingsFile). When no device opens at all, a warning
        ("No sound") says that nothing will sound, why, and what to do. */
    void loadConfiguration();

    /** CT: writes the setup last chosen or restored; nothing when there is
        none or the options save no settings. A failure keeps the old file and
        is reported once, until a save succeeds again. */
    void saveConfiguration();

    /** The device settings file, and the older one read when it is missing. */
    static juce::File getSettingsFile();
    static juce::File getOlderSettingsFile();

    /** CT: true when no device settings could be read at start-up. */
    bool hasNoSavedSettings() const noexcept { return noSavedSettings; }

    /** CT: the owner call of the device lists: applies the choice (a driver
        chosen is scanned for devices first, so that a JACK server started or a
        sound card plugged in since the start is found); a refused device,
        rate, buffer size or channel pair shows "AudioDevice Error" and brings
        the previous setup back. */
    void parameterChanged (VornParameter* parameter) override;

    /** The player that plays the engine; the manager's one audio callback. */
    juce::AudioSourcePlayer& getPlayer() noexcept { return player; }

    ~VornAudioDeviceManager() override;

private:
    explicit VornAudioDeviceManager (Options options);

    void timerCallback() override;

    /** Applies setup as a chosen setup with the player out of the callbacks; the error text. */
    juce::String applyWithPlayerRemoved (const AudioDeviceSetup& setup);
    void rebuildMidiOutputList();
    void setDefaultOutput (const juce::String& identifier);
    void installOutputSink();
    juce::String identifierOfInput (const juce::String& name) const;
    std::array<VornParameter*, 7> ownedParameters() noexcept;

    /** Forwards the engine's messages to JUCE's default MIDI output. */
    struct OutputSink final : DefaultMidiOutput::Sink
    {
        void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }
        juce::MidiOutput* output = nullptr;
    };

    VornStringEnumParameter &driverList, &deviceList, &sampleRateList, &bufferSizeList, &channelList, &midiOutputList;
    VornDoubleParameter& cpu;

    juce::AudioSourcePlayer player;
    std::unique_ptr<MidiPorts> midiPorts;
    OutputSink outputSink;
    DeviceSettingsFile settingsFile;
    VornSource* engine = nullptr;
    bool noSavedSettings = false;
    const bool saveSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornAudioDeviceManager)
};
