// Text-button faces: the menu bar buttons, the general buttons in their idle,
// pressed and lit states, and the tab buttons. Buttons other than the menu
// ones are stretched sideways keeping 7-pixel end caps, so every corner stays
// inside 7 pixels of the ends.

#include "ArtKit.h"

namespace art
{
namespace
{
const juce::Colour edge (0xff0d0c0b);

/** A button face with a dark edge line round a lacquered plate and a soft
    shadow under it. */
juce::Image buttonFace (int width, int height, juce::Colour top, juce::Colour bottom, float corner, float sheen)
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    const auto outline = juce::Rectangle<float> (0.5f, 0.5f, width - 1.0f, height - 2.5f);
    shadow (g, roundedRectangle (outline, corner), juce::Colours::black.withAlpha (0.6f), 2, { 0, 1 });
    g.setColour (edge);
    g.fillPath (roundedRectangle (outline, corner));
    plate (g, outline.reduced (1.0f), corner - 1.0f, top, bottom, sheen);
    return image;
}

/** The image with a gradient filled over a rounded area of it. */
juce::Image washed (juce::Image image, const juce::FillType& fill, juce::Rectangle<float> area, float corner)
{
    juce::Graphics g (image);
    g.setFillType (fill);
    g.fillPath (roundedRectangle (area, corner));
    return image;
}

juce::Image menuOff (int w, int h)
{
    return buttonFace (w, h, juce::Colour (0xffdcdfda), juce::Colour (0xff9a9f99), 4.0f, 0.35f);
}

juce::Image menuOn (int w, int h)
{
    // A lit bar: a faint inner glow along the lower edge.
    return washed (buttonFace (w, h, juce::Colour (0xff8fe0de), juce::Colour (0xff2b9a9b), 4.0f, 0.3f),
                   juce::ColourGradient (juce::Colour (0x00aef7f2), 0.0f, h * 0.55f, juce::Colour (0x60c8fff8), 0.0f,
                                         h - 3.0f, false),
                   { 2.0f, h * 0.55f, w - 4.0f, h * 0.45f - 3.5f }, 3.0f);
}

juce::Image idle (int w, int h)
{
    return buttonFace (w, h, juce::Colour (0xff4f4c49), juce::Colour (0xff262423), 5.0f, 0.14f);
}

juce::Image pressed (int w, int h)
{
    // Pushed in: a shadow falls from the upper edge inside the face.
    return washed (buttonFace (w, h, juce::Colour (0xff1a1918), juce::Colour (0xff363331), 5.0f, 0.0f),
                   vertical ({ 0.0f, 1.5f, 1.0f, 7.0f }, juce::Colours::black.withAlpha (0.55f),
                             juce::Colours::black.withAlpha (0.0f)),
                   { 1.5f, 1.5f, w - 3.0f, 7.0f }, 4.0f);
}

/** A lit button: the face in the lamp colour, brightest in its middle. */
juce::Image lit (int w, int h, juce::Colour top, juce::Colour bottom, juce::Colour glowColour)
{
    // An elliptical glow from the middle: a round gradient stretched sideways.
    const juce::Rectangle<float> face (2.0f, 2.0f, w - 4.0f, h - 5.5f);
    const auto radius = face.getHeight() * 0.7f;
    const juce::ColourGradient glow (glowColour.withAlpha (0.4f), face.getCentreX(), face.getCentreY() + 2.0f,
                                     glowColour.withAlpha (0.0f), face.getCentreX(), face.getCentreY() + 2.0f - radius,
                                     true);
    return washed (buttonFace (w, h, top, bottom, 5.0f, 0.2f),
                   juce::FillType (glow).transformed (juce::AffineTransform::scale (
                       face.getWidth() * 0.5f / radius, 1.0f, face.getCentreX(), face.getCentreY())),
                   face, 4.0f);
}

juce::Image onBlue (int w, int h)
{
    return lit (w, h, juce::Colour (0xff2f9fa2), juce::Colour (0xff0c4d51), juce::Colour (0xff9ff5ef));
}

juce::Image onRed (int w, int h)
{
    return lit (w, h, juce::Colour (0xffee7337), juce::Colour (0xff8a230b), juce::Colour (0xffffc07a));
}

/** Tabs: flatter faces with a rule along the bottom edge, bright when selected. */
juce::Image tab (int w, int h, juce::Colour top, juce::Colour bottom, juce::Colour rule)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const juce::Rectangle<float> outline (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    g.setColour (edge);
    g.fillPath (roundedRectangle (outline, 4.0f));
    plate (g, outline.reduced (1.0f), 3.0f, top, bottom, 0.12f);
    g.setColour (rule);
    g.fillRect (juce::Rectangle<float> (5.0f, h - 3.5f, w - 10.0f, 1.5f));
    return image;
}

juce::Image tabOff (int w, int h)
{
    return tab (w, h, juce::Colour (0xff45423f), juce::Colour (0xff252322), juce::Colour (0xff5d5852));
}

juce::Image tabOn (int w, int h)
{
    return tab (w, h, juce::Colour (0xff2f9ea2), juce::Colour (0xff135458), juce::Colour (0xffa6f3ee));
}

const Registration buttonsRegistrations[] = {
    { "menu-button-off", menuOff }, { "menu-button-on", menuOn }, { "button-idle", idle },
    { "button-pressed", pressed },  { "button-on-blue", onBlue }, { "button-on-red", onRed },
    { "tab-off", tabOff },          { "tab-on", tabOn },
};
} // namespace
} // namespace art
