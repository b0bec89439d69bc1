// Buttons, labels and group boxes drawn by their component names, probed on
// snapshots against the pictures they show or the colours they are drawn in.

#include "GuiFixtures.h"

#include "ui/VornGroupComponent.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

#include <functional>

namespace cornavox::test
{
namespace
{
using Lf = VornLookAndFeel;

/** Channels within tol of each other, alpha included (snapshots are
    premultiplied, so faint pixels round). */
::testing::AssertionResult nearColour (juce::Colour actual, juce::Colour expected, int tol = 3)
{
    // Builds buttons, labels and group boxes under component names whose parts choose how the
    // look-and-feel draws them, such as menu, _red, _tab, caf_, _lcd, Framed and _st. Each case is
    // snapshotted and one probe pixel is compared with the colour expected there. That colour is
    // often read from the look-and-feel's own image at the matching point. Each case's expected
    // colour is a function, evaluated inside the loop after the snapshot. nearColour compares all
    // four channels within a tolerance, and blackOver composes translucent black layers for the
    // group-box gradients. Two more tests check where a card's text lands and which fonts text
    // buttons get.
    auto channel = [] (juce::Colour c, int shift) { return static_cast<int> ((c.getARGB() >> shift) & 0xff); };
    // Shifts 0, 8, 16 and 24 pick blue, green, red and alpha from the ARGB word. The first channel
    // beyond tol fails, printing both colours.
    for (int shift : { 0, 8, 16, 24 })
        if (std::abs (channel (actual, shift) - channel (expected, shift)) > tol)
            return ::testing::AssertionFailure()
                << "0x" << actual.toDisplayString (true) << " is not 0x" << expected.toDisplayString (true);
    return ::testing::AssertionSuccess();
}

/** An image's own pixel (the test needs the art to be embedded). */
juce::Colour pixelOf (Lf::ImageId id, int x, int y)
{
    // getImage is indexed by ImageId; imageResourceNames gives the same id's name for the failure
    // message.
    const auto& image = VornLookAndFeel::getInstance()->getImage (id);
    EXPECT_TRUE (image.isValid()) << VornLookAndFeel::imageResourceNames[id];
    return image.getPixelAt (x, y);
}

/** Black at an alpha of a over what is under it at alpha below. */
juce::Colour blackOver (float below, float a)
{
    // Black drawn over black combines alphas as a + below * (1 - a). For example, st11 at row 12
    // has no band, so below is 0 and the result is the gradient alpha alone: (96 - 64 * 12.5 / 58)
    // / 255, about 0.322.
    return juce::Colours::black.withAlpha (a + below * (1.0f - a));
}
} // namespace

TEST (DrawingByName, ButtonsLabelsAndGroupBoxes)
{
    GuiModel model;
    enum Kind
    {
        button,
        label,
        group
    };
    // toggled and pressed apply to buttons, withText and noText to labels, and idle to buttons and
    // groups.
    enum State
    {
        idle,
        toggled,
        pressed,
        withText,
        noText
    };
    struct Case
    {
        const char* what;
        Kind kind;
        const char* name;
        State state;
        int w, h;
        juce::Point<int> probe;
        // Called only after the component is built and snapshotted.
        std::function<juce::Colour()> expected;
    };
    // outline is a pure green that no drawing rule produces; every label gets it as its outline
    // colour. labelText is the colour a framed label's frame takes when it has text.
    const juce::Colour labelText (0xffcdc8c3), outline (0xff00ff00), none (0x00000000);
    // Probe positions are tied to image positions by the drawing rules. A menu button that is off
    // draws its picture from x 1, so button x 11 matches image x 10. The 68-wide panic button's
    // right cap at button x 66 matches image x 88, the picture being 22 pixels wider. Group
    // gradients are sampled at the pixel centre, y + 0.5: the alpha is (96 - 64 * (y + 0.5) / 58)
    // / 255.
    const Case cases[] = {
        // Menu pictures are drawn unscaled from the top-left corner.
        { "menu button toggled",
          button,
          "homeButtonMenu",
          toggled,
          120,
          40,
          { 10, 4 },
          [] { return pixelOf (Lf::menuButtonOn, 10, 4); } },
        { "menu button toggled, right of its picture",
          button,
          "homeButtonMenu",
          toggled,
          120,
          40,
          { 100, 4 },
          [=] { return none; } },
        { "menu button off, picture from x 1",
          button,
          "homeButtonMenu",
          idle,
          120,
          40,
          { 11, 4 },
          [] { return pixelOf (Lf::menuButtonOff, 10, 4); } },
        // The middle of a button picture is stretched; with the picture's
        // height every row keeps its colour.
        { "panic button idle is red",
          button,
          "midiPanicButton_red",
          idle,
          68,
          38,
          { 34, 5 },
          [] { return pixelOf (Lf::buttonOnRed, 45, 5); } },
        { "panic button pressed",
          button,
          "midiPanicButton_red",
          pressed,
          68,
          38,
          { 34, 5 },
          [] { return pixelOf (Lf::buttonPressed, 58, 5); } },
        { "panic button left cap",
          button,
          "midiPanicButton_red",
          idle,
          68,
          38,
          { 3, 1 },
          [] { return pixelOf (Lf::buttonOnRed, 3, 1); } },
        { "panic button right cap",
          button,
          "midiPanicButton_red",
          idle,
          68,
          38,
          { 66, 30 },
          [] { return pixelOf (Lf::buttonOnRed, 88, 30); } },
        { "other _red toggle off",
          button,
          "dronesButton_red",
          idle,
          200,
          38,
          { 100, 5 },
          [] { return pixelOf (Lf::buttonIdle, 58, 5); } },
        { "other _red toggle on",
          button,
          "dronesButton_red",
          toggled,
          200,
          38,
          { 100, 5 },
          [] { return pixelOf (Lf::buttonOnRed, 45, 5); } },
        { "plain toggle on is blue",
          button,
          "tuneButton",
          toggled,
          200,
          38,
          { 100, 5 },
          [] { return pixelOf (Lf::buttonOnBlue, 58, 5); } },
        { "tab toggled",
          button,
          "displayVibratoButton_tab",
          toggled,
          200,
          24,
          { 100, 2 },
          [] { return pixelOf (Lf::tabButtonOn, 63, 2); } },
        { "tab off",
          button,
          "displayVibratoButton_tab",
          idle,
          200,
          23,
          { 100, 2 },
          [] { return pixelOf (Lf::tabButtonOff, 69, 2); } },
        // 45 high: the icon square is 35, so the 35 x 29 envelope is drawn
        // unscaled at (5, 8).
        { "contact card pressed: darker icon",
          button,
          "caf_contactButton",
          pressed,
          200,
          45,
          { 5 + 17, 8 + 14 },
          [] { return VornLookAndFeel::getEmbeddedImage ("PICTO_CONTACT_TOUCH_png").getPixelAt (17, 14); } },
        { "contact card idle: icon",
          button,
          "caf_contactButton",
          idle,
          200,
          45,
          { 5 + 17, 8 + 14 },
          [] { return VornLookAndFeel::getEmbeddedImage ("PICTO_CONTACT_png").getPixelAt (17, 14); } },
        { "contact card: dark card corner",
          button,
          "caf_contactButton",
          idle,
          200,
          45,
          { 100, 2 },
          [] { return juce::Colour (0xff262626).interpolatedWith (juce::Colour (0xff131313), 102.0f / 245.0f); } },
        { "lcd label with text: small screen",
          label,
          "keyLabel_lcd",
          withText,
          102,
          28,
          { 50, 2 },
          [] { return pixelOf (Lf::smallScreen, 50, 2); } },
        { "lcd label with text: no outline",
          label,
          "keyLabel_lcd",
          withText,
          102,
          28,
          { 50, 27 },
          [] { return pixelOf (Lf::smallScreen, 50, 27); } },
        { "lcd label without text: nothing", label, "keyLabel_lcd", noText, 102, 28, { 50, 2 }, [=] { return none; } },
        { "lcd label without text: no outline",
          label,
          "keyLabel_lcd",
          noText,
          102,
          28,
          { 50, 0 },
          [=] { return none; } },
        { "framed label with text: frame in the text colour",
          label,
          "presetFramed",
          withText,
          120,
          30,
          { 60, 0 },
          [=] { return labelText; } },
        { "framed label without text: outline",
          label,
          "presetFramed",
          noText,
          120,
          30,
          { 60, 0 },
          [=] { return outline; } },
        { "framed label without text: 1 pixel",
          label,
          "presetFramed",
          noText,
          120,
          30,
          { 60, 1 },
          [=] { return none; } },
        { "framed blue label",
          label,
          "presetFramed_blue",
          withText,
          120,
          30,
          { 60, 0 },
          [] { return juce::Colour (0xff87d0d0); } },
        { "plain label: outline", label, "someLabel", withText, 120, 30, { 60, 29 }, [=] { return outline; } },
        // Gradient 0x60 -> 0x20 black over 58 rows; "_st12" adds a 0x60 band 24 high.
        { "st12 band",
          group,
          "group2_st12",
          idle,
          188,
          58,
          { 90, 12 },
          [] { return blackOver ((96.0f - 64.0f * 12.5f / 58.0f) / 255.0f, 96.0f / 255.0f); } },
        { "st11 no band",
          group,
          "group1_st11",
          idle,
          188,
          58,
          { 90, 12 },
          [] { return blackOver (0.0f, (96.0f - 64.0f * 12.5f / 58.0f) / 255.0f); } },
        { "st12 below the band",
          group,
          "group2_st12",
          idle,
          188,
          58,
          { 90, 40 },
          [] { return blackOver (0.0f, (96.0f - 64.0f * 40.5f / 58.0f) / 255.0f); } },
        { "st11 double frame", group, "group1_st11", idle, 188, 58, { 90, 1 }, [] { return juce::Colours::black; } },
        { "st2 rounded frame only",
          group,
          "group_st2",
          idle,
          188,
          58,
          { 90, 6 },
          [] { return juce::Colour (0xff8a817a).withMultipliedAlpha (0.5f); } },
        { "st2 no fill", group, "group_st2", idle, 188, 58, { 90, 30 }, [=] { return none; } },
    };

    for (auto& c : cases)
    {
        std::unique_ptr<juce::Component> component;
        if (c.kind == button)
        {
            // Every button gets the same "_save" key as its text. Only its name changes how it is
            // drawn.
            auto b = std::make_unique<VornTextButton> (c.name, "_save");
            b->setToggleState (c.state == toggled, juce::dontSendNotification);
            // The state is set directly rather than by a mouse press, so the snapshot shows the
            // pressed drawing.
            if (c.state == pressed)
                b->setState (juce::Button::buttonDown);
            component = std::move (b);
        }
        else if (c.kind == label)
        {
            // An empty text gives the noText case. An lcd label then draws nothing, and a framed
            // label draws its outline colour.
            auto l = std::make_unique<VornLabel> (c.name, c.state == withText ? "_save" : "");
            l->juce::Label::setColour (juce::Label::outlineColourId, outline);
            component = std::move (l);
        }
        else
            component = std::make_unique<VornGroupComponent> (c.name, "_drones");
        component->setSize (c.w, c.h);

        const auto image = snapshotOf (*component);
        // Faint pixels in a premultiplied snapshot may round, which the default tolerance of 3
        // absorbs.
        EXPECT_TRUE (nearColour (image.getPixelAt (c.probe.x, c.probe.y), c.expected())) << c.what;
    }
}

TEST (DrawingByName, IconCardTextIsRightOfTheIconAndDarkerWhilePressed)
{
    GuiModel model;
    VornTextButton card ("caf_contactButton", "_save");
    card.setSize (200, 45);

    // Pixels of exactly the text colour, left of the icon's right edge and right of it.
    auto count = [&] (juce::uint32 argb)
    {
        // A fresh snapshot on each call, so each count sees the button's current state.
        const auto image = snapshotOf (card);
        std::pair<int, int> found { 0, 0 };
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (nearColour (image.getPixelAt (x, y), juce::Colour (argb), 1))
                    ++(x < 45 ? found.first : found.second);
        return found;
    };

    // 0xff8a817a is the idle text colour and 0xff579495 the pressed one. Tolerance 1 counts only
    // pixels of that colour, so antialiased edges and the icon are left out.
    const auto idle = count (0xff8a817a);
    EXPECT_EQ (idle.first, 0);
    EXPECT_GT (idle.second, 20);
    // The button stays down for the rest of the test.
    card.setState (juce::Button::buttonDown);
    const auto down = count (0xff579495);
    EXPECT_EQ (down.first, 0);
    EXPECT_GT (down.second, 20);
    // Once pressed, no pixel right of x 45 keeps the idle text colour.
    EXPECT_EQ (count (0xff8a817a).second, 0);
}

TEST (DrawingByName, TextButtonFonts)
{
    GuiModel model;
    auto& lookAndFeel = *VornLookAndFeel::getInstance();
    struct
    {
        const char* name;
        const char* text;
        int height;
        const char* family;
        float fontHeight;
    } cases[] = {
        { "homeButtonMenu", "HOME", 40, "Voltaire", 18.0f },
        { "homeButtonMenu_tab", "+", 10, "Voltaire", 18.0f }, // the menu rule comes first
        { "anyButton", "+", 20, "Cuprum", 19.0f },
        { "any_tab", "-", 40, "Cuprum", 28.0f }, // the sign rule before the tab rule
        { "display_tab", "VIBRATO", 10, "Cuprum", 8.0f },
        { "display_tab", "VIBRATO", 30, "Cuprum", 15.0f },
        { "prog_PCB", "1", 50, "Cuprum", 16.0f },
        { "caf_contactButton", "CONTACT", 10, "Cuprum", 25.0f },
        { "saveButton", "SAVE", 38, "Cuprum", 17.0f },
        { "saveButton", "SAVE", 19, "Cuprum", 8.5f },
        { "saveButton", "SAVE", 100, "Cuprum", 24.0f },
    };
    for (auto& c : cases)
    {
        juce::TextButton button (c.name);
        button.setButtonText (c.text);
        // The font depends on the name, the text and the height passed. saveButton gets 17 at 38
        // and 8.5 at 19, proportional to the height, but only 24 at 100.
        const auto font = lookAndFeel.getTextButtonFont (button, c.height);
        EXPECT_EQ (font.getTypefaceName(), c.family) << c.name << " " << c.height;
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight) << c.name << " " << c.height;
    }

    // The increment and decrement buttons of a slider are text buttons named
    // and labelled with their sign.
    juce::Slider slider (juce::Slider::IncDecButtons, juce::Slider::NoTextBox);
    // Only VornTextButton children are kept. Exactly a "+" and a "-" are expected, so both of the
    // slider's buttons must be of that type.
    juce::StringArray signs;
    for (auto* child : slider.getChildren())
        if (auto* b = dynamic_cast<VornTextButton*> (child))
        {
            EXPECT_EQ (b->getName(), b->getButtonText());
            signs.add (b->getButtonText());
        }
    // A case-sensitive sort: "+" (0x2B) comes before "-" (0x2D), giving "+ -".
    signs.sort (false);
    EXPECT_EQ (signs.joinIntoString (" "), "+ -");
}
} // namespace cornavox::test
