// The device settings (local/vorn_audio_midi_conf_V3.xml) read at start-up and
// restored by the framework's device manager, as the application restores
// them, on test devices that need no sound card; then written back as the
// application writes them on exit. Reading leaves the file alone, what is
// accepted is device settings, the written settings read back, and a file
// that could not be read survives as its kept copy.

#include "FuzzSupport.h"
#include "gui/TestAudioDevice.h"
#include "platform/DeviceSettingsFile.h"

#include <juce_audio_devices/juce_audio_devices.h>

using namespace cornavox::fuzz;

namespace
{
std::unique_ptr<juce::AudioIODeviceType> testDevices()
{
    using cornavox::test::TestDeviceSpec;
    return std::make_unique<cornavox::test::TestAudioDeviceType> (std::vector<TestDeviceSpec> {
        TestDeviceSpec { "Stereo" }, TestDeviceSpec { "Four Channels", { 32, 128 }, 128, { 48000.0 }, 4 } });
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = DeviceSettingsFile::getFile();
    const auto keptCopy = file.getSiblingFile ("vorn_audio_midi_conf_V3.unreadable.xml");
    keptCopy.deleteFile();
    file.getParentDirectory().createDirectory();
    writeFile (file, data, size);

    DeviceSettingsFile settingsFile;
    auto settings = settingsFile.read();
    const bool unreadable = settings == nullptr;
    require (unreadable == settingsFile.getLastError().inEnglish().isNotEmpty(), "a refused file says why");
    require (unreadable == (takeWarnings().size() == 1), "a refused file is reported, once");
    require (settings == nullptr || DeviceSettingsFile::problemWith (*settings).isEmpty(),
             "what is accepted is device settings");

    juce::MemoryBlock after;
    require (file.loadFileAsData (after) && holdsBytes (after, data, size), "reading leaves the file alone");

    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (testDevices());
    manager.initialise (0, 2, settings.get(), true, {}, nullptr);
    auto restored = manager.createStateXml();
    manager.closeAudioDevice();

    const juce::XmlElement fresh ("DEVICESETUP");
    require (settingsFile.write (restored != nullptr ? *restored : fresh).wasOk(), "the settings are saved");
    DeviceSettingsFile again;
    require (again.read() != nullptr, "the saved settings read back");

    if (unreadable)
    {
        juce::MemoryBlock kept;
        require (keptCopy.loadFileAsData (kept) && holdsBytes (kept, data, size),
                 "an unreadable settings file is kept as it was");
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    takeWarnings();
    return 0;
}
