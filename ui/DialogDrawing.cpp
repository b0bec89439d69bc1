/*
 * Draws combo boxes, tab button labels, table header columns, the alert background and the file
 * chooser header for the look and feel. Each function works only from its arguments and the
 * component's state and keeps nothing between calls. Tab and column text go through TextFit; a tab
 * whose text names a known icon shows that kept image instead of text.
 */
#include "ui/DialogDrawing.h"

#include "ui/TextFit.h"
#include "ui/VornLookAndFeel.h"

namespace DialogDrawing
{
void drawComboBox (juce::Graphics& g, int width, int height, int buttonX, int buttonY, int buttonW, int buttonH,
                   juce::ComboBox& box)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    const juce::Colour body (0xffddd9d6);
    const juce::Colour shade (0xff8a8782);

    // A light rounded body with two 6-pixel gradient bands inside a 2-pixel inset, darkening
    // toward the top and bottom edges.
    g.setColour (body);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    g.setGradientFill (juce::ColourGradient (shade, 0.0f, 2.0f, body, 0.0f, 8.0f, false));
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, 6.0f, 3.0f);
    g.setGradientFill (juce::ColourGradient (body, 0.0f, h - 8.0f, shade, 0.0f, h - 2.0f, false));
    g.fillRoundedRectangle (2.0f, h - 8.0f, w - 4.0f, 6.0f, 3.0f);

    // The focus ring shows only on an enabled box that has the focus itself or in a child.
    if (box.isEnabled() && box.hasKeyboardFocus (true))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId));
        g.drawRoundedRectangle (0.0f, 0.0f, w, h, 3.0f, 2.0f);
    }

    const auto bx = static_cast<float> (buttonX);
    const auto by = static_cast<float> (buttonY);
    const auto bw = static_cast<float> (buttonW);
    const auto bh = static_cast<float> (buttonH);
    juce::Path arrows;
    // Two arrows centred in the button area, each a fifth of its width wide: the up one from 25 %
    // to 45 % of its height, the down one from 75 % to 55 %.
    arrows.addTriangle (bx + 0.5f * bw, by + 0.25f * bh, bx + 0.6f * bw, by + 0.45f * bh, bx + 0.4f * bw,
                        by + 0.45f * bh);
    arrows.addTriangle (bx + 0.5f * bw, by + 0.75f * bh, bx + 0.6f * bw, by + 0.55f * bh, bx + 0.4f * bw,
                        by + 0.55f * bh);
    g.setColour (juce::Colour (0xff000000));
    g.fillPath (arrows);
}

juce::Image tabIcon (VornLookAndFeel& lookAndFeel, const juce::String& tabText)
{
    // Only these eleven texts, matched exactly and case-sensitively, have icons, loaded as
    // "TAB_ICON_" + text + "_png"; any other text gives an invalid image and the caller draws the
    // text instead.
    static const char* const names[]
        = { "HELP", "PREF", "MET", "LITAB", "CHT", "PLAY", "DRO", "KB", "MIDI", "HW", "CTL" };
    for (auto* name : names)
        if (tabText == name)
            return lookAndFeel.getKeptImage ("TAB_ICON_" + tabText + "_png");
    return {};
}

