// Real windows, on a virtual display of the test process's own.

#include "ShellFixtures.h"
#include "SmokeHarness.h"
#include "app/MainAppWindow.h"
#include "engine/VornSource.h"
#include "params/Translation.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "ui/AlertText.h"
#include "ui/VornComboBox.h"
#include "ui/VornFileBrowser.h"
#include "ui/VornFileChooserDialogBox.h"
#include "ui/VornLookAndFeel.h"
#include "ui/WindowAlerts.h"

#include "OwnMessageBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cornavox::test
{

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
        auto button = [] (const char* text) { return *text == 0 ? Message() : Message::interfaceText (text); };
        EXPECT_EQ (Alerts::askOkCancel (Messages::systemError ("Question"), Messages::systemError ("Sure?"),
                                        button (c.ok), button (c.cancel)),
                   c.answer);
        EXPECT_EQ (answer.texts.joinIntoString (", "), c.shown);
    }

    // A warning returns at once and leaves its window open, made from the
    // message loop (so those of the start open once the program has started).
    auto* modals = juce::ModalComponentManager::getInstance();
    Alerts::showWarning (Messages::audioDeviceErrorTitle(), Messages::systemError ("refused"));
    EXPECT_EQ (modals->getNumModalComponents(), 0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return modals->getNumModalComponents() == 1; }));
    auto* shown = dynamic_cast<juce::AlertWindow*> (modals->getModalComponent (0));
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getName(),
               juce::String::fromUTF8 ("Erreur de périphérique audio")); // in the interface's language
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
    Alerts::showWarning (Messages::configurationNotSavedTitle(), Messages::systemError ("first"));
    Alerts::showWarning (Messages::deviceSettingsNotSavedTitle(), Messages::systemError ("second"));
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
    Alerts::showWarning (Messages::audioDeviceErrorTitle(), Messages::systemError ("refused"));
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

    juce::LookAndFeel_V4 look;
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
          "Votre liste d'instruments /home/é/vorn_preset.PST n'a pas pu être lue (/home/é/vorn_preset.PST\xc2\xa0: un "
          "tube "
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
        const auto path = juce::String::fromUTF8 ("/home/é/vorn_preset.PST");
        Alerts::showWarning (
            Messages::libraryInUseTitle(),
            Messages::presetListNotRead (
                path, Messages::fileProblem (path, Messages::notARegularFile (Messages::kindNamedPipe()))));
        VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("LANGUAGE")
            .selectId (c.languageId, false);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return modals->getNumModalComponents() == 1; }));
        const auto text = juce::String::fromUTF8 (c.text);
        auto* alert = modals->getModalComponent (0);
        EXPECT_EQ (alert->getName() + " | " + textOfAlert (*alert),
                   juce::String::fromUTF8 (c.title) + " | " + (text.isEmpty() ? english : text));
        closeAllAlerts();
    }
}

