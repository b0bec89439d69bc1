#pragma once

#include "tools/devtools/DevToolsOptions.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ApplicationModel;
class QuitSignals;
class VornSource;
class WindowAlerts;

/** cornavox-devtools: the developer program that shows what the application
    never opens, the sound editor and the sensor chanter's fingering and
    calibration panels, over the engine built as the application builds it.

    It reads the library's configuration and preferences but never writes
    them; only the tools' own saves write files. The engine plays on the
    default JACK output (ALSA when no JACK server runs), or, with --no-audio,
    is prepared at 48 kHz in blocks of 256 so the views render. The program
    quits when its window hides (its close button), on SIGINT, SIGTERM or
    SIGHUP, or after writing --snapshot. Alerts (a save that failed) show in
    the application's alert windows.

    A window needs a display: without one the program says so and exits 1
    before the framework starts. A snapshot needs none: its window is never
    put on the screen, its content painted into the picture as the window
    would show it. The picture is written as the application writes its
    files (SafeFileWriter): a path where it cannot be (in a folder that
    cannot be made, over a folder, a name too long) ends the program with
    status 1 and a message naming the path and what stood in the way.
*/
class DevToolsApplication : public juce::JUCEApplication, private juce::ComponentListener
{
public:
    /** The options as read, and checked, by main: a window's display is checked there too. */
    explicit DevToolsApplication (DevToolsOptions options);
    ~DevToolsApplication() override;

    const juce::String getApplicationName() override { return "cornavox-devtools"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override { }

private:
    void componentVisibilityChanged (juce::Component& component) override;
    void openAudio();
    /** onScreen false: off the desktop, for a snapshot, with no display needed. */
    std::unique_ptr<juce::DocumentWindow> createWindow (bool onScreen);
    void writeSnapshot();

    DevToolsOptions options;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<WindowAlerts> alerts;
    std::unique_ptr<VornSource> engine;
    juce::AudioDeviceManager devices;
    juce::AudioSourcePlayer player;
    bool audioOpen = false;
    std::unique_ptr<juce::DocumentWindow> window;

    JUCE_DECLARE_NON_COPYABLE (DevToolsApplication)
};
