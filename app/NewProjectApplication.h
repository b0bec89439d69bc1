#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ApplicationModel;
class MainAppWindow;
class QuitSignals;
class VornSource;
class WindowAlerts;

/** The application object: initialise builds everything in the order each
    part relies on, shutdown takes it down in reverse. Both run on the message
    thread, once.

    Start-up: the application-wide model (Translation, the shared parameters,
    NotationManager, the MIDI parameters, the MIDI mapper's chanter
    definitions, "vorn_config.xml"), the look-and-feel, the alert windows, the
    engine, the audio device manager with the engine attached, the
    look-and-feel made the default, and last the main window.

    Shut-down: the main window (every widget unbinds while its parameter still
    exists), the alert windows, the engine detached, the device manager
    (saving the device settings), the engine (saving the preferences), the
    look-and-feel, and the model (saving "vorn_config.xml").

    SIGTERM and SIGHUP quit like the window's close button.
*/
class NewProjectApplication : public juce::JUCEApplication
{
public:
    NewProjectApplication();
    ~NewProjectApplication() override;

    const juce::String getApplicationName() override { return "Cornavox"; }
    const juce::String getApplicationVersion() override { return "4.0.2"; }
    /** A second start runs as a second, independent instance. */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    void anotherInstanceStarted (const juce::String&) override { }
    /** Quits without asking: the message loop stops, then shutdown runs. A
        what's-new page still loading is let finish first (at most 3 s). */
    void systemRequestedQuit() override;

private:
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<WindowAlerts> alerts;
    std::unique_ptr<VornSource> engine;
    std::unique_ptr<MainAppWindow> mainWindow;
    bool lookAndFeelAcquired = false;
};