void drawTabButtonText (VornLookAndFeel& lookAndFeel, juce::TabBarButton& button, juce::Graphics& g, bool highlighted,
                        bool down)
{
    const auto area = button.getTextArea().toFloat();
    float length = area.getWidth();
    float depth = area.getHeight();
    auto& bar = button.getTabbedButtonBar();
    if (bar.isVertical())
        std::swap (length, depth);

    constexpr int textColourId = juce::TabbedButtonBar::tabTextColourId;
    juce::Colour colour;
    // Colour by priority: the front tab always teal; else a text colour set on the button, the bar
    // or the look and feel; else a contrast to the tab's background.
    if (button.isFrontTab())
        colour = juce::Colour (0xff257d81);
    else if (button.isColourSpecified (textColourId) || bar.isColourSpecified (textColourId)
             || lookAndFeel.isColourSpecified (textColourId))
        colour = button.findColour (textColourId);
    else
        colour = button.getTabBackgroundColour().contrasting();
    const float alpha = button.isEnabled() ? (highlighted || down ? 1.0f : 0.8f) : 0.3f;

    const auto icon = tabIcon (lookAndFeel, button.getButtonText());
    if (icon.isValid())
    {
        const int x = static_cast<int> (area.getX() + 4.0f);
        const int y = static_cast<int> (area.getY() + 4.0f);
        const int w = static_cast<int> (area.getWidth() - 8.0f);
        const int h = static_cast<int> (area.getHeight() - 8.0f);
        // The icon first draws in its own colours at the colour's alpha times alpha; the front tab
        // draws it again filling its alpha channel with the current colour, so it shows tinted.
        g.setOpacity (colour.getFloatAlpha() * alpha);
        g.drawImageWithin (icon, x, y, w, h, juce::RectanglePlacement::centred);
        if (button.isFrontTab())
        {
            g.setColour (colour.withMultipliedAlpha (alpha));
            g.drawImageWithin (icon, x, y, w, h, juce::RectanglePlacement::centred, true);
        }
        return;
    }

    // Font height is half the depth, clamped so a tiny or empty area never gives a zero or
    // negative height.
    juce::Font font (juce::jlimit (0.1f, 10000.0f, depth * 0.5f));
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AffineTransform placement;
    switch (bar.getOrientation())
    {
    case juce::TabbedButtonBar::TabsAtLeft:
        // Left tabs rotate a quarter turn back about the origin and move to the area's bottom
        // left, reading bottom to top; right tabs rotate forward and move to its top right.
        placement = juce::AffineTransform::rotation (-0.5f * 3.14159f).translated (area.getX(), area.getBottom());
        break;
    case juce::TabbedButtonBar::TabsAtRight:
        placement = juce::AffineTransform::rotation (0.5f * 3.14159f).translated (area.getRight(), area.getY());
        break;
    case juce::TabbedButtonBar::TabsAtTop:
    case juce::TabbedButtonBar::TabsAtBottom:
    default:
        placement = juce::AffineTransform::translation (area.getX(), area.getY());
        break;
    }

    // The text is arranged in unrotated coordinates, trimmed, in a box of the tab's length with 10
    // % left free at each end.
    const auto glyphs = TextFit::arrange (button.getButtonText().trim(), font,
                                          { 0.1f * length, 0.0f, 0.8f * length, depth }, juce::Justification::centred);
    g.setColour (juce::Colour (0xff000000));
    // The black shadow's offset is applied before the placement, so it turns with the text on
    // vertical bars.
    glyphs.draw (g, juce::AffineTransform::translation (-2.0f, 1.0f).followedBy (placement));
    g.setColour (colour.withMultipliedAlpha (alpha));
    glyphs.draw (g, placement);
}

void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                            int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour (juce::TableHeaderComponent::highlightColourId);
    if (isMouseDown)
        g.fillAll (highlight);
    else if (isMouseOver)
        g.fillAll (highlight.withMultipliedAlpha (0.625f));

    juce::Rectangle<int> area (width, height);
    // A 4-pixel inset on each side for the arrow and the name.
    area.reduce (4, 0);
    constexpr int sorted = juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards;
    if ((columnFlags & sorted) != 0)
    {
        juce::Path arrow;
        const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
        // A unit triangle pointing up for forwards, down for backwards, scaled into a square half
        // the height wide cut from the right; removeFromRight also takes that room from the name.
        arrow.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        g.setColour (juce::Colour (0x99000000));
        g.fillPath (arrow,
                    arrow.getTransformToScaleToFit (area.removeFromRight (height / 2).reduced (2).toFloat(), true));
    }

    g.setColour (header.findColour (juce::TableHeaderComponent::textColourId));
    // A bold font at half the header height.
    g.setFont (juce::Font (static_cast<float> (height) * 0.5f, juce::Font::bold));
    TextFit::draw (g, columnName, area, juce::Justification::centredLeft);
}

juce::Colour alertBackground (juce::MessageBoxIconType iconType)
{
    // The info icon gets a dark grey background; every other icon type gets red.
    return juce::Colour (iconType == juce::MessageBoxIconType::InfoIcon ? 0xff242424 : 0xffff0000);
}

juce::AttributedString fileChooserHeader (const juce::LookAndFeel& lookAndFeel, const juce::String& title,
                                          const juce::String& instructions)
{
    juce::AttributedString header;
    header.setJustification (juce::Justification::centred);
    const auto colour = lookAndFeel.findColour (juce::FileChooserDialogBox::titleTextColourId);
    // A bold 20-point title, two line breaks, then the instructions at 17 points, all centred in
    // the title text colour.
    header.append (title + "\n\n", juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", 20.0f), colour);
    header.append (instructions, juce::Font (17.0f), colour);
    return header;
}
} // namespace DialogDrawing
