#pragma once

#include "base/Message.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ApplicationModel;
class LibraryLock;
class MainAppWindow;
class QuitSignals;
class VornSource;
class WindowAlerts;

/** The application object: initialise builds everything in the order each
    part relies on, shutdown takes it down in reverse. Both run on the message
    thread, once.

    Start-up: the alert windows, the hold on the library folder (a second
    window on a library that another Cornavox holds says so and saves nothing
    into it), the application-wide model (Translation,
    the shared parameters, NotationManager, the MIDI parameters, the MIDI
    mapper's chanter definitions, "vorn_config.xml"), the look-and-feel, the
    engine, the audio device manager with the engine attached, the
    look-and-feel made the default, and last the main window.

    Shut-down: the main window (every widget unbinds while its parameter still
    exists), the alert windows (a failure after them is printed on the
    standard output), the engine detached, the device manager (saving the
    device settings), the engine (saving the preferences), the look-and-feel,
    and the model (saving "vorn_config.xml").

    SIGTERM, SIGHUP and SIGINT quit like the window's close button, without
    waiting for a warning, but save the configuration, the preferences and
    the device settings first of all, before the quit takes anything down.
    Such a quit is held to QuitSignals' bounds: one that the message thread
    does not take (a start not done, or a call waiting on a sound server that
    does not answer) ends the process writing nothing, and once the quit has
    saved, the rest of it cannot hold the process for long.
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
    /** The window's close button: quits without asking. The what's-new
        page's process is ended; then the configuration, the preferences and
        the device settings are saved while the window stands, and when a save
        fails the quit waits until its warning has been closed. The message
        loop then stops and shutdown runs. */
    void systemRequestedQuit() override;

private:
    enum class Quitting
    {
        no,
        underWay,
        waitingForWarnings
    };

    /** A quit asked for by the window or by a signal. After a signal (nobody
        may be there) the quit never waits for a warning; a request while it
        waits for one quits at once. */
    void requestQuit (bool fromTheWindow);
    void saveThenQuit();
    /** Shows why Cornavox cannot start, then quits (status 1) once it is read. */
    void refuseToStart (const Message& reason);
    /** Writes the configuration, the preferences and the device settings. */
    void saveSettings();

    Quitting quitting = Quitting::no;
    bool waitForWarnings = true;
    bool refused = false; ///< the start was refused: nothing was read, and nothing is saved

    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<LibraryLock> libraryLock;
    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<WindowAlerts> alerts;
    std::unique_ptr<VornSource> engine;
    std::unique_ptr<MainAppWindow> mainWindow;
    bool lookAndFeelAcquired = false;
};
