/*
 * Draws text buttons and tick boxes for VornLookAndFeel, choosing picture, font and text area by
 * substrings of the component's name. drawBackground sends a button to the icon card, the
 * framework's glass button, the tab or menu pictures or the plain button pictures, in that order
 * of checks. drawText takes the font from the look and feel, fits the text into textArea with
 * TextFit and draws a shadow before it. Every lit look goes through shownOn, so the enabled flag
 * always overrides the toggle state.
 */
#include "ui/ButtonDrawing.h"

#include "ui/TextFit.h"
#include "ui/ThreeSlice.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornTextButton.h"

namespace ButtonDrawing
{
namespace
{
bool isIconCard (const juce::Component& c)
{
    // A substring test: "caf_" anywhere in the name makes an icon card, here and in textArea,
    // drawText and getFont alike.
    return c.getName().contains ("caf_");
}

/** A disabled button shows neither its value nor a press: it is drawn off
    and idle, as a button that does nothing now. */
bool shownOn (const juce::Button& button)
{
    return button.isEnabled() && button.getToggleState();
}

/** How far a button lets its text be narrowed: as far as our own button
    says, else the window's rule. */
float narrowingAllowed (const juce::TextButton& button)
{
    auto* own = dynamic_cast<const VornTextButton*> (&button);
    // A button of another class passes 0, leaving the narrowing rule to TextFit.
    return TextFit::narrowingAllowed (own != nullptr ? own->getMinimumHorizontalScale() : 0.0f);
}

void drawIconCard (VornLookAndFeel& lookAndFeel, juce::Graphics& g, juce::Button& button, bool down)
{
    const auto w = static_cast<float> (button.getWidth());
    const auto h = static_cast<float> (button.getHeight());

    juce::Path card;
    // A card with a 10-pixel corner radius, shaded diagonally from its top-left to its
    // bottom-right corner, with a thin outline.
    card.addRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff262626), 0.0f, 0.0f, juce::Colour (0xff131313), w, h, false));
    g.fillPath (card);
    g.setColour (juce::Colour (0xff848174));
    g.strokePath (card, juce::PathStrokeType (0.5f));

    const auto& name = button.getName();
    const char* icon = nullptr;
    // "_contact" is checked before "_manual"; a card whose name has neither gets no icon, only its
    // card.
    if (name.contains ("_contact"))
        icon = down ? "PICTO_CONTACT_TOUCH_png" : "PICTO_CONTACT_png";
    else if (name.contains ("_manual"))
        icon = down ? "PICTO_MANUEL_TOUCH_png" : "PICTO_MANUEL_png";
    if (icon == nullptr)
        return;

    // The icon is a square of side height - 10, inset 5 pixels; textArea moves the text a full
    // button height right to clear it.
    const int side = button.getHeight() - 10;
    g.setOpacity (1.0f);
    g.drawImageWithin (lookAndFeel.getKeptImage (icon), 5, 5, side, side, juce::RectanglePlacement::centred);
}

void drawMenuButton (VornLookAndFeel& lookAndFeel, juce::Graphics& g, const juce::Button& button)
{
    g.setOpacity (1.0f);
    // Both menu pictures are drawn unscaled at the top left; the off state adds a fixed 96 by 31
    // black outline, whatever the button's size.
    if (shownOn (button))
    {
        g.drawImageAt (lookAndFeel.getImage (VornLookAndFeel::menuButtonOn), 0, 0);
        return;
    }
    g.setColour (juce::Colour (0xff000000));
    g.drawRoundedRectangle (0.0f, 1.0f, 96.0f, 31.0f, 5.0f, 1.0f);
    g.drawImageAt (lookAndFeel.getImage (VornLookAndFeel::menuButtonOff), 1, 0);
}

VornLookAndFeel::ImageId plainButtonImage (const juce::Button& button, bool down)
{
    const auto& name = button.getName();
    // Idle when disabled, or when neither toggled nor pressed, except midiPanicButton_red, which
    // falls through to the red picture because it also contains "_red". A press shows the pressed
    // picture before colour is considered.
    if (!button.isEnabled() || (!button.getToggleState() && !down && name != "midiPanicButton_red"))
        return VornLookAndFeel::buttonIdle;
    if (down)
        return VornLookAndFeel::buttonPressed;
    if (name.contains ("_red"))
        return VornLookAndFeel::buttonOnRed;
    return VornLookAndFeel::buttonOnBlue;
}
} // namespace

void drawBackground (VornLookAndFeel& lookAndFeel, juce::Graphics& g, juce::Button& button,
                     const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    const auto& name = button.getName();
    if (isIconCard (button))
    {
        drawIconCard (lookAndFeel, g, button, down);
        return;
    }
    if (name.contains ("sensorButton") || name.contains ("ignoreButton") || name.contains ("fingeringButton"))
    {
        // The qualified call runs the framework's own LookAndFeel_V2 drawing non-virtually, even
        // where VornLookAndFeel overrides drawButtonBackground.
        lookAndFeel.juce::LookAndFeel_V2::drawButtonBackground (g, button, backgroundColour, highlighted, down);
        return;
    }
    VornLookAndFeel::ImageId image;
    // "_tab" is tested before "ButtonMenu" and its pictures ignore the press; only the toggle
    // state, gated by enabled, changes them.
    if (name.contains ("_tab"))
        image = shownOn (button) ? VornLookAndFeel::tabButtonOn : VornLookAndFeel::tabButtonOff;
    else if (name.contains ("ButtonMenu"))
    {
        drawMenuButton (lookAndFeel, g, button);
        return;
    }
    else
        image = plainButtonImage (button, down);

    g.setOpacity (1.0f);
    // The chosen picture is stretched to the button's size through the look and feel's slice
    // cache, with the button cap setting.
    lookAndFeel.getSliceCache().draw (g, lookAndFeel.getImage (image), button.getWidth(), button.getHeight(),
                                      ThreeSlice::buttonCap);
}

