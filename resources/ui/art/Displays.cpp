// Teal displays: the small read-out behind "_lcd" labels, the preset-name
// bar, and the two large panels of the home screen. Dark glass in a dark or
// brass bezel; the small ones are stretched sideways keeping 8-pixel end
// caps, so everything that is not uniform along a row stays inside the caps.

#include "ArtKit.h"

namespace art
{
namespace
{
const juce::Colour glassTop (0xff0d3739), glassBottom (0xff061a1c), teal (0xff1f6d70);

/** The glass of a display: a vertical gradient, a faint scan-line texture, a
    shadow cast by the bezel along the top and a reflection over the upper part. */
void glass (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom)
{
    const auto face = roundedRectangle (area, corner);
    g.setGradientFill (vertical (area, top, bottom));
    g.fillPath (face);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (face);
    g.setColour (juce::Colours::black.withAlpha (0.12f));
    for (auto y = area.getY() + 1.0f; y < area.getBottom(); y += 3.0f)
        g.fillRect (juce::Rectangle<float> (area.getX(), y, area.getWidth(), 1.0f));

    const auto inset = juce::jmin (6.0f, area.getHeight() * 0.25f);
    g.setGradientFill (vertical (area.withHeight (inset), juce::Colours::black.withAlpha (0.6f),
                                 juce::Colours::black.withAlpha (0.0f)));
    g.fillRect (area.withHeight (inset));
    g.setGradientFill (vertical (area.withHeight (area.getHeight() * 0.45f), juce::Colours::white.withAlpha (0.07f),
                                 juce::Colours::white.withAlpha (0.015f)));
    g.fillRect (area.withHeight (area.getHeight() * 0.45f).reduced (0.0f, 1.0f).withTrimmedTop (inset * 0.5f));
}

/** A dark bezel: an outer black line, a thin lighter lip and the glass inside. */
juce::Image smallDisplay (int w, int h, juce::Colour top, juce::Colour bottom)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const juce::Rectangle<float> outline (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    g.setColour (juce::Colour (0xff050606));
    g.fillPath (roundedRectangle (outline, 4.0f));
    g.setGradientFill (vertical (outline, juce::Colour (0xff1b1d1d), juce::Colour (0xff5e5a55)));
    g.strokePath (roundedRectangle (outline.reduced (0.5f), 3.5f), juce::PathStrokeType (1.0f));
    glass (g, outline.reduced (2.0f), 2.5f, top, bottom);
    return image;
}

juce::Image smallScreen (int w, int h)
{
    return smallDisplay (w, h, glassTop, glassBottom);
}

/** The preset-name bar: darkest at its ends, teal in the middle. */
juce::Image presetBar (int w, int h)
{
    auto image = smallDisplay (w, h, glassTop, glassBottom);
    juce::Graphics g (image);
    const juce::Rectangle<float> inner (2.5f, 2.5f, w - 5.0f, h - 5.0f);
    juce::ColourGradient across (teal.withAlpha (0.0f), inner.getX(), 0.0f, teal.withAlpha (0.0f), inner.getRight(),
                                 0.0f, false);
    across.addColour (0.5, teal.withAlpha (0.75f));
    across.addColour (0.2, teal.withAlpha (0.25f));
    across.addColour (0.8, teal.withAlpha (0.25f));
    g.setGradientFill (across);
    g.fillPath (roundedRectangle (inner, 2.0f));
    // The bezel's shadow again over the teal, so the glass keeps its depth.
    g.setGradientFill (vertical (inner.withHeight (6.0f), juce::Colours::black.withAlpha (0.5f),
                                 juce::Colours::black.withAlpha (0.0f)));
    g.fillRect (inner.withHeight (6.0f));
    return image;
}

/** A large panel: shadow on the wood, a brass frame, a black lip and the glass,
    lit a little towards its centre. */
juce::Image panel (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const juce::Rectangle<float> frame (2.0f, 1.0f, w - 4.0f, h - 5.0f);
    shadow (g, roundedRectangle (frame, 9.0f), juce::Colours::black.withAlpha (0.75f), 4, { 0, 2 });
    brassFrame (g, frame, 9.0f, 4.0f);

    const auto lip = frame.reduced (4.0f);
    g.setColour (juce::Colour (0xff030404));
    g.fillPath (roundedRectangle (lip, 5.0f));
    const auto face = lip.reduced (2.0f);
    glass (g, face, 4.0f, glassTop, glassBottom);

    // An elliptical glow: a round gradient stretched to the face's proportions.
    const auto radius = face.getHeight() * 0.75f;
    juce::ColourGradient light (teal.withAlpha (0.35f), face.getCentreX(), face.getCentreY(), teal.withAlpha (0.0f),
                                face.getCentreX(), face.getCentreY() - radius, true);
    const auto stretch = face.getWidth() * 0.6f / radius;
    g.setFillType (juce::FillType (light).transformed (
        juce::AffineTransform::scale (stretch, 1.0f, face.getCentreX(), face.getCentreY())));
    g.fillPath (roundedRectangle (face, 4.0f));
    return image;
}

/** The player's banner: the large panel with a faint stave of notes running
    along the lower part of its glass. */
juce::Image playerBanner (int w, int h)
{
    auto image = panel (w, h);
    juce::Graphics g (image);
    const auto ink = juce::Colour (0xff7fd2d0).withAlpha (0.1f);
    const auto top = h * 0.62f, gap = h * 0.045f;
    g.setColour (ink);
    for (int line = 0; line < 5; ++line)
        g.fillRect (juce::Rectangle<float> (20.0f, top + line * gap, w - 40.0f, 1.0f));
    for (int note = 0; note < 14; ++note)
    {
        const auto x = w * 0.45f + note * (w * 0.5f / 14.0f);
        const auto y = top + ((note * 3) % 9) * gap * 0.5f - gap * 0.5f;
        g.fillEllipse (x, y, gap * 1.4f, gap);
        g.fillRect (juce::Rectangle<float> (x + gap * 1.25f, y - gap * 3.0f, 1.0f, gap * 3.5f));
    }
    return image;
}

const Registration displaysRegistrations[] = {
    { "player-banner", playerBanner },
    { "small-screen", smallScreen },
    { "preset-bar", presetBar },
    { "display-panel", panel },
};
} // namespace
} // namespace art
