// Real windows, on a virtual display of the test process's own.

#include "ShellFixtures.h"
#include "SmokeHarness.h"
#include "app/MainAppWindow.h"
#include "params/Translation.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "ui/VornComboBox.h"
#include "ui/VornFileBrowser.h"
#include "ui/VornFileChooserDialogBox.h"
#include "ui/WindowAlerts.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cornavox::test;

namespace
{
/** Answers the modal box that opens next, from inside its modal loop: records
    its buttons' texts and clicks the one at index answer. */
struct ModalAnswer final : juce::Timer
{
    explicit ModalAnswer (int buttonIndex)
        : answer (buttonIndex)
    {
        startTimer (20);
    }

    void timerCallback() override
    {
        auto* box
            = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        if (box == nullptr)
            return;
        stopTimer();
        juce::Array<juce::TextButton*> buttons;
        for (auto* child : box->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button);
        for (auto* button : buttons)
            texts.add (button->getButtonText());
        if (auto* button = buttons[answer])
            button->triggerClick();
    }

    int answer;
    juce::StringArray texts;
};

/** The real screen of this process's virtual display, or an invalid image. */
juce::Image screenOfThisDisplay (const juce::File& scratch)
{
    auto file = scratch.getNonexistentChildFile ("screen", ".png", false);
    juce::StringPairArray environment;
    environment.set ("DISPLAY", juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}));
    juce::String output;
    if (ChildProgram::run ({ "import", "-window", "root", file.getFullPathName() }, environment, output) != 0)
        return {};
    auto image = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    return image;
}

/** What a user does on this process's display, as xdotool's arguments. */
void xdotool (const juce::StringArray& arguments)
{
    juce::StringPairArray environment;
    environment.set ("DISPLAY", juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}));
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    juce::String output;
    ChildProgram::run (command, environment, output);
}

/** A click of the display's pointer at a point of the screen, as a user makes it. */
void clickOnScreen (juce::Point<int> at)
{
    xdotool ({ "mousemove", juce::String (at.x), juce::String (at.y), "click", "1" });
}

/** Pixels of the screen's area that differ clearly from what window paints
    there; a few may (the text cursor, antialiasing through another path). */
int pixelsUnlikeTheWindow (juce::Component& window, const juce::Image& screen, juce::Rectangle<int> area)
{
    if (!screen.isValid())
        return area.getWidth() * area.getHeight();
    const auto painted = window.createComponentSnapshot (window.getLocalArea (nullptr, area));
    int count = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto a = painted.getPixelAt (x, y), b = screen.getPixelAt (area.getX() + x, area.getY() + y);
            count += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                    + std::abs (a.getBlue() - b.getBlue())
                > 48;
        }
    return count;
}

/** A desktop window of ours (a menu) open besides the given one, or nullptr. */
juce::Component* otherOpenWindow (const juce::Component& besides)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != &besides && window->isVisible())
            return window;
    return nullptr;
}

void closeAllAlerts()
{
    while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        modal->exitModalState (0);
    deliverChanges(); // the boxes delete themselves by a posted message
}
} // namespace

TEST (WindowAlerts, QuestionsWaitWithTheirButtonsAndWarningsDoNot)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    TemporaryHome home;
    ApplicationModel model;
    VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("LANGUAGE").selectId (2, false); // French
    WindowAlerts alerts;

    struct Case
    {
        const char *ok, *cancel;
        int click;
        bool answer;
        const char* shown; // the buttons' texts
    } cases[] = {
        { "", "", 0, true, "OK, ANNULER" }, // translated "_ok" and "_cancel"
        { "", "", 1, false, "OK, ANNULER" },
        { "Overwrite!", "Keep", 0, true, "Overwrite!, Keep" }, // the caller's own
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        ModalAnswer answer (c.click);
        EXPECT_EQ (Alerts::askOkCancel ("Question", "Sure?", c.ok, c.cancel), c.answer);
        EXPECT_EQ (answer.texts.joinIntoString (", "), c.shown);
    }

    // A warning returns at once and leaves its window open, made from the
    // message loop (so those of the start open once the program has started).
    auto* modals = juce::ModalComponentManager::getInstance();
    Alerts::showWarning ("AudioDevice Error", "refused");
    EXPECT_EQ (modals->getNumModalComponents(), 0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return modals->getNumModalComponents() == 1; }));
    auto* shown = dynamic_cast<juce::AlertWindow*> (modals->getModalComponent (0));
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getName(), "AudioDevice Error");
    closeAllAlerts();
}