juce::Rectangle<int> textArea (const juce::TextButton& button, const juce::Font& font)
{
    const int w = button.getWidth();
    const int h = button.getHeight();
    // Example for a 120 by 38 unconnected button in a 17-pixel font: fontMargin 10, corner 19,
    // left and right min(10, 2 + 9) = 10, top 38 * 4 / 19 = 8, giving the area (10, 8, 100, 22). A
    // connected side drops to 2 + 19 / 4 = 6.
    const int fontMargin = juce::roundToInt (font.getHeight() * 0.6f);
    const int corner = juce::jmin (w, h) / 2;
    const int left = juce::jmin (fontMargin, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const int right = juce::jmin (fontMargin, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));
    const int top = h * 4 / 19;
    const juce::Rectangle<int> area (left, top, w - left - right, h - 2 * top);
    if (!isIconCard (button))
        return area;
    // On a card the area moves right by the height to clear the icon and grows 10 pixels up and
    // down; jmax keeps its size from going negative.
    return { area.getX() + h, area.getY() - 10, juce::jmax (0, area.getWidth() - h),
             juce::jmax (0, area.getHeight() + 20) };
}

void drawText (VornLookAndFeel& lookAndFeel, juce::Graphics& g, juce::TextButton& button, bool down)
{
    const auto font = lookAndFeel.getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    const auto area = textArea (button, font);
    const float narrowing = narrowingAllowed (button);
    const bool card = isIconCard (button);

    const auto& text = button.getButtonText();
    // The shadow goes first, offset 2 pixels down and right, so the coloured text lands on top of
    // it.
    if (!button.getName().contains ("ButtonMenu"))
    {
        g.setColour (juce::Colour (0x80000000));
        TextFit::draw (g, text, area.translated (2, 2), juce::Justification::centred, narrowing);
    }

    juce::Colour colour;
    if (card)
        colour = juce::Colour (down ? 0xff579495 : 0xff8a817a);
    else
        colour = button.findColour (shownOn (button) ? juce::TextButton::textColourOnId
                                                     : juce::TextButton::textColourOffId);
    // A disabled button's text is drawn at half the alpha of its colour.
    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    if (!area.isEmpty())
        TextFit::draw (g, text, area, juce::Justification::centred, narrowing);
}

juce::Font getFont (const juce::TextButton& button, int buttonHeight)
{
    const auto& name = button.getName();
    const auto& text = button.getButtonText();
    const auto h = static_cast<float> (buttonHeight);
    constexpr int cuprum = 2;

    // The first matching rule wins: the menu name, then a "+" or "-" text whatever the name, then
    // "_tab", "_PCB" and "caf_". Default example: a 38-pixel button gets 38 * 17 / 38 = 17 pixels,
    // reaching the 24-pixel cap at about 54 pixels of height.
    if (name.contains ("ButtonMenu"))
        return VornLookAndFeel::getFont (1, 18.0f, juce::Font::plain);
    if (text == "+" || text == "-")
        return VornLookAndFeel::getFont (cuprum, juce::jmin (h * 0.95f, 28.0f), juce::Font::plain);
    if (name.contains ("_tab"))
        return VornLookAndFeel::getFont (cuprum, juce::jmin (h * 0.8f, 15.0f), juce::Font::plain);
    if (name.contains ("_PCB"))
        return VornLookAndFeel::getFont (cuprum, 16.0f, juce::Font::plain);
    if (name.contains ("caf_"))
        return VornLookAndFeel::getFont (cuprum, 25.0f, juce::Font::plain);
    return VornLookAndFeel::getFont (cuprum, juce::jmin (h * 17.0f / 38.0f, 24.0f), juce::Font::plain);
}

void drawTickBox (juce::Graphics& g, float x, float y, float w, float h, bool ticked, bool enabled, bool highlighted,
                  bool down)
{
    // The sphere's diameter is 70 % of the width, placed at the left and centred vertically in the
    // height.
    const float size = w * 0.7f;
    auto colour = juce::Colour (ticked ? 0xffadff2f : 0xffff0000)
                      .withMultipliedAlpha (enabled ? 1.0f : 0.5f)
                      .withMultipliedSaturation (1.3f);
    // A press contrasts the colour twice as much as hovering; the outline also thickens for either
    // state and thins when disabled.
    if (down)
        colour = colour.contrasting (0.2f);
    else if (highlighted)
        colour = colour.contrasting (0.1f);

    const float outline = enabled ? (down || highlighted ? 1.1f : 0.5f) : 0.3f;
    juce::LookAndFeel_V2::drawGlassSphere (g, x, y + (h - size) * 0.5f, size, colour, outline);
}
} // namespace ButtonDrawing
