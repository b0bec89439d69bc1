// The rule that fits a text into its box; and every text the screens draw,
// in each language of the dictionaries, measured as it is drawn: inside its
// own bounds, at a legible size, wrapped only at its own size, narrowed no
// further than its widget allows, made no smaller than it needs, cut only
// where it must be, and clear of its neighbours and of the edges of the
// picture it stands on.

#include "DrawnTexts.h"
#include "ShellFixtures.h"

#include "params/Translation.h"
#include "screens/InitChanterPanel.h"
#include "screens/InitPanel.h"
#include "screens/PresetChooserPanel.h"
#include "screens/QuickStartPanel.h"
#include "screens/StudioPanel.h"
#include "screens/VnMainFrame.h"
#include "support/UnloadablePresets.h"
#include "ui/ButtonDrawing.h"
#include "ui/NoteComponent.h"
#include "ui/TextFit.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "BuildPaths.h"

namespace cornavox::test
{
namespace
{
/** Below this height (in pixels of the 1024 x 612 design) the window's
    typefaces stop being legible. */
constexpr float legibleHeight = 10.0f;

/** How far a text may be narrowed where its widget does not say. */
constexpr float narrowest = 0.85f;

/** What a picture draws at least this opaque is its own. */
constexpr juce::uint8 drawnAlpha = 128;

/** How far a text keeps from what its neighbours draw beside it at
    drawnAlpha or more: the English window comes no closer than 7. */
constexpr int clearance = 6;

/** How far a text inside a group keeps from its frame. */
constexpr int frameClearance = 4;

/** A text never touches even the faint parts of a neighbour (a knob's halo):
    what it draws at this alpha or more. */
constexpr juce::uint8 faintAlpha = 48;

/** The text a component was asked to show, where it has one. */
juce::String ownText (const juce::Component& c)
{
    if (auto* label = dynamic_cast<const juce::Label*> (&c))
        return label->getText();
    if (auto* button = dynamic_cast<const juce::Button*> (&c))
        return button->getButtonText();
    return {};
}

/** The font a label, note key or text button asks its text to be drawn in. */
std::optional<juce::Font> ownFont (juce::Component& c)
{
    if (auto* key = dynamic_cast<NoteComponent*> (&c))
        return key->getTextFont();
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return c.getLookAndFeel().getLabelFont (*label);
    if (auto* button = dynamic_cast<juce::TextButton*> (&c))
        return c.getLookAndFeel().getTextButtonFont (*button, button->getHeight());
    return {};
}

/** How far a label or text button lets its text be narrowed. */
float allowedScale (const juce::Component& c)
{
    float asked = 0.0f;
    if (auto* label = dynamic_cast<const juce::Label*> (&c))
        asked = label->getMinimumHorizontalScale();
    else if (auto* button = dynamic_cast<const VornTextButton*> (&c))
        asked = button->getMinimumHorizontalScale();
    return asked > 0.0f ? asked : narrowest;
}

bool endsCut (const juce::String& text)
{
    return text.endsWith ("...") || text.endsWith (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}

juce::String describe (const DrawnText& t)
{
    return "\"" + t.text + "\" of " + t.component->getName() + " at " + t.clip.toString() + ", height "
        + juce::String (t.height, 1) + ", scale " + juce::String (t.horizontalScale, 2) + ", ink " + t.ink.toString();
}

/** Where a picture drawn over area is opaque. */
juce::Rectangle<float> opaquePart (const juce::Image& picture, juce::Rectangle<float> area)
{
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> opaque;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() >= drawnAlpha)
                opaque = opaque.getUnion ({ x, y, 1, 1 });
    const float sx = area.getWidth() / static_cast<float> (picture.getWidth());
    const float sy = area.getHeight() / static_cast<float> (picture.getHeight());
    return { area.getX() + static_cast<float> (opaque.getX()) * sx,
             area.getY() + static_cast<float> (opaque.getY()) * sy, static_cast<float> (opaque.getWidth()) * sx,
             static_cast<float> (opaque.getHeight()) * sy };
}

/** The opaque parts of the effect cards in root's coordinates, back to front. */
std::vector<juce::Rectangle<float>> effectCards (juce::Component& root, juce::Component& screen)
{
    std::vector<juce::Rectangle<float>> cards;
    const auto offset = root.getLocalPoint (&screen, juce::Point<float>());
    for (const auto& card : StudioPanel::getCards())
        cards.push_back (opaquePart (card.picture, card.area) + offset);
    return cards;
}

/** Whether a text leaves the card it stands on: the topmost of cards
    (back to front) under its middle must hold the whole text, and no card
    drawn over that one may touch it. */
bool leavesItsCard (const DrawnText& t, const std::vector<juce::Rectangle<float>>& cards)
{
    for (auto card = cards.size(); card-- > 0;)
        if (cards[card].contains (t.ink.getCentre()))
        {
            if (!cards[card].contains (t.ink))
                return true;
            for (auto over = card + 1; over < cards.size(); ++over)
                if (cards[over].intersects (t.ink))
                    return true;
            return false;
        }
    return false;
}

/** What each component draws, itself and its children, kept while one screen is measured. */
class Drawings
{
public:
    /** How far area (in c's coordinates) lies from the nearest pixel c has
        drawn with at least alpha, looking no further than reach (only beside
        it, in its rows, when besideOnly); reach when none is nearer, 0 when
        one lies within area. */
    int distance (juce::Component& c, juce::Rectangle<int> area, juce::uint8 alpha, int reach, bool besideOnly = false)
    {
        auto found = images.find (&c);
        if (found == images.end())
            found = images.emplace (&c, snapshotOf (c)).first;
        const auto& image = found->second;
        const auto around = area.expanded (reach, besideOnly ? 0 : reach).getIntersection (image.getBounds());
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int nearest = reach;
        for (int y = around.getY(); y < around.getBottom(); ++y)
            for (int x = around.getX(); x < around.getRight(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() >= alpha)
                {
                    const int dx = juce::jmax (area.getX() - x, x - (area.getRight() - 1), 0);
                    const int dy = juce::jmax (area.getY() - y, y - (area.getBottom() - 1), 0);
                    nearest = juce::jmin (nearest, juce::jmax (dx, dy));
                }
        return nearest;
    }

private:
    std::map<juce::Component*, juce::Image> images;
};

/** What is wrong with a text as drawn in root, if anything. */
juce::StringArray faultsOf (const DrawnText& t, juce::Component& root, const std::vector<juce::Rectangle<float>>& cards,
                            Drawings& drawings)
{
    juce::StringArray faults;
    auto& c = *t.component;
    if (!t.clip.toFloat().expanded (0.5f).contains (t.ink))
        faults.add ("runs out of its bounds");
    if (t.height < legibleHeight)
        faults.add ("smaller than legible");
    if (endsCut (t.text) && !endsCut (ownText (c)))
        faults.add ("cut");
    if (const auto font = ownFont (c))
    {
        const int ownLines = juce::StringArray::fromLines (ownText (c)).size();
        if (t.lines > ownLines && t.height < font->getHeight() - 0.05f)
            faults.add ("wraps onto " + juce::String (t.lines) + " lines at a smaller size");
        const float allowed = font->getHorizontalScale() * allowedScale (c);
        if (t.horizontalScale < allowed - 0.005f)
            faults.add ("narrowed further than its widget allows");
        // Narrowing costs less than a smaller size: a text made smaller has used it all.
        if (t.height < font->getHeight() - 0.05f && t.horizontalScale > allowed + 0.01f)
            faults.add ("made smaller than it needs");
    }
    if (leavesItsCard (t, cards))
        faults.add ("leaves the card it stands on");

    auto* parent = c.getParentComponent();
    if (parent == nullptr)
        return faults;
    const auto ink = parent->getLocalArea (&root, t.ink).getSmallestIntegerContainer();
    for (auto* sibling : parent->getChildren())
    {
        if (sibling == &c || !sibling->isVisible())
            continue;
        const auto box = sibling->getBounds();
        // A group's box is its frame: a text stays well inside it or outside it.
        if (dynamic_cast<juce::GroupComponent*> (sibling) != nullptr)
        {
            if (box.intersects (ink) && !box.reduced (frameClearance).contains (ink))
                faults.add ("touches the frame of " + sibling->getName() + " at " + box.toString());
            continue;
        }
        // A sibling round the whole of the text's component is what it stands on.
        if (box.contains (c.getBounds()))
            continue;
        const auto area = ink - box.getPosition();
        const int beside = drawings.distance (*sibling, area, drawnAlpha, clearance, true);
        if (beside < clearance || drawings.distance (*sibling, area, faintAlpha, 1) < 1)
            faults.add ("comes within " + juce::String (beside) + " px of " + sibling->getName() + " at "
                        + box.toString());
    }
    return faults;
}

/** The busiest screens, whose pictures are kept for review in each language
    but English: the name of each page. */
const std::map<int, std::vector<const char*>> reviewedScreens {
    { VnMainFrame::effectsScreen, { "effects" } },
    { VnMainFrame::fineTuningScreen, { "fine-tuning" } },
    { VnMainFrame::midiScreen, { "midi-setup", "midi-setup-chanter", "midi-setup-console" } },
};

/** Each screen, each page of its tabs, with the header, then each overlay
    over the last screen: visit (screen, page), overlays numbered after the
    screens. */
template <typename Visit> void forEveryScreen (VnMainFrame& frame, Visit&& visit)
{
    for (int n = 0; n < VnMainFrame::numScreens; ++n)
    {
        frame.setScreen (n);
        deliverChanges();
        juce::TabbedComponent* tabs = nullptr;
        for (auto* c : visibleComponentsOf (frame.getScreenComponent (n)))
            if (tabs == nullptr)
                tabs = dynamic_cast<juce::TabbedComponent*> (c);
        if (tabs == nullptr)
            visit (n, -1);
        for (int page = 0; tabs != nullptr && page < tabs->getNumTabs(); ++page)
        {
            tabs->setCurrentTabIndex (page);
            deliverChanges();
            visit (n, page);
        }
    }
    // The overlays a piper meets in front of them: the preset chooser and
    // the first-run pages but the what's-new page.
    const std::vector<juce::Component*> overlays { &frame.getPresetChooser(), &frame.getQuickStartPanel(),
                                                   &frame.getInitPanel(), &frame.getInitChanterPanel() };
    for (size_t i = 0; i < overlays.size(); ++i)
    {
        overlays[i]->setVisible (true);
        deliverChanges();
        visit (VnMainFrame::numScreens + static_cast<int> (i), -1);
        overlays[i]->setVisible (false);
        deliverChanges();
    }
}

/** Keeps a picture of the frame under the build folder for review. */
void keepPicture (VnMainFrame& frame, const juce::String& name)
{
    auto picture = juce::File (CORNAVOX_BINARY_DIR).getChildFile ("screenshots/" + name + ".png");
    ASSERT_TRUE (picture.getParentDirectory().createDirectory());
    picture.deleteFile();
    juce::FileOutputStream out (picture);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (snapshotOf (frame), out)) << name;
}
} // namespace

TEST (TextFit, KeepsTheFontWhereTheTextFitsElseMakesItJustSmallEnoughOnOneLine)
{
    GuiModel model;
    const auto font = VornLookAndFeel::getFont (2, 20.0f, juce::Font::plain);
    const juce::String text ("MARCHE / ARRET");
    const float full = font.getStringWidthFloat (text);
    struct Case
    {
        const char* what;
        float width, height;
        float expectedHeight; ///< 0: the font as given
        int expectedLines;
    } cases[] = {
        { "room to spare", full + 10.0f, 24.0f, 0.0f, 1 },
        { "narrowed, not made smaller", full * 0.9f, 24.0f, 0.0f, 1 },
        { "made just small enough", full * 0.6f, 24.0f, 20.0f * 0.6f / TextFit::narrowest, 1 },
        { "wrapped at its own size where the box holds two lines", full * 0.6f, 44.0f, 0.0f, 2 },
        { "never below the legible height", full * 0.2f, 24.0f, TextFit::minimumHeight, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto fitted = TextFit::fit (text, font, c.width, c.height);
        EXPECT_NEAR (fitted.font.getHeight(), c.expectedHeight > 0.0f ? c.expectedHeight : 20.0f, 0.2f);
        EXPECT_EQ (fitted.lines, c.expectedLines);
        EXPECT_EQ (fitted.font.getTypefacePtr(), font.getTypefacePtr());
        if (c.expectedHeight > TextFit::minimumHeight && c.expectedLines == 1)
            EXPECT_LE (fitted.font.getStringWidthFloat (text) * TextFit::narrowest, c.width);
    }
    // Lines the text breaks itself are kept at its size while they fit.
    EXPECT_EQ (TextFit::fit ("A4\nAb4", font, 40.0f, 44.0f).font.getHeight(), 20.0f);
}

TEST (TextFit, EveryTextOfEveryScreenFitsItsBoundsInEveryLanguage)
{
    FrameRig rig;
    auto& frame = *rig.frame;
    for (const auto& language : Translation::getInstance()->getLanguages())
    {
        GuiModel::setLanguage (language.toRawUTF8());
        std::set<juce::String> reported;
        forEveryScreen (
            frame,
            [&] (int n, int page)
            {
                const auto where = language + ", screen " + juce::String (n)
                    + (page >= 0 ? " page " + juce::String (page) : juce::String());
                const auto reviewed = reviewedScreens.find (n);
                if (language != "english" && reviewed != reviewedScreens.end())
                    keepPicture (frame,
                                 juce::String (reviewed->second.at (static_cast<size_t> (juce::jmax (0, page))))
                                     + "-screen-" + language.substring (0, 2));
                const auto cards = n == VnMainFrame::effectsScreen ? effectCards (frame, frame.getScreenComponent (n))
                                                                   : std::vector<juce::Rectangle<float>>();
                Drawings drawings;
                for (const auto& t : drawnTextsOf (frame))
                {
                    if (t.shadow || t.ink.isEmpty())
                        continue;
                    const auto faults = faultsOf (t, frame, cards, drawings);
                    if (!faults.isEmpty() && reported.insert (describe (t)).second)
                        ADD_FAILURE() << where << ": " << describe (t) << ": " << faults.joinIntoString ("; ");
                }
            });
    }
}

// While no preset of the library loads: the message in the home screen's
// name place fits it in every language, and the header of the other screens
// names no preset (pictures of both kept for review).
TEST (TextFit, TheScreensSayingNoPresetLoadsFitTheirTextsInEveryLanguage)
{
    FrameRig rig ({}, [] (const juce::File& library) { ASSERT_TRUE (refuseEveryPreset (library)); });
    auto& frame = *rig.frame;
    for (const auto& language : Translation::getInstance()->getLanguages())
        for (const auto& [screen, picture] : { std::pair { VnMainFrame::homeScreen, "home-no-preset-" },
                                               std::pair { VnMainFrame::harmonyScreen, "header-no-preset-" } })
        {
            SCOPED_TRACE (language + " " + picture);
            GuiModel::setLanguage (language.toRawUTF8());
            frame.setScreen (screen);
            deliverChanges();
            keepPicture (frame, picture + language.substring (0, 2));
            Drawings drawings;
            juce::StringArray drawn;
            for (const auto& t : drawnTextsOf (frame))
            {
                if (t.shadow || t.ink.isEmpty())
                    continue;
                drawn.add (t.component->getName());
                const auto faults = faultsOf (t, frame, {}, drawings);
                EXPECT_TRUE (faults.isEmpty()) << describe (t) << ": " << faults.joinIntoString ("; ");
            }
            EXPECT_EQ (drawn.contains ("noPresetMessage"), screen == VnMainFrame::homeScreen);
            EXPECT_FALSE (drawn.contains ("presetLabel_ecran"));
        }
}

namespace
{
/** A button's text as the framework fits it into the button's text area:
    on at most two lines, narrowed as far as the framework allows by
    default. Its smallest glyph height, its lines and its ink in root's
    coordinates. */
DrawnText frameworkFitting (juce::TextButton& button, juce::Component& root)
{
    const auto font = button.getLookAndFeel().getTextButtonFont (button, button.getHeight());
    const auto area = ButtonDrawing::textArea (button, font).toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, button.getButtonText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          juce::Justification::centred, 2, juce::Font::getDefaultMinimumHorizontalScaleFactor());
    DrawnText fitted;
    fitted.height = font.getHeight();
    std::set<float> baselines;
    for (const auto& glyph : glyphs)
    {
        fitted.height = juce::jmin (fitted.height, glyph.getBounds().getHeight());
        baselines.insert (glyph.getBaselineY());
    }
    fitted.lines = static_cast<int> (baselines.size());
    juce::Path outline;
    glyphs.createPath (outline);
    fitted.ink = outline.getBounds() + root.getLocalPoint (&button, juce::Point<float>());
    return fitted;
}
} // namespace

TEST (TextFit, EnglishTextsOfNarrowButtonsAreDrawnNoSmallerThanTheFrameworkFitsThem)
{
    // In English these texts need more of their width than 85 %: their
    // buttons let them narrow as far as the framework does, so that they keep
    // the size and place the framework's own fitting gives them.
    FrameRig rig;
    auto& frame = *rig.frame;
    GuiModel::setLanguage ("english");
    const struct
    {
        int screen;
        const char* name;
        const char* text;
    } rows[] = {
        { VnMainFrame::playerScreen, "rewindButton", "AUTO ON/OFF" },
        { VnMainFrame::preferencesScreen, "caf_manualButton", "USER MANUAL" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        frame.setScreen (row.screen);
        deliverChanges();
        const auto texts = drawnTextsOf (frame);
        const auto drawn
            = std::find_if (texts.begin(), texts.end(),
                            [&] (const DrawnText& t) { return !t.shadow && t.component->getName() == row.name; });
        ASSERT_NE (drawn, texts.end());
        auto& button = dynamic_cast<juce::TextButton&> (*drawn->component);
        ASSERT_EQ (button.getButtonText(), row.text);

        const auto framework = frameworkFitting (button, frame);
        EXPECT_GE (drawn->height, framework.height - 0.05f) << describe (*drawn);
        EXPECT_EQ (drawn->lines, framework.lines);
        EXPECT_NEAR (drawn->ink.getCentreX(), framework.ink.getCentreX(), 1.0f) << describe (*drawn);
        EXPECT_NEAR (drawn->ink.getCentreY(), framework.ink.getCentreY(), 1.0f) << describe (*drawn);
    }
}
} // namespace cornavox::test
