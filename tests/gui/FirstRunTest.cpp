// The first-run pages as the frame makes them: their order and visibility at
// start-up, a walk through them with each device choice and hint number, what
// the next start shows after quitting at each step, and the what's-new page's
// address, language and page view.

#include "PageViewRecorder.h"
#include "ShellFixtures.h"

#include "params/ConfigFile.h"
#include "platform/AppFolders.h"
#include "screens/HintPanel.h"
#include "screens/InitChanterPanel.h"
#include "screens/InitPanel.h"
#include "screens/PresetChooserPanel.h"
#include "screens/QuickStartPanel.h"
#include "ui/VornComboBox.h"
#include "ui/VornImageButton.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
// Walks the first-run pages of full VnMainFrame instances made by startWith, which sets NEED_INIT
// and HINT_NUMBER in the FrameRig's construction callback. shownPages reduces the visible pages to
// one comma-joined string, so each state of the walk is checked with a single comparison.
// PageViewRecorder counts the page views made and still alive and records which files they showed;
// tests compare those counts before and after each step. The HintPanel tests build panels on their
// own over TestParameters to check the page file, its address and its reloads. The PageView test
// checks which addresses a view accepts for a given page.
VornBoolParameter& globalFlag (const char* key)
{
    return VornParameterManager::requireGlobalParameter<VornBoolParameter> (key);
}

VornDoubleParameter& hintNumber()
{
    // A HINT_NUMBER below 5 means the what's-new page is still pending; the cases below show
    // isHintPending equal to hint < 5.
    return VornParameterManager::requireGlobalParameter<VornDoubleParameter> ("HINT_NUMBER");
}

/** The first-run pages shown, back to front. */
juce::String shownPages (const VnMainFrame& frame)
{
    juce::StringArray shown;
    const std::pair<const juce::Component*, const char*> pages[] = {
        { &frame.getHintPanel(), "hint" },
        { &frame.getQuickStartPanel(), "tutorial" },
        { &frame.getInitPanel(), "setup" },
        { &frame.getInitChanterPanel(), "chanter" },
    };
    // Hidden pages are skipped, so with no page visible the result is empty, and with the tutorial
    // and setup visible it is "tutorial, setup".
    for (auto [page, name] : pages)
        if (page->isVisible())
            shown.add (name);
    return shown.joinIntoString (", ");
}

/** A frame made at start-up with these values, as the configuration leaves them. */
std::unique_ptr<FrameRig> startWith (bool needInit, double hint)
{
    return std::make_unique<FrameRig> (
        [&]
        {
            // NEED_INIT true marks a first start, which brings up the setup pages instead of the
            // what's-new page.
            globalFlag ("NEED_INIT").setValue (needInit, true);
            hintNumber().setValue (hint, true);
        });
}
} // namespace

TEST (FirstRun, PagesLieOverTheFrameInTheirOrderAndShowByTheConfiguration)
{
    PageViewRecorder views;
    struct Case
    {
        bool needInit;
        double hint;
        const char* shown;
    } cases[] = {
        { true, 1.0, "tutorial, setup" }, // the setup in front of the knob tutorial
        { true, 4.0, "tutorial, setup" }, // no what's-new page on a first start
        { false, 1.0, "hint" },           { false, 4.0, "hint" }, { false, 5.0, "" }, { false, 1000.0, "" },
    };
    // On a first start the setup lies in front of the tutorial and the what's-new page stays
    // hidden even at 1; later starts show it below 5 only, so 5 and 1000 show nothing.
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.needInit ? "first start, " : "") + "hint " + juce::String (c.hint));
        // The recorder lives across all cases, so only the views this case's frame makes are
        // compared.
        const int madeBefore = views.made;
        auto rig = startWith (c.needInit, c.hint);
        auto& frame = *rig->frame;
        EXPECT_EQ (shownPages (frame), c.shown);
        // A page view exactly while the what's-new page shows.
        EXPECT_EQ (views.made - madeBefore, juce::String (c.shown) == "hint" ? 1 : 0);

        // After every screen and chooser, in this order, at (0, 0), front-most.
        const juce::Component* pages[] = { &frame.getHintPanel(), &frame.getQuickStartPanel(), &frame.getInitPanel(),
                                           &frame.getInitChanterPanel() };
        const juce::Rectangle<int> bounds[]
            = { { 0, 0, 1018, 650 }, { 0, 0, 1018, 650 }, { 0, 0, 1018, 620 }, { 0, 0, 1024, 612 } };
        // The four pages are the frame's last four children: with N children the hint panel sits
        // at N - 4 and the chanter page, front-most, at N - 1.
        const int first = frame.getNumChildComponents() - 4;
        // The preset chooser lies behind every first-run page.
        EXPECT_GT (first, frame.getIndexOfChildComponent (&frame.getPresetChooser()));
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (frame.getIndexOfChildComponent (pages[i]), first + i) << i;
            EXPECT_EQ (pages[i]->getBounds(), bounds[i]) << i;
        }
    }
    // Once every rig is gone, no page view is left alive.
    EXPECT_EQ (views.alive, 0);
}