TEST (WindowAlerts, WarningsKeptBackOpenTogetherAndSayWhenTheLastIsClosed)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    TemporaryHome home;
    ApplicationModel model;
    WindowAlerts alerts;
    auto* modals = juce::ModalComponentManager::getInstance();
    int closed = 0;

    EXPECT_FALSE (alerts.showKept ([&] { ++closed; })); // nothing kept: nothing to wait for
    alerts.keepBack();
    Alerts::showWarning ("Configuration not saved", "first");
    Alerts::showWarning ("Device settings not saved", "second");
    pumpMessages (50);
    EXPECT_EQ (modals->getNumModalComponents(), 0);

    ASSERT_TRUE (alerts.showKept ([&] { ++closed; }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return modals->getNumModalComponents() == 2; }));
    modals->getModalComponent (0)->exitModalState (0);
    pumpMessagesUntil ([&] { return modals->getNumModalComponents() == 1; });
    EXPECT_EQ (closed, 0);
    modals->getModalComponent (0)->exitModalState (0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return closed == 1; }));

    // No longer kept back.
    Alerts::showWarning ("AudioDevice Error", "refused");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return modals->getNumModalComponents() == 1; }));
    closeAllAlerts();
    EXPECT_EQ (closed, 1);
}

TEST (WindowAlerts, OwnMessagesShowInTheInterfacesLanguage)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    TemporaryHome home;
    ApplicationModel model;
    WindowAlerts alerts;

    /** What the alerts' windows are made with. */
    struct RecordingLook final : juce::LookAndFeel_V4
    {
        juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                              const juce::String& button1, const juce::String& button2,
                                              const juce::String& button3, juce::MessageBoxIconType icon, int buttons,
                                              juce::Component* associated) override
        {
            shown.add (title + " | " + message);
            return LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, icon, buttons,
                                                      associated);
        }
        juce::StringArray shown;
    } look;
    struct Using
    {
        explicit Using (juce::LookAndFeel& l) { juce::LookAndFeel::setDefaultLookAndFeel (&l); }
        ~Using()
        {
            closeAllAlerts();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }
    } using_ (look);

    const auto english = juce::String::fromUTF8 (
        "Your preset list /home/é/vorn_preset.PST could not be read (/home/é/vorn_preset.PST: a named pipe, not a "
        "regular file). A copy of it will be kept when presets are next saved.");
    struct Case
    {
        int languageId;
        const char *title, *text;
    } cases[] = {
        { 1, "Library in use", "" },
        { 2, "Bibliothèque déjà utilisée",
          "Votre liste d'instruments /home/é/vorn_preset.PST n'a pas pu être lue (/home/é/vorn_preset.PST : un tube "
          "nommé, pas un fichier ordinaire). Une copie en sera gardée au prochain enregistrement des instruments." },
        { 3, "Biblioteca en uso",
          "No se ha podido leer tu lista de instrumentos /home/é/vorn_preset.PST (/home/é/vorn_preset.PST: una "
          "tubería con nombre, no un archivo normal). Se guardará una copia la próxima vez que se guarden los "
          "instrumentos." },
    };
    auto* modals = juce::ModalComponentManager::getInstance();
    for (auto& c : cases)
    {
        // Raised before the language is chosen, as those of the start are: the
        // window opens in the language of the moment it opens.
        look.shown.clear();
        Alerts::showWarning ("Library in use", english);
        VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("LANGUAGE")
            .selectId (c.languageId, false);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return modals->getNumModalComponents() == 1; }));
        const auto text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (look.shown.joinIntoString ("\n"),
                   juce::String::fromUTF8 (c.title) + " | " + (text.isEmpty() ? english : text));
        closeAllAlerts();
    }
}

