#include "app/NewProjectApplication.h"

#include "app/MainAppWindow.h"
#include "app/QuitSignals.h"
#include "app/VornAudioDeviceManager.h"
#include "app/WindowAlerts.h"
#include "engine/VornSource.h"
#include "params/ApplicationModel.h"
#include "screens/VnMainFrame.h"
#include "ui/VornLookAndFeel.h"

namespace
{
/** Landscape only, either way round. */
constexpr int landscapeOrientations = juce::Desktop::rotatedClockwise | juce::Desktop::rotatedAntiClockwise;
} // namespace

NewProjectApplication::NewProjectApplication() = default;

NewProjectApplication::~NewProjectApplication()
{
    mainWindow.reset();
}

void NewProjectApplication::initialise (const juce::String&)
{
    quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

    model = std::make_unique<ApplicationModel> (VornSource::applicationCompanions());
    VornLookAndFeel::acquire();
    lookAndFeelAcquired = true;

    alerts = std::make_unique<WindowAlerts>();
    engine = std::make_unique<VornSource>();

    VornAudioDeviceManager::createInstance(); // a manager made before stays as it is
    VornAudioDeviceManager::instance()->setSource (engine.get());

    auto& desktop = juce::Desktop::getInstance();
    desktop.setDefaultLookAndFeel (VornLookAndFeel::getInstance());
    if (desktop.getOrientationsEnabled() != landscapeOrientations)
        desktop.setOrientationsEnabled (landscapeOrientations);

    mainWindow = std::make_unique<MainAppWindow> (*engine);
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

    model.reset();
    quitSignals.reset();
}

void NewProjectApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getFrame().prepareToQuit ([] { quit(); });
    else
        quit();
}