TEST (FirstRun, APageDrawsItsWoodWhenShownOncePerScaleAndLetsItGoWhenHidden)
{
    PageViewRecorder views;
    auto rig = startWith (true, 5.0);
    auto& frame = *rig->frame;
    auto& setup = frame.getInitPanel();
    // The wood is composed on first paint, not at construction.
    EXPECT_EQ (setup.getBackgroundCompositions(), 0) << "nothing drawn before the first paint";
    EXPECT_EQ (frame.getInitChanterPanel().getBackgroundCompositions(), 0);

    const juce::Point<int> clear { 100, 120 }; // wood, clear of the logo and every widget
    for (float scale : { 1.0f, 1.6875f })
    {
        SCOPED_TRACE (scale);
        juce::Image drawn (juce::Image::ARGB, 1728, 1033, true);
        {
            juce::Graphics g (drawn);
            g.addTransform (juce::AffineTransform::scale (scale));
            // The reference wood is drawn straight under the same scale transform, to compare one
            // pixel with the frame's snapshot.
            FirstRunPage::drawBackground (g, FirstRunPage::Logo::shown);
        }
        // The clear point scales with the snapshot; at 1.6875, x 100 becomes 168.75, rounded to
        // 169.
        const juce::Point<int> at { juce::roundToInt ((float)clear.x * scale),
                                    juce::roundToInt ((float)clear.y * scale) };
        const auto shot = frame.createComponentSnapshot (frame.getLocalBounds(), true, scale);
        EXPECT_EQ (shot.getPixelAt (at.x, at.y), drawn.getPixelAt (at.x, at.y));
        // A second paint at the same scale reuses the composed wood, so the count grows once per
        // scale and not once per paint.
        frame.createComponentSnapshot (frame.getLocalBounds(), true, scale);
    }
    EXPECT_EQ (setup.getBackgroundCompositions(), 2) << "once per scale";
    EXPECT_EQ (frame.getInitChanterPanel().getBackgroundCompositions(), 0) << "a hidden page draws nothing";

    setup.setVisible (false);
    setup.setVisible (true);
    frame.createComponentSnapshot (frame.getLocalBounds(), true, 1.6875f);
    // Hiding drops the composed wood, so painting at an already seen scale composes it again,
    // making 3.
    EXPECT_EQ (setup.getBackgroundCompositions(), 3) << "let go while hidden";
}