TEST (MainAppWindow, OpensCentredAtItsSizeAndScalesTheFrameWithTheWindow)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    FrameRig rig; // the look-and-feel and the engine
    rig.frame.reset();
    MainAppWindow window (*rig.engine);

    EXPECT_EQ (window.getName(), "Cornavox - Tollstead");
    EXPECT_EQ (window.getWidth(), 1024);
    EXPECT_EQ (window.getHeight(), 640);
    EXPECT_TRUE (window.isOnDesktop() && window.isVisible());
    auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (window.getBounds().getCentre(), area.getCentre());

    auto& frame = window.getFrame();
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 1024, 612));
    EXPECT_TRUE (frame.getTransform().isIdentity());

    window.setSize (1920, 1080);
    EXPECT_FLOAT_EQ (frame.getTransform().mat00, 1.6875f);
    EXPECT_EQ (frame.getPosition(), juce::Point<int> (56, 0));

    window.setSize (1024, 640);
    EXPECT_TRUE (frame.getTransform().isIdentity());
    EXPECT_EQ (frame.getPosition(), juce::Point<int>());
}

namespace
{
/** The main window on a virtual display without a window manager, on the
    preferences screen, and the screen where a window of ours closes. */
struct ClosingWindowRig
{
    ClosingWindowRig()
    {
        rig.frame.reset(); // the window makes its own
        window = std::make_unique<MainAppWindow> (*rig.engine);
        window->getFrame().setScreen (VnMainFrame::preferencesScreen);
    }
    ~ClosingWindowRig() { GuiModel::setLanguage ("english"); }

    static int few (juce::Rectangle<int> area) { return area.getWidth() * area.getHeight() / 200; }

    /** Waits until the screen shows component (a desktop window) over area. */
    bool shows (juce::Component& component, juce::Rectangle<int> area, int timeoutMilliseconds = 20000)
    {
        return pumpMessagesUntil (
            [&]
            {
                unlike = pixelsUnlikeTheWindow (component, screenOfThisDisplay (scratch.folder()), area);
                return unlike < few (area);
            },
            timeoutMilliseconds);
    }

    /** The desktop window of ours open over the main window, once there is one on the screen. */
    juce::Component* waitForWindowOnScreen()
    {
        juce::Component* opened = nullptr;
        if (!pumpMessagesUntil ([&] { return (opened = otherOpenWindow (*window)) != nullptr; }, 10000))
            return nullptr;
        return shows (*opened, opened->getScreenBounds()) ? opened : nullptr;
    }

    /** The child of the preferences screen bound to key. */
    VornComboBox* comboBoxOf (const char* key) const
    {
        for (auto* child : window->getFrame().getScreenComponent (VnMainFrame::preferencesScreen).getChildren())
            if (auto* box = dynamic_cast<VornComboBox*> (child);
                box != nullptr && box->getParameter() != nullptr && box->getParameter()->getKey() == key)
                return box;
        return nullptr;
    }

    FrameRig rig;
    std::unique_ptr<MainAppWindow> window;
    ScratchFolder scratch;
    int unlike = 0;
};
} // namespace