// A folder named with the words our messages put after a name ("Pipes: it
// is home") is a name all the same: the start's warning of preferences that
// cannot be read shows it byte for byte, in French and in Spanish. One named
// with control characters (a terminal's title sequence, a carriage return)
// shows them escaped, as the console writes them.
TEST (WindowAlerts, ANameShowsWholeInEachLanguageItsControlCharactersEscaped)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    TemporaryHome home;
    const struct
    {
        const char *folder, *shown;
    } names[] = {
        { "Pipes: it is home", "Pipes: it is home" },
        { "\x1b]0;X\x07\r", "\\x1B]0;X\\x07\\x0D" }, // no longer than the first, so that it too shows whole
    };
    const struct
    {
        int languageId;
        const char* reason; // what follows the file's path
    } cases[] = {
        { 2,
          "\xc2\xa0: le document est tronqu\xc3\xa9). Elles reprennent leurs valeurs par d\xc3\xa9"
          "faut" },
        { 3, ": el documento est\xc3\xa1 truncado). Vuelven a sus valores predeterminados" },
    };
    auto* modals = juce::ModalComponentManager::getInstance();
    for (auto& name : names)
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (name.shown) + " " + juce::String (c.languageId));
            const auto library = home.folder().getChildFile (name.folder).getChildFile ("Cornavox");
            const auto preferences = library.getChildFile ("local/vorn_prefs.xml");
            ASSERT_TRUE (preferences.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (preferences.replaceWithText ("<VORN_PREFS LastPresetName="));
            ApplicationModel model (VornSource::applicationCompanions (library));
            VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("LANGUAGE")
                .selectId (c.languageId, false);
            WindowAlerts alerts;
            {
                VornSource engine (library);
            }
            ASSERT_TRUE (pumpMessagesUntil ([&] { return modals->getNumModalComponents() >= 1; }));
            juce::StringArray said;
            for (int i = 0; i < modals->getNumModalComponents(); ++i)
                said.add (textOfAlert (*modals->getModalComponent (i)));
            // The temporary home's own start may be shortened in the middle when
            // its path is long; the folder's name comes whole.
            EXPECT_TRUE (said.joinIntoString ("\n").contains (
                "/" + juce::String (name.shown) + "/Cornavox/local/vorn_prefs.xml" + juce::String::fromUTF8 (c.reason)))
                << said.joinIntoString ("\n");
            EXPECT_FALSE (said.joinIntoString ("\n").containsAnyOf ("\x1b\x07\r")) << said.joinIntoString ("\n");
            closeAllAlerts();
            for (auto* file : { "local/vorn_prefs.xml", "local/vorn_prefs.unreadable.xml" })
                library.getChildFile (file).deleteFile();
        }
}