TEST (FirstRun, WalkFromTheSetupToTheHomeScreen)
{
    struct Case
    {
        const char* name;
        bool keyboard;
        double hint;
    } cases[] = {
        { "chanter, news pending", false, 1.0 },
        { "keyboard, news pending", true, 1.0 },
        { "chanter, news read", false, 5.0 },
        { "keyboard, news read", true, 5.0 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PageViewRecorder views;
        auto rig = startWith (true, c.hint);
        auto& frame = *rig->frame;
        auto& setup = frame.getInitPanel();
        globalFlag ("MIDI_CHANTER_ON").setValue (!c.keyboard, true); // the opposite of the choice
        globalFlag ("MIDI_KEYBOARD_ON").setValue (c.keyboard, true);

        // The chanter is chosen at first and tinted; the choice is exclusive.
        EXPECT_TRUE (setup.getChanterButton().getToggleState());
        EXPECT_FALSE (setup.getKeyboardButton().getToggleState());
        // A second click on the chosen keyboard button leaves it chosen rather than turning the
        // choice off.
        if (c.keyboard)
        {
            clickAndDeliver (setup.getKeyboardButton());
            clickAndDeliver (setup.getKeyboardButton());
        }
        // A device choice of 1 stands for the chanter and 2 for the keyboard, matching which
        // button is toggled.
        EXPECT_EQ (setup.getDeviceChoice(), c.keyboard ? 2 : 1);
        EXPECT_EQ (setup.getKeyboardButton().getToggleState(), c.keyboard);
        EXPECT_EQ (setup.getChanterButton().getToggleState(), !c.keyboard);
        EXPECT_EQ (shownPages (frame), "tutorial, setup");

        // Continue clears NEED_INIT and writes both MIDI flags; choosing the chanter brings its
        // page in front of the tutorial, and choosing the keyboard goes straight to the tutorial.
        clickAndDeliver (setup.getContinueButton());
        EXPECT_FALSE (globalFlag ("NEED_INIT").getValue());
        EXPECT_EQ (globalFlag ("MIDI_CHANTER_ON").getValue(), !c.keyboard);
        EXPECT_EQ (globalFlag ("MIDI_KEYBOARD_ON").getValue(), c.keyboard);
        EXPECT_EQ (shownPages (frame), c.keyboard ? "tutorial" : "tutorial, chanter");

        if (!c.keyboard)
        {
            clickAndDeliver (frame.getInitChanterPanel().getContinueButton());
            EXPECT_EQ (shownPages (frame), "tutorial");
        }

        // No page view is made before the tutorial's continue, even when the what's-new page is
        // pending.
        EXPECT_EQ (views.made, 0);
        clickAndDeliver (frame.getQuickStartPanel().getContinueButton());
        // Only a pending hint, below 5, brings up the what's-new page after the tutorial.
        if (c.hint < 5.0)
        {
            EXPECT_EQ (shownPages (frame), "hint");
            EXPECT_EQ (views.made, 1);
            EXPECT_EQ (views.shown,
                       juce::Array<juce::File> (AppFolders::getLocalFolder().getChildFile ("evolutions_en.html")));

            clickAndDeliver (frame.getHintPanel().getContinueButton());
            // The hint's continue stores 5, which marks the page read.
            EXPECT_EQ (hintNumber().getValue(), 5.0);
            EXPECT_EQ (views.alive, 0); // the browser goes once the page is read
        }
        EXPECT_EQ (shownPages (frame), "");
        EXPECT_EQ (views.made, c.hint < 5.0 ? 1 : 0);
        // Every path ends on the home screen with no first-run page showing.
        EXPECT_EQ (frame.getScreen(), VnMainFrame::homeScreen);
    }
}

TEST (FirstRun, TheNextStartShowsWhatIsLeftAfterQuittingAtEachStep)
{
    struct Case
    {
        const char* quitOn;
        int continues; // continue buttons pressed before quitting
        const char* nextStart;
    } cases[] = {
        { "the setup page", 0, "hint" },      { "the chanter page", 1, "hint" }, { "the knob tutorial", 2, "hint" },
        { "the what's-new page", 3, "hint" }, { "the home screen", 4, "" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("quit on ") + c.quitOn);
        PageViewRecorder views;
        auto rig = startWith (true, 1.0);
        auto& frame = *rig->frame;
        juce::Button* continues[]
            = { &frame.getInitPanel().getContinueButton(), &frame.getInitChanterPanel().getContinueButton(),
                &frame.getQuickStartPanel().getContinueButton(), &frame.getHintPanel().getContinueButton() };
        // The first c.continues buttons are pressed in the order setup, chanter, tutorial,
        // what's-new; 2, for instance, leaves the tutorial on screen.
        for (int i = 0; i < c.continues; ++i)
            clickAndDeliver (*continues[i]);

        // Quit: the shut-down writes the configuration. Start again: a fresh
        // model (NEED_INIT true, HINT_NUMBER 1) reads it.
        auto configuration = ConfigFile::createConfiguration();
        ASSERT_NE (configuration, nullptr);
        rig->frame.reset();
        ASSERT_TRUE (ConfigFile::getFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (configuration->writeTo (ConfigFile::getFile()));
        // The parameters are put back to first-start values before loading, so the file alone
        // decides what the next frame shows.
        globalFlag ("NEED_INIT").setValue (true, true);
        hintNumber().setValue (1.0, true);
        ConfigFile::load();
        rig->frame = std::make_unique<VnMainFrame> (*rig->engine, rig->engine->getParameters());

        // Even quitting on the setup page without pressing continue leaves NEED_INIT false next
        // time; the what's-new page returns until its own continue was pressed.
        EXPECT_FALSE (globalFlag ("NEED_INIT").getValue());
        EXPECT_EQ (shownPages (*rig->frame), c.nextStart);
    }
}

TEST (FirstRun, SetupPageWidgetsFollowTheirParameters)
{
    PageViewRecorder views;
    auto rig = startWith (true, 1.0);
    auto& setup = rig->frame->getInitPanel();
    auto child = [&] (const char* name) -> juce::Component&
    {
        for (auto* c : setup.getChildren())
            if (c->getName() == name)
                return *c;
        // Throwing with the name fails the test on a missing child instead of casting a wrong one.
        throw std::runtime_error (std::string ("no ") + name);
    };

    // Touch-screen mode: the button and the lamp both switch it, at once.
    auto& touch = globalFlag ("TOUCH_SCREEN");
    ASSERT_FALSE (touch.getValue());
    clickAndDeliver (dynamic_cast<juce::Button&> (child ("backgroundPlayLed")));
    EXPECT_TRUE (touch.getValue());
    // A second delivery lets the button catch up with the flag the lamp just set.
    deliverChanges();
    EXPECT_TRUE (dynamic_cast<juce::Button&> (child ("backgroundPlayButton")).getToggleState());
    clickAndDeliver (dynamic_cast<juce::Button&> (child ("backgroundPlayButton")));
    EXPECT_FALSE (touch.getValue());

    // The example note follows the notation.
    auto& example = dynamic_cast<juce::Label&> (child ("vornLabel8_Title"));
    const auto before = example.getText();
    auto& notation = VornParameterManager::requireGlobalParameter<VornEnumParameter> ("NOTATION");
    const int other
        = notation.getSelectedId() == notation.getItemId (0) ? notation.getItemId (1) : notation.getItemId (0);
    notation.selectId (other, false);
    deliverChanges();
    EXPECT_NE (example.getText(), before);
    EXPECT_TRUE (example.getText().isNotEmpty());

    // The chanter page's scale preference: the button and the lamp together.
    auto& chanterPage = rig->frame->getInitChanterPanel();
    auto& modes = globalFlag ("MIDI_CHANTER_MODE_MGT_ON");
    // Mode management starts on; turning off the chanter page's lamp must switch off both the
    // modeManagement button and the lamp.
    ASSERT_TRUE (modes.getValue());
    for (auto* c : chanterPage.getChildren())
        if (c->getName() == "backgroundPlayLed")
            clickAndDeliver (dynamic_cast<juce::Button&> (*c));
    deliverChanges();
    EXPECT_FALSE (modes.getValue());
    for (auto* c : chanterPage.getChildren())
        if (c->getName() == "modeManagement" || c->getName() == "backgroundPlayLed")
            EXPECT_FALSE (dynamic_cast<juce::Button&> (*c).getToggleState()) << c->getName();
}

TEST (HintPanel, PageAddressFollowsTheLanguageAndEscapesTheFolder)
{
    GuiModel model;
    TestParameters parameters;
    PageViewRecorder views;
    // A program-files folder with characters an address must escape.
    TemporaryHome home;
    // The folder name holds a space, an apostrophe, a '#' and a '%', each of which an address
    // treats differently.
    auto odd = home.folder().getChildFile ("piper's tunes #2 100%");
    ASSERT_TRUE (odd.createDirectory());
    ::setenv ("CORNAVOX_HOME", odd.getFullPathName().toRawUTF8(), 1);

    struct Case
    {
        const char* language;
        const char* file;
    } cases[] = { { "english", "evolutions_en.html" },
                  { "français", "evolutions_fr.html" },
                  { "español", "evolutions_en.html" } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        GuiModel::setLanguage (c.language);
        hintNumber().setValue (1.0, true);
        HintPanel panel (*parameters.manager);
        const auto expected = AppFolders::getLocalFolder().getChildFile (c.file);
        EXPECT_EQ (panel.getPage(), expected);
        // The local folder lies under the CORNAVOX_HOME folder set above.
        EXPECT_TRUE (expected.getFullPathName().startsWith (odd.getFullPathName()));

        panel.setVisible (true);
        ASSERT_NE (panel.getPageView(), nullptr);
        EXPECT_EQ (views.lastShown(), expected);
        EXPECT_EQ (panel.getPageView()->getComponent().getBounds(), juce::Rectangle<int> (64, 112, 880, 432));
        EXPECT_EQ (panel.getPageView()->getComponent().getName(), "hintBrowser");

        const auto address = PageView::addressOf (expected).toString (false);
        EXPECT_TRUE (address.startsWith ("file:///"));
        EXPECT_TRUE (address.endsWith (juce::String ("/Cornavox/Library/local/") + c.file)) << address;
        // Spaces become %20, '#' becomes %23 and '%' becomes %25, while the apostrophe stays as it
        // is.
        EXPECT_TRUE (address.contains ("piper's%20tunes%20%232%20100%25")) << address;
        EXPECT_TRUE (PageView::mayLoad (address, expected));
    }
}

TEST (HintPanel, ViewExistsWhileShownAndFollowsTheLanguageOnlyWhilePending)
{
    GuiModel model;
    TestParameters parameters;
    PageViewRecorder views;
    const auto english = AppFolders::getLocalFolder().getChildFile ("evolutions_en.html");
    const auto french = AppFolders::getLocalFolder().getChildFile ("evolutions_fr.html");

    struct Case
    {
        const char* name;
        double hint;
        bool shown;
        // French is switched on after the panel is built, so a pending shown view loads English,
        // then reloads in French.
        juce::Array<juce::File> pages; // what the view shows, language changed to French
    } cases[] = {
        { "pending and shown", 1.0, true, { english, french } },
        { "pending, hidden", 4.0, false, {} },
        { "read, shown anyway", 5.0, true, { english } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GuiModel::setLanguage ("english");
        hintNumber().setValue (c.hint, true);
        views.shown.clear();
        HintPanel panel (*parameters.manager);
        EXPECT_EQ (panel.isHintPending(), c.hint < 5.0);
        EXPECT_EQ (panel.getPageView(), nullptr); // no view until shown
        panel.setVisible (c.shown);
        GuiModel::setLanguage ("français");
        EXPECT_EQ (views.shown, c.pages);
        // A view exists only while the panel is shown; a hidden panel makes none.
        EXPECT_EQ (views.alive, c.shown ? 1 : 0);

        // Shown later: the page of the language of the last reload.
        panel.setVisible (true);
        // A read page stays in the language of its last load; a pending one is shown in French.
        EXPECT_EQ (views.lastShown(), c.hint < 5.0 ? french : english);
        panel.setVisible (false);
        EXPECT_EQ (views.alive, 0);
    }
    // One view per case: showing a panel that is already visible makes no second view.
    EXPECT_EQ (views.made, 3);

    // Continue stores 5, snapped to the parameter's step, and hides the panel.
    hintNumber().setValue (4.0, true);
    HintPanel panel (*parameters.manager);
    panel.setVisible (true);
    clickAndDeliver (panel.getContinueButton());
    EXPECT_FALSE (panel.isVisible());
    // Continue moves 4 to 5, snapped to the parameter's step.
    EXPECT_EQ (hintNumber().getValue(), 5.0);
    EXPECT_FALSE (panel.isHintPending());
    EXPECT_EQ (views.alive, 0);
}

TEST (HintPanel, AQuitLetsGoOfThePageViewAtOnce)
{
    GuiModel model;
    TestParameters parameters;
    PageViewRecorder views;
    hintNumber().setValue (1.0, true);

    for (bool shown : { false, true })
    {
        SCOPED_TRACE (shown);
        HintPanel panel (*parameters.manager);
        panel.setVisible (shown);
        EXPECT_EQ (views.alive, shown ? 1 : 0);
        panel.releasePageView();
        EXPECT_EQ (views.alive, 0);
        EXPECT_EQ (panel.getPageView(), nullptr);
        // Releasing the view leaves the panel's visibility as it was.
        EXPECT_EQ (panel.isVisible(), shown);
    }
}

TEST (PageView, LoadsOnlyItsOwnPage)
{
    const juce::File page ("/tmp/a b#1/Cornavox/Library/local/evolutions_en.html");
    const auto own = PageView::addressOf (page).toString (false);
    // The space and '#' in the folder name are escaped as %20 and %23.
    ASSERT_EQ (own, "file:///tmp/a%20b%231/Cornavox/Library/local/evolutions_en.html");
    struct Case
    {
        juce::String address;
        bool allowed;
    } cases[] = {
        { own, true },
        { own + "#whats-new", true }, // a link within the page
        { "about:blank", true },
        { "FILE:///tmp/a%20b%231/Cornavox/Library/local/evolutions_en.html", true },
        { "file:///tmp/a%20b%231/Cornavox/Library/local/evolutions%5fen.html", true }, // the same name, escaped
        { "file:///tmp/a%20b%231/Cornavox/Library/local/evolutions_fr.html", false },
        { "file:///tmp/a%20b%231/Cornavox/Library/local/../local/evolutions_en.html", false },
        { "file:///tmp/a%20b%231/Cornavox/Library/local//evolutions_en.html", false },
        { "file:///tmp/a%20b%231/Cornavox/Library/local/evolutions_en.html/", false },
        { "file:///tmp/a%20b%231/Cornavox/Library/local/evolutions_en.html%00.png", false },
        { "file:///tmp/a%20b%231/Cornavox/Library/local/evolutions_en.html%zz", false },
        { "file:///tmp/a b#1/Cornavox/Library/local/evolutions_en.html", false }, // a raw '#' ends the path
        { own + "?x=1", false },
        { "file://localhost/tmp/a%20b%231/Cornavox/Library/local/evolutions_en.html", false },
        { "file:///etc/passwd", false },
        { "https://example.org/", false },
        { "http://127.0.0.1:8080/", false },
        { "javascript:alert(1)", false },
        { "data:text/html,<b>hello</b>", false },
        { "about:config", false },
        { "", false },
    };
    // Accepted: the page itself, a fragment, an upper-case scheme, escaped letters of the same
    // name, and a blank page. Rejected: any other path after decoding, dot segments, doubled or
    // trailing slashes, an encoded zero byte, an escape that is not hex, a query, a host, any
    // other scheme, and an empty address.
    for (auto& c : cases)
        EXPECT_EQ (PageView::mayLoad (c.address, page), c.allowed) << c.address;

    // A view that was never given a page allows nothing but a blank page.
    EXPECT_FALSE (PageView::mayLoad ("file:///", juce::File()));
    EXPECT_TRUE (PageView::mayLoad ("about:blank", juce::File()));
}
} // namespace cornavox::test
