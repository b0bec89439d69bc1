#include "app/NewProjectApplication.h"

#include "OwnMessageBuilders.h"

#include "app/MainAppWindow.h"
#include "app/VornAudioDeviceManager.h"
#include "engine/PreferencesFile.h"
#include "engine/PresetLibrary.h"
#include "engine/VornSource.h"
#include "params/ApplicationModel.h"
#include "params/VornParameterManager.h"
#include "platform/AppFolders.h"
#include "platform/LibraryLock.h"
#include "platform/QuitSignals.h"
#include "screens/VnMainFrame.h"
#include "ui/VornLookAndFeel.h"
#include "ui/WindowAlerts.h"

#include <cstdlib>
#include <iostream>

namespace
{
/** Landscape only, either way round. */
constexpr int landscapeOrientations = juce::Desktop::rotatedClockwise | juce::Desktop::rotatedAntiClockwise;

/** The desktop reads the theme and the scale from the system's settings
    through gsettings and dconf, started as children, whose settings store
    makes a shared file of its own in the runtime folder, else under HOME
    ($HOME/.cache/dconf/user), even when only asked to read. A start that is
    refused needs none of those settings and writes nothing anywhere: its
    children read a store held in memory, and dconf an empty profile. */
void readNoSettingsOfTheDesktop()
{
    ::setenv ("GSETTINGS_BACKEND", "memory", 1);
    ::setenv ("DCONF_PROFILE", "/dev/null", 1);
}
} // namespace

NewProjectApplication::NewProjectApplication() = default;

NewProjectApplication::~NewProjectApplication()
{
    mainWindow.reset();
}

void NewProjectApplication::initialise (const juce::String&)
{
    // Held to bounds from the first: a start that does not finish, or a call
    // that waits on a sound server that does not answer, cannot hold a quit.
    quitSignals = std::make_unique<QuitSignals> ([this] { requestQuit (false); }, QuitSignals::Bounds {});

    // Folders named from bytes that are not text would be other folders:
    // nothing is read or written, the window says why, and Cornavox ends.
    // Judged before the desktop is made, whose children would write first.
    const auto folders = AppFolders::check();
    if (folders.failed())
        readNoSettingsOfTheDesktop();

    // The desktop asks the system for its theme through a child process,
    // which it forks. Forked now, while the process is small, that costs
    // nothing; forked once the preset lists are read, every page they fill
    // stays marked as shared with the child until written again, and taking
    // them down at the quit faulted on each page (0.8 s more for an 8 MiB list).
    juce::Desktop::getInstance();

    // Before the configuration is read, so that what cannot be read shows in the window.
    alerts = std::make_unique<WindowAlerts>();

    if (folders.failed())
        return refuseToStart (folders.getMessage());

    // Each window writes whole files from what it holds, so a second window
    // on the library would write its own copies over what the first saved:
    // only the window that holds the library saves into it.
    const auto libraryFolder = AppFolders::getLibraryFolder();
    libraryLock = std::make_unique<LibraryLock> (libraryFolder);
    const bool savesIntoLibrary = libraryLock->getOutcome() != LibraryLock::Outcome::heldElsewhere;
    if (libraryLock->getOutcome() == LibraryLock::Outcome::unavailable)
        std::cout << "The library folder is not held for this window alone: " << libraryLock->getProblem() << std::endl;
    if (!savesIntoLibrary)
        Alerts::showWarning (Messages::libraryInUseTitle(), Messages::libraryInUse (libraryFolder.getFullPathName()));

    model = std::make_unique<ApplicationModel> (VornSource::applicationCompanions(),
                                                savesIntoLibrary ? ApplicationModel::Configuration::saved
                                                                 : ApplicationModel::Configuration::readOnly);
    VornLookAndFeel::acquire();
    lookAndFeelAcquired = true;

    engine = std::make_unique<VornSource>();
    if (!savesIntoLibrary)
    {
        engine->getPreferences().setReadOnly (true);
        engine->getPresetLibrary().refuseChanges (Messages::libraryInUseRefusal (libraryFolder.getFullPathName()));
    }

    VornAudioDeviceManager::Options devices;
    devices.saveSettings = savesIntoLibrary;
    VornAudioDeviceManager::createInstance (std::move (devices)); // a manager made before stays as it is
    VornAudioDeviceManager::instance()->setSource (engine.get());

    auto& desktop = juce::Desktop::getInstance();
    desktop.setDefaultLookAndFeel (VornLookAndFeel::getInstance());
    if (desktop.getOrientationsEnabled() != landscapeOrientations)
        desktop.setOrientationsEnabled (landscapeOrientations);

    mainWindow = std::make_unique<MainAppWindow> (*engine);
}

void NewProjectApplication::refuseToStart (const Message& reason)
{
    std::cout << "Cornavox cannot start: " << reason << std::endl;
    refused = true;
    setApplicationReturnValue (1);
    VornLookAndFeel::acquire();
    lookAndFeelAcquired = true;
    juce::Desktop::getInstance().setDefaultLookAndFeel (VornLookAndFeel::getInstance());
    alerts->keepBack();
    Alerts::showWarning (Messages::cannotStartTitle(), reason);
    alerts->showKept ([] { quit(); });
}

void NewProjectApplication::shutdown()
{
    mainWindow.reset();
    alerts.reset();

    if (auto* devices = VornAudioDeviceManager::instance())
        devices->setSource (nullptr);
    VornAudioDeviceManager::deleteInstance();
    engine.reset();

    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
    if (std::exchange (lookAndFeelAcquired, false))
        VornLookAndFeel::release();

    model.reset(); // its last save done, the library can go to another window
    libraryLock.reset();
    quitSignals.reset();
}

void NewProjectApplication::systemRequestedQuit()
{
    requestQuit (true);
}

void NewProjectApplication::requestQuit (bool fromTheWindow)
{
    // A session that ends sends SIGKILL a few seconds after its SIGTERM, and
    // taking down what the application holds may take longer than that: after
    // a signal the files are saved first, before anything else is done.
    // Nobody may be there to read a warning, so what fails is printed on the
    // standard output.
    if (!fromTheWindow)
    {
        if (!refused)
        {
            alerts.reset();
            saveSettings();
        }
        quitSignals->savedForQuit(); // a refused start saves nothing
    }

    // A request while the quit waits for its warnings to be closed quits at once.
    if (quitting == Quitting::waitingForWarnings)
        return quit();

    waitForWarnings = waitForWarnings && fromTheWindow;
    if (quitting == Quitting::underWay)
        return;
    quitting = Quitting::underWay;

    // The what's-new page's process is ended, never waited on: hung or
    // starved, it cannot hold the quit.
    if (mainWindow == nullptr)
        return quit();
    mainWindow->getFrame().prepareToQuit();
    saveThenQuit();
}

void NewProjectApplication::saveThenQuit()
{
    // After a signal the files are saved already, and a warning that waited
    // would hold up the end of a session.
    if (!waitForWarnings)
        return quit();

    // Saved while the window stands, so that a failure shows in it before
    // the window goes; the shut-down saves again, and does not report the
    // same failure twice.
    alerts->keepBack();
    saveSettings();

    if (alerts->showKept ([] { quit(); }))
        quitting = Quitting::waitingForWarnings;
    else
        quit();
}

void NewProjectApplication::saveSettings()
{
    VornParameterManager::saveConfig();
    if (engine != nullptr)
        engine->savePreferences();
    if (auto* devices = VornAudioDeviceManager::instance())
        devices->saveConfiguration();
    quitSignals->savedForQuit();
}
