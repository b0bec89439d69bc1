/*
 * Runs the developer program under the framework. initialise checks the application folders,
 * installs the quit signals, then builds a read-only model and the engine on the chosen library.
 * It next loads any asked preset and opens audio or prepares the engine at the fallback rate.
 * Last, it either shows the tool's window or schedules a snapshot. The window hiding, a quit
 * signal or writeSnapshot end the run through quit(). shutdown then takes things down: the window
 * first, the audio callback before the engine is released, and the look and feel last.
 */
#include "tools/devtools/DevToolsApplication.h"

#include "engine/PreferencesFile.h"
#include "engine/PresetLibrary.h"
#include "engine/VornSource.h"
#include "params/ApplicationModel.h"
#include "platform/AppFolders.h"
#include "platform/QuitSignals.h"
#include "platform/SafeFileWriter.h"
#include "screens/FingeringControlPanel.h"
#include "screens/KorvelControlPanel.h"
#include "tools/devtools/MergerWindow.h"
#include "tools/devtools/PanelWindow.h"
#include "ui/VornLookAndFeel.h"
#include "ui/WindowAlerts.h"

#include <iostream>

namespace
{
// Used with --no-audio and when no output device opens.
constexpr double fallbackRate = 48000.0;
constexpr int fallbackBlock = 256;
/** Long enough for the first layout and the notes it chooses asynchronously. */
constexpr int snapshotDelayMilliseconds = 300;
} // namespace

DevToolsApplication::DevToolsApplication (DevToolsOptions givenOptions)
    : options (std::move (givenOptions))
{
}

DevToolsApplication::~DevToolsApplication() = default;

