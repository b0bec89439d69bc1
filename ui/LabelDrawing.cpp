/*
 * Paints labels and group boxes by testing substrings of the component name in a fixed order.
 * drawLabel lays down a background, then, unless the label is being edited, an optional shadow
 * copy of the text and the text itself, then an outline or a rounded frame. drawText serves both
 * the shadow and the main text, so both are fitted and turned in the same way. drawGroupOutline
 * chooses one of three frame styles and never reads the group's text.
 */
#include "ui/LabelDrawing.h"

#include "ui/TextFit.h"
#include "ui/ThreeSlice.h"
#include "ui/VornLookAndFeel.h"

namespace LabelDrawing
{
namespace
{
/** The label's text fitted into area, reading upwards when the label says
    so: laid out along the area's height, then turned a quarter turn. The
    current fill stays in the label's coordinates. */
void drawText (juce::Graphics& g, const juce::Label& label, const juce::Font& font, juce::Rectangle<int> area,
               bool upwards)
{
    // Both branches below use the same narrowing limit, taken from the label's minimum horizontal
    // scale.
    const float narrowing = TextFit::narrowingAllowed (label.getMinimumHorizontalScale());
    if (!upwards)
    {
        g.setFont (font);
        TextFit::draw (g, label.getText(), area, label.getJustificationType(), narrowing);
        return;
    }
    // For upwards text the layout box swaps width and height, so the text runs along the area's
    // height: an area 20 wide and 100 high gives a box 100 wide and 20 high.
    const auto along = juce::Rectangle<int> (area.getHeight(), area.getWidth()).toFloat();
    // The quarter turn sends the text's x axis upwards and its y axis to the right. The
    // translation then puts the box's origin at the area's bottom-left corner, so the 100 by 20
    // box lands exactly on the area.
    TextFit::arrange (label.getText(), font, along, label.getJustificationType(), narrowing)
        .draw (g,
               juce::AffineTransform::rotation (-0.5f * 3.14159f)
                   .translated (static_cast<float> (area.getX()), static_cast<float> (area.getBottom())));
}

// The substring tests run from longest to shortest because "_deg" is also found in "_deg2",
// "_deg3" and "_deg4". The vertical gradients run from y 0 down to the area's height. Only the
// last branch applies alpha, so named fills are not dimmed when the label is disabled.
void setTextFill (juce::Graphics& g, const juce::Label& label, juce::Rectangle<int> area, float alpha)
{
    const auto& name = label.getName();
    const auto w = static_cast<float> (area.getWidth());
    const auto h = static_cast<float> (area.getHeight());
    auto vertical = [&] (juce::uint32 top, juce::uint32 bottom) {
        g.setGradientFill (
            juce::ColourGradient (juce::Colour (top), 0.0f, 0.0f, juce::Colour (bottom), 0.0f, h, false));
    };

    if (name.contains ("_deg4"))
        vertical (0xff963210, 0xff770d00);
    else if (name.contains ("_deg3"))
        vertical (0xff2e312d, 0xff4f5049);
    else if (name.contains ("_deg2"))
        g.setGradientFill (
            juce::ColourGradient (juce::Colour (0xff094b4b), w / 2.0f, 0.0f, juce::Colour (0xff1c1c1e), w, h, true));
    else if (name.contains ("_deg"))
        vertical (0xffc4c4c4, 0xff6c6c6c);
    else if (name.contains ("_blue"))
        g.setColour (juce::Colour (0xff87d0d0));
    else
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
}
} // namespace

void drawLabel (VornLookAndFeel& lookAndFeel, juce::Graphics& g, juce::Label& label)
{
    const auto& name = label.getName();
    const auto& text = label.getText();
    const bool lcd = name.contains ("_lcd");

    // An "_lcd" label with empty text gets the plain background fill instead of the picture.
    if (lcd && text.isNotEmpty())
        lookAndFeel.getSliceCache().draw (g, lookAndFeel.getImage (VornLookAndFeel::smallScreen), label.getWidth(),
                                          label.getHeight(), ThreeSlice::displayCap);
    else
        g.fillAll (label.findColour (juce::TextEditor::backgroundColourId));

    // This stays transparent when the label is being edited while disabled.
    auto outline = juce::Colours::transparentBlack;
    if (!label.isBeingEdited())
    {
        // A disabled label draws its text and outline at half alpha.
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = lookAndFeel.getLabelFont (label);
        auto area = lookAndFeel.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        if (name.contains ("_ecran"))
            area.removeFromLeft (16);

        const bool upwards = name.contains ("_rot");
        // The shadow is drawn before the main text so the text covers it. For upwards text, moving
        // 2 pixels right is already downwards in the text's own frame, so y stays put.
        if (name.contains ("Title"))
        {
            g.setColour (juce::Colour (0x80000000));
            drawText (g, label, font, area.translated (2, upwards ? 0 : 2), upwards);
        }

        // The fill is set after the shadow, so it replaces the shadow's colour.
        setTextFill (g, label, area, alpha);
        drawText (g, label, font, area, upwards);

        outline = label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha);
    }
    else if (label.isEnabled())
        outline = label.findColour (juce::Label::outlineColourId);

    // "_lcd" labels never get an outline, even when their text is empty.
    if (lcd)
        return;
    // A "Framed" label with empty text falls through to the plain outline below.
    if (name.contains ("Framed") && text.isNotEmpty())
    {
        g.setColour (name.contains ("_blue") ? juce::Colour (0xff87d0d0)
                                             : label.findColour (juce::Label::textColourId));
        g.drawRoundedRectangle (label.getLocalBounds().toFloat(), 5.0f, 2.0f);
        return;
    }
    g.setColour (outline);
    g.drawRect (label.getLocalBounds());
}

void drawGroupOutline (juce::Graphics& g, int width, int height, const juce::GroupComponent& group)
{
    const auto& name = group.getName();
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    // The second rectangle is shifted one pixel down and right of the first.
    auto doubleFrame = [&]
    {
        g.setColour (juce::Colour (0xff000000));
        g.drawRect (0, 0, width, height);
        g.drawRect (1, 1, width, height);
    };

    // "_st12" also contains "_st1", so it is handled inside this branch rather than by its own
    // test.
    if (name.contains ("_st1"))
    {
        g.setGradientFill (
            juce::ColourGradient (juce::Colour (0x60000000), 0.0f, 0.0f, juce::Colour (0x20000000), 0.0f, h, false));
        g.fillRect (0, 0, width, height);
        if (name.contains ("_st12"))
        {
            g.setColour (juce::Colour (0x60000000));
            g.fillRect (0, 0, width, 24);
        }
        doubleFrame();
        return;
    }
    if (name.contains ("_st2"))
    {
        g.setColour (juce::Colour (0xff8a817a));
        // The frame is inset 6 pixels on every side: a group 100 wide gets a frame from x 6 to x
        // 94.
        g.drawRoundedRectangle (6.0f, 6.0f, w - 12.0f, h - 12.0f, 4.0f, 1.0f);
        return;
    }

    g.setColour (juce::Colour (0x20000000));
    g.fillRect (0, 0, width, height);
    doubleFrame();
    g.setColour (juce::Colour (0xff5a534e));
    g.drawRoundedRectangle (6.0f, 6.0f, w - 12.0f, h - 12.0f, 4.0f, 1.0f);
}
} // namespace LabelDrawing
