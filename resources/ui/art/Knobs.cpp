// Rotary knobs and their pointer. A knob is drawn stretched over the slider's
// square, whose outer sixth carries the tick ring, so the knob itself stays
// inside 80 % of the radius and only its coloured halo reaches under the ticks.

#include "ArtKit.h"

#include <cmath>

namespace art
{
namespace
{
struct KnobLook
{
    float ring; // outer radius of the metal ring, as a fraction of the half size
    juce::Colour capLight, capDark, halo;
    juce::Colour ringDark, ringLight;
    float haloStrength;
};

const juce::Colour silverDark (0xff4d5256), silverLight (0xfff5f7f9);

void disc (juce::Path& path, juce::Point<float> centre, float radius)
{
    path.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

juce::Image knob (int w, int h, const KnobLook& look)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const juce::Point<float> centre (w * 0.5f, h * 0.5f);
    const auto half = juce::jmin (w, h) * 0.5f;
    const auto ring = half * look.ring;
    const auto cap = ring * 0.74f;

    // Halo: the cap's colour glowing on the panel round the knob.
    juce::ColourGradient halo (look.halo.withAlpha (look.haloStrength), centre.x, centre.y, look.halo.withAlpha (0.0f),
                               centre.x + half, centre.y, true);
    halo.addColour (look.ring, look.halo.withAlpha (look.haloStrength));
    halo.addColour (look.ring + (1.0f - look.ring) * 0.45f, look.halo.withAlpha (look.haloStrength * 0.3f));
    g.setGradientFill (halo);
    juce::Path whole;
    disc (whole, centre, half);
    g.fillPath (whole);

    juce::Path body;
    disc (body, centre, ring);
    shadow (g, body, juce::Colours::black.withAlpha (0.8f), juce::roundToInt (half * 0.07f),
            { 0, juce::roundToInt (half * 0.05f) });

    // Turned metal ring with a bevel: light on its outer edge, dark inside.
    brushedDisc (g, centre, ring, cap - 1.0f, look.ringDark, look.ringLight);
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.drawEllipse (centre.x - ring + 1.0f, centre.y - ring + 1.0f, 2.0f * ring - 2.0f, 2.0f * ring - 2.0f,
                   half * 0.012f + 0.8f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (centre.x - ring, centre.y - ring, 2.0f * ring, 2.0f * ring, half * 0.01f + 0.6f);

    // The cap sits a little into the ring: a dark groove, then a domed face lit
    // from the upper left, with fine machined circles.
    juce::Path groove;
    disc (groove, centre, cap + half * 0.02f);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillPath (groove);

    juce::Path face;
    disc (face, centre, cap);
    juce::ColourGradient dome (look.capLight, centre.x - cap * 0.35f, centre.y - cap * 0.45f, look.capDark,
                               centre.x + cap * 0.55f, centre.y + cap * 0.7f, true);
    dome.addColour (0.55, mix (look.capLight, look.capDark, 0.55f));
    g.setGradientFill (dome);
    g.fillPath (face);

    for (float r = cap * 0.15f; r < cap; r += juce::jmax (2.0f, cap * 0.06f))
    {
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 0.8f);
    }

    // Gloss: a soft crescent of light across the upper half.
    juce::Path gloss;
    gloss.addEllipse (centre.x - cap * 0.72f, centre.y - cap * 0.9f, cap * 1.44f, cap * 0.95f);
    g.setGradientFill (
        vertical (gloss.getBounds(), juce::Colours::white.withAlpha (0.32f), juce::Colours::white.withAlpha (0.0f)));
    g.fillPath (gloss);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (centre.x - cap, centre.y - cap, 2.0f * cap, 2.0f * cap, 1.0f);
    return image;
}

juce::Image blue (int w, int h)
{
    return knob (w, h,
                 { 0.80f, juce::Colour (0xff7fd2e8), juce::Colour (0xff0c3f63), juce::Colour (0xff39c6df), silverDark,
                   silverLight, 0.55f });
}

juce::Image green (int w, int h)
{
    return knob (w, h,
                 { 0.72f, juce::Colour (0xffc9d85a), juce::Colour (0xff2f4a08), juce::Colour (0xffa7c21c), silverDark,
                   silverLight, 0.5f });
}

juce::Image orange (int w, int h)
{
    return knob (w, h,
                 { 0.72f, juce::Colour (0xffffc071), juce::Colour (0xff7a2a04), juce::Colour (0xffff8d10), silverDark,
                   silverLight, 0.5f });
}

juce::Image brassKnob (int w, int h)
{
    return knob (w, h,
                 { 0.80f, juce::Colour (0xff4a4644), juce::Colour (0xff050505), juce::Colour (0xffe0a94a),
                   juce::Colour (0xff5a3c10), juce::Colour (0xfffbe3a0), 0.3f });
}

/** The pointer: a white pill with a dark red border and a dot near its outer
    (right) end, over its own soft shadow. The knob turns it about a point an
    eighth of the way along its centre line. */
juce::Image pointer (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto thickness = h * 0.5f;
    const juce::Rectangle<float> pill (w * 0.05f, (h - 1.0f) * 0.5f - thickness * 0.5f, w * 0.89f, thickness);
    const auto shape = roundedRectangle (pill, thickness * 0.5f);
    shadow (g, shape, juce::Colours::black.withAlpha (0.75f), 3, { 1, 3 });

    g.setGradientFill (vertical (pill, juce::Colours::white, juce::Colour (0xffdedad5)));
    g.fillPath (shape);
    g.setColour (juce::Colour (0xff7d1212));
    g.strokePath (roundedRectangle (pill.reduced (1.0f), thickness * 0.5f - 1.0f), juce::PathStrokeType (2.0f));
    const auto dot = thickness * 0.2f;
    g.setColour (juce::Colour (0xff8e1616));
    g.fillEllipse (pill.getRight() - thickness * 0.5f - dot - 2.0f, pill.getCentreY() - dot, 2.0f * dot, 2.0f * dot);
    return image;
}

const Registration knobsRegistrations[] = {
    { "knob-blue", blue },       { "knob-green", green },     { "knob-orange", orange },
    { "knob-brass", brassKnob }, { "knob-pointer", pointer },
};
} // namespace
} // namespace art