void DevToolsApplication::initialise (const juce::String&)
{
    // Nothing is built yet; each step of shutdown tests what exists, so it copes with this early
    // return.
    if (auto folders = AppFolders::check(); folders.failed())
    {
        std::cerr << "cornavox-devtools: " << folders.getMessage() << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    quitSignals = std::make_unique<QuitSignals> ([this] { quit(); });
    // An empty --library means the folder the application itself uses.
    const auto library = options.library != juce::File() ? options.library : AppFolders::getLibraryFolder();
    model = std::make_unique<ApplicationModel> (VornSource::applicationCompanions (library),
                                                ApplicationModel::Configuration::readOnly);
    // model is made just before this, so shutdown takes model's presence as the sign that acquire
    // ran and release is due.
    VornLookAndFeel::acquire();
    juce::LookAndFeel::setDefaultLookAndFeel (VornLookAndFeel::getInstance());
    alerts = std::make_unique<WindowAlerts>();

    engine = std::make_unique<VornSource> (library);
    // Preferences are read, but the engine does not write them back.
    engine->getPreferences().setReadOnly (true);
    // Preset 0 leaves the engine's own choice. An id the library lacks is reported, and the preset
    // already loaded stays.
    if (options.preset != 0)
    {
        if (engine->getPresetLibrary().getPreset (options.preset) == nullptr)
            std::cerr << "cornavox-devtools: no preset " << options.preset << " in " << library.getFullPathName()
                      << "; the last preset stays" << std::endl;
        else
            engine->loadPresetById (options.preset);
    }

    // openAudio prepares the engine itself when no device opens, so both paths leave it prepared.
    if (options.audio)
        openAudio();
    else
        engine->prepareToPlay (fallbackBlock, fallbackRate);

    // A snapshot is painted off the screen, with no display needed.
    const bool onScreen = options.snapshot == juce::File();
    // With a snapshot asked, the window is neither shown nor listened to. The timer gives the
    // first layout its time, and writeSnapshot then quits.
    window = createWindow (onScreen);
    if (!onScreen)
    {
        juce::Timer::callAfterDelay (snapshotDelayMilliseconds, [this] { writeSnapshot(); });
        return;
    }
    // Listening lets componentVisibilityChanged quit when the window hides.
    window->addComponentListener (this);
    window->centreWithSize (window->getWidth(), window->getHeight());
    window->setVisible (true);
}

void DevToolsApplication::openAudio()
{
    // The default JACK output when a server runs, else ALSA's default device.
    devices.getAvailableDeviceTypes(); // makes the device types
    // JACK is tried before ALSA, so a running JACK server wins.
    for (const auto* type : { "JACK", "ALSA" })
    {
        devices.setCurrentAudioDeviceType (type, false);
        // Where the type cannot be set, another type stays current, and the name check moves on to
        // the next one.
        if (auto* current = devices.getCurrentDeviceTypeObject(); current == nullptr || current->getTypeName() != type)
            continue;
        // No inputs, two outputs and no saved state.
        const auto error = devices.initialise (0, 2, nullptr, false);
        if (error.isEmpty() && devices.getCurrentAudioDevice() != nullptr)
        {
            player.setSource (engine.get());
            devices.addAudioCallback (&player);
            // audioOpen tells shutdown that the callback must be removed and the device closed.
            audioOpen = true;
            auto* device = devices.getCurrentAudioDevice();
            std::cout << "Playing on " << type << " " << device->getName() << " at " << device->getCurrentSampleRate()
                      << " Hz" << std::endl;
            return;
        }
    }
    std::cerr << "cornavox-devtools: no audio output could be opened; the engine runs without one" << std::endl;
    engine->prepareToPlay (fallbackBlock, fallbackRate);
}

std::unique_ptr<juce::DocumentWindow> DevToolsApplication::createWindow (bool onScreen)
{
    auto& manager = engine->getParameters();
    switch (options.tool)
    {
    case DevToolsOptions::Tool::sensorFingering:
        return std::make_unique<PanelWindow> ("Cornavox - Sensor Fingering",
                                              std::make_unique<FingeringControlPanel> (manager, *engine), onScreen);
    case DevToolsOptions::Tool::sensorCalibration:
        return std::make_unique<PanelWindow> ("Cornavox - Sensor Calibration",
                                              std::make_unique<KorvelControlPanel> (manager, *engine), onScreen);
    case DevToolsOptions::Tool::soundEditor:
        break;
    }
    // The sound editor falls out of the switch to the merger window.
    return std::make_unique<MergerWindow> (*engine, onScreen);
}

void DevToolsApplication::writeSnapshot()
{
    auto* content = window != nullptr ? window->getContentComponent() : nullptr;
    // Starts as a failure, so a window with no content is reported and ends with status 1.
    auto written = juce::Result::fail ("the window has no content");
    if (content != nullptr)
    {
        // As the window shows it: the content over the window's background.
        juce::Image image (juce::Image::ARGB, content->getWidth(), content->getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (window->getBackgroundColour());
            // The Graphics is scoped so that it is gone before the image is encoded.
            content->paintEntireComponent (g, true);
        }
        juce::MemoryOutputStream png;
        // Encoded in memory first, so the file is written only once a whole PNG exists.
        if (juce::PNGImageFormat().writeImageToStream (image, png))
        {
            const auto saved = SafeFileWriter::write (options.snapshot, png.getData(), png.getDataSize());
            written = saved.wasOk() ? juce::Result::ok() : juce::Result::fail (saved.getMessage().inEnglish());
        }
        else
            written = juce::Result::fail ("the picture could not be encoded as PNG");
    }
    if (written.wasOk())
        std::cout << "Snapshot written to " << options.snapshot.getFullPathName() << std::endl;
    else
        std::cerr << "cornavox-devtools: the snapshot was not written: " << written.getErrorMessage() << std::endl;
    // Every outcome ends the run: 0 when the file was written, 1 otherwise.
    setApplicationReturnValue (written.wasOk() ? 0 : 1);
    quit();
}

void DevToolsApplication::componentVisibilityChanged (juce::Component& component)
{
    // Only the program's own window hiding ends it.
    if (&component == window.get() && !component.isVisible())
        quit();
}

void DevToolsApplication::shutdown()
{
    // The listener is removed before the window goes.
    if (window != nullptr)
        window->removeComponentListener (this);
    window.reset();
    alerts.reset();
    if (audioOpen)
    {
        // The callback is detached and the player's source cleared before the engine is released
        // and destroyed, so the player no longer refers to it.
        devices.removeAudioCallback (&player);
        player.setSource (nullptr);
        devices.closeAudioDevice();
    }
    if (engine != nullptr)
        engine->releaseResources();
    engine.reset();
    if (model != nullptr)
    {
        // The default look and feel is cleared before the shared instance is released.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        VornLookAndFeel::release();
    }
    model.reset();
    quitSignals.reset();
}