// A name of 4,000 characters (a deep library folder) would push the rest of
// its warning, the reason at its end, out of the alert: the alert shortens
// the name in its middle, keeping its start and its end (the file's name),
// and the whole warning shows inside the screen, in each language.
TEST (WindowAlerts, ALongNameIsShortenedInItsMiddleAndTheWholeWarningShows)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    TemporaryHome home;
    ApplicationModel model;
    VornLookAndFeel::acquire();
    juce::LookAndFeel::setDefaultLookAndFeel (VornLookAndFeel::getInstance());
    WindowAlerts alerts;

    const auto deep = "/home/" + juce::String::repeatedString ("Pipes: it is home/", 221) + "Lesson: it is hard.mid";
    ASSERT_GT (deep.length(), 3990);
    std::vector<Message> lines, shortLines;
    for (int i = 0; i < 30; ++i)
    {
        lines.push_back (Messages::fileProblem (deep + juce::String (i), Messages::listTooLarge (9000000)));
        shortLines.push_back (
            Messages::fileProblem ("/home/piper/Cornavox/Library/Highland/list" + juce::String (i) + ".PST",
                                   Messages::listTooLarge (9000000)));
    }
    const struct
    {
        const char* name;
        Message title, text;
    } warnings[] = {
        { "one-name", Messages::libraryFileSkippedTitle(),
          Messages::libraryFileUnreadable (deep, Messages::systemError ("Input/output error")) },
        { "lines", Messages::presetListsLeftOutTitle(),
          Messages::presetListsLeftOut (8388608, 67108864, Alerts::lines (lines)) },
        { "many-lines", Messages::presetListsLeftOutTitle(),
          Messages::presetListsLeftOut (8388608, 67108864, Alerts::lines (shortLines)) },
    };
    auto* modals = juce::ModalComponentManager::getInstance();
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    for (int languageId : { 1, 2, 3 })
    {
        VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("LANGUAGE").selectId (languageId, false);
        for (auto& warning : warnings)
        {
            SCOPED_TRACE (juce::String (warning.name) + " " + juce::String (languageId));
            Alerts::showWarning (warning.title, warning.text);
            ASSERT_TRUE (pumpMessagesUntil ([&] { return modals->getNumModalComponents() == 1; }));
            auto* alert = modals->getModalComponent (0);
            const auto said = textOfAlert (*alert);
            const auto whole = warning.text.in (MessageTable::interfaceLanguage());
            // Its start and its end as written, the name shortened in between.
            EXPECT_TRUE (said.startsWith (whole.substring (0, 30))) << said.substring (0, 200);
            EXPECT_TRUE (said.endsWith (whole.getLastCharacters (40))) << said.getLastCharacters (200);
            EXPECT_LE (said.length(), whole.length());
            EXPECT_TRUE (screen.contains (alert->getScreenBounds())) << alert->getScreenBounds().toString();
            for (auto* child : alert->getChildren())
            {
                EXPECT_TRUE (alert->getLocalBounds().contains (child->getBoundsInParent()))
                    << child->getBoundsInParent().toString() << " in " << alert->getLocalBounds().toString();
                if (auto* text = dynamic_cast<AlertText*> (child))
                    EXPECT_TRUE (text->showsAll()) << "the last words show without scrolling";
            }
            juce::Image picture;
            pumpMessagesUntil (
                [&]
                {
                    const auto shown = screenOfThisDisplay();
                    picture = shown.isValid() ? shown.getClippedImage (alert->getScreenBounds()) : juce::Image();
                    return picture.isValid()
                        && picture.getPixelAt (picture.getWidth() - 4, picture.getHeight() / 2)
                        == juce::Colour (0xffff0000);
                });
            keepForReview (picture,
                           "alert-long-name-" + juce::String (warning.name) + "-" + juce::String (languageId) + ".png");
            closeAllAlerts();
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    VornLookAndFeel::release();
}

// The alert's text is laid out for its screen, whatever its size: on the
// window's own 1024 x 640 and on smaller screens, the alert with the longest
// warning there is (twenty lines and how many more) stays inside the screen,
// and so does every part of it; a text taller than the screen leaves scrolls.
TEST (WindowAlerts, TheTextIsLaidOutWithinScreensOfEverySize)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    TemporaryHome home;
    ApplicationModel model;
    VornLookAndFeel::acquire();
    auto& look = *VornLookAndFeel::getInstance();
    std::vector<Message> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back (Messages::fileProblem ("/home/piper/Cornavox/Library/list" + juce::String (i) + ".PST",
                                                Messages::listTooLarge (9000000)));
    const auto warning = Messages::presetListsLeftOut (8388608, 67108864, Alerts::lines (lines));
    const auto font = look.getAlertWindowMessageFont();
    for (auto [width, height] : { std::pair (1024, 640), std::pair (800, 480), std::pair (640, 400) })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        juce::Component screen;
        screen.setSize (width, height);
        const auto textWidth = AlertText::widthFor (width);
        AlertText text (WindowAlerts::written (warning, font, static_cast<float> (textWidth) * 0.8f), font,
                        juce::Colours::white, textWidth, AlertText::heightFor (height));
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow (
            "Preset lists left out", {}, "OK", {}, {}, juce::MessageBoxIconType::WarningIcon, 1, nullptr));
        screen.addAndMakeVisible (*alert);
        alert->addCustomComponent (&text);
        alert->setCentrePosition (screen.getLocalBounds().getCentre()); // as it opens, in the middle of its screen
        EXPECT_TRUE (screen.getLocalBounds().contains (alert->getBounds())) << alert->getBounds().toString();
        for (auto* child : alert->getChildren())
            EXPECT_TRUE (alert->getLocalBounds().contains (child->getBoundsInParent()))
                << child->getBoundsInParent().toString() << " in " << alert->getLocalBounds().toString();
        EXPECT_EQ (text.showsAll(), height >= 640) << "a text taller than the screen leaves scrolls";
        alert->removeCustomComponent (0);
    }
    VornLookAndFeel::release();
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
                unlike = pixelsUnlikeTheWindow (component, screenOfThisDisplay(), area);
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
        openedAt = juce::Time::getMillisecondCounter();
        return shows (*opened, opened->getScreenBounds()) ? opened : nullptr;
    }

    /** Waits until a menu opened by waitForWindowOnScreen takes a click: JUCE's
        menu lets pass a click released within 250 ms of its opening, so that
        the release of the click that opened it chooses nothing, and a screen
        read at once can show the menu sooner than that. */
    void waitUntilTheMenuTakesClicks()
    {
        pumpMessagesUntil ([&] { return juce::Time::getMillisecondCounter() > openedAt + 250; }, 1000);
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
    juce::uint32 openedAt = 0;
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
    rig.waitUntilTheMenuTakesClicks();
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
} // namespace cornavox::test