// Choosing French in the preferences' LANGUAGE drop-down: once the menu has
// closed, the screen where it lay shows the window again, with no pointer
// moving over it (the display has no window manager).
TEST (MainAppWindow, AClosedMenuLeavesNothingOfItsPictureOnTheScreen)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    ClosingWindowRig rig;
    auto* languages = rig.comboBoxOf ("LANGUAGE");
    ASSERT_NE (languages, nullptr);
    const auto boxArea = languages->getScreenBounds();
    ASSERT_TRUE (rig.shows (*rig.window, boxArea, 30000)) << "the window reached the screen";

    clickOnScreen (boxArea.getCentre());
    auto* menu = rig.waitForWindowOnScreen();
    ASSERT_NE (menu, nullptr);
    const auto menuArea = menu->getScreenBounds();

    // Its items, top to bottom, the separators between them aside: english, français, español.
    juce::Array<juce::Component*> items;
    for (auto* item : menu->getChildren())
        if (item->getHeight() > 20)
            items.add (item);
    std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    ASSERT_EQ (items.size(), 3);
    clickOnScreen (items[1]->getScreenBounds().getCentre());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return otherOpenWindow (*rig.window) == nullptr; }, 10000));
    EXPECT_EQ (Translation::translate ("_language"), "LANGUE");
    EXPECT_TRUE (rig.shows (*rig.window, menuArea)) << rig.unlike << " pixels of the closed menu still show";
}

// The WAV file chooser over the player screen, laid as a screen lays it,
// where the new folder asked for cannot be made ("..", the folder above):
// once its warning is closed by its OK (the Return key), the screen where the
// warning lay shows the window again, the chooser in it, with no pointer
// moving over it (the display has no window manager).
TEST (MainAppWindow, AWarningClosedOverAChooserLeavesNothingOfItsPictureOnTheScreen)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    ClosingWindowRig rig;
    auto& frame = rig.window->getFrame();
    frame.setScreen (VnMainFrame::playerScreen);
    auto& player = frame.getScreenComponent (VnMainFrame::playerScreen);
    ASSERT_TRUE (rig.shows (*rig.window, rig.window->getScreenBounds(), 30000)) << "the window reached the screen";

    // The pointer rests off the window: one passing over it would have it repaint what it crosses.
    xdotool ({ "mousemove", "0", "0" });
    for (auto* language : { "français", "español" })
    {
        SCOPED_TRACE (language);
        GuiModel::setLanguage (language);
        juce::WildcardFileFilter filter ("*.wav", "*.*", "Music files");
        VornFileBrowser browser (juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::saveMode,
                                 rig.scratch.folder(), &filter, nullptr);
        VornFileChooserDialogBox box (Translation::translate ("_wav_file_selection"),
                                      Translation::translate ("_please_enter_the_wav_file_you_want_to_record"),
                                      browser, true, ".WAV");
        player.addChildComponent (box);
        box.setBounds (player.getLocalBounds());
        box.toFront (true);
        box.setVisible (true);
        box.enterModalState (true);
        ASSERT_TRUE (rig.shows (*rig.window, box.getContent().getScreenBounds())) << "the chooser reached the screen";

        box.createNewFolderConfirmed ("..");
        auto* warning = rig.waitForWindowOnScreen();
        ASSERT_NE (warning, nullptr);
        EXPECT_TRUE (warning->getDescription().endsWith (Translation::translate ("_couldn_t_create_the_folder")))
            << warning->getDescription(); // "title. message"
        const auto warningArea = warning->getScreenBounds();
        // The browser lists its folder again: once that is drawn, nothing
        // else of the window is left to paint.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return !browser.isListing(); }));
        ASSERT_TRUE (rig.shows (*rig.window, box.getContent().getScreenBounds().withTop (warningArea.getBottom())));
        xdotool ({ "key", "Return" }); // its OK

        ASSERT_TRUE (pumpMessagesUntil ([&] { return otherOpenWindow (*rig.window) == nullptr; }, 10000));
        EXPECT_TRUE (rig.shows (*rig.window, warningArea)) << rig.unlike << " pixels of the closed warning still show";
        box.exitModalState (0);
        player.removeChildComponent (&box);
    }
}
