// Small pictures on the header and the home screen: the save and reload image
// buttons (each with a pressed form on a larger canvas, which the button
// scales down, so it looks pushed in), the drone lamp unlit and lit, and the
// preset arrows. Brass on the dark header band; teal when pressed.

#include "ArtKit.h"

#include <cmath>

namespace art
{
namespace
{
} // namespace

/** A floppy disk with its shutter and label, the top right corner cut. */
void floppy (juce::Path& body, juce::Path& details)
{
    body = polygon ({ { 9.0f, 6.0f }, { 33.0f, 6.0f }, { 38.0f, 11.0f }, { 38.0f, 35.0f }, { 9.0f, 35.0f } }, 2.0f);

    details.addRectangle (15.0f, 6.0f, 15.0f, 9.0f); // shutter
    details.addRectangle (13.0f, 21.0f, 21.0f, 14.0f); // label
    juce::Path slot, lines;
    slot.addRectangle (25.0f, 7.5f, 3.0f, 6.0f);
    lines.addRectangle (15.5f, 24.5f, 16.0f, 1.2f);
    lines.addRectangle (15.5f, 28.5f, 16.0f, 1.2f);
    details.addPath (slot);
    details.setUsingNonZeroWinding (false);
    details.addPath (lines);
}

namespace
{
/** Two arrows chasing each other round a circle. */
void circularArrows (juce::Path& body, juce::Path&)
{
    const juce::Point<float> centre (23.5f, 20.5f);
    const auto radius = 12.5f, thickness = 4.5f;
    for (int half = 0; half < 2; ++half)
    {
        const auto start = half * juce::MathConstants<float>::pi + 0.35f;
        const auto end = start + juce::MathConstants<float>::pi - 0.9f;
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
        juce::PathStrokeType (thickness).createStrokedPath (arc, arc);
        body.addPath (arc);

        // The head at the arc's end, pointing along the turn (clockwise).
        const auto tip = centre.getPointOnCircumference (radius, end + 0.55f);
        const auto baseOuter = centre.getPointOnCircumference (radius + 5.5f, end);
        const auto baseInner = centre.getPointOnCircumference (radius - 5.5f, end);
        juce::Path head;
        head.addTriangle (baseOuter, tip, baseInner);
        body.addPath (head);
    }
}

/** The drone lamp: amber when lit. */
template <bool lit> juce::Image lampOf (int w, int h)
{
    return lamp (w, h, lit ? amberLit : amberUnlit, lit);
}

/** A slim brass arrowhead filling a tall narrow picture, pointing left or right. */
juce::Image arrow (int w, int h, bool left)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto near = left ? 2.0f : w - 2.0f, far = left ? w - 3.0f : 3.0f;
    juce::Path head;
    head.addTriangle (near, h * 0.5f, far, 4.0f, far, h - 5.0f);
    head = head.createPathWithRoundedCorners (2.0f);
    shadow (g, head, juce::Colours::black.withAlpha (0.8f), 2, { 0, 1 });
    g.setGradientFill (brass (head.getBounds()));
    g.fillPath (head);
    g.setColour (juce::Colour (0xff140b04));
    g.strokePath (head, juce::PathStrokeType (0.8f));
    return image;
}

template <bool left> juce::Image arrowOf (int w, int h)
{
    return arrow (w, h, left);
}

/** A loudspeaker: grey and silent, or lit teal with sound waves. */
juce::Image loudspeaker (int w, int h, bool lit)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (w / 75.0f, h / 70.0f));
    const auto speaker = polygon (
        { { 10.0f, 26.0f }, { 21.0f, 26.0f }, { 36.0f, 13.0f }, { 36.0f, 57.0f }, { 21.0f, 44.0f }, { 10.0f, 44.0f } },
        2.5f);

    juce::Path waves;
    for (int i = 0; i < 3; ++i)
    {
        const auto r = 9.0f + i * 8.0f;
        waves.addCentredArc (37.0f, 35.0f, r, r, 0.0f, 0.55f, juce::MathConstants<float>::pi - 0.55f, true);
    }
    juce::PathStrokeType (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (waves, waves);

    const auto top = lit ? juce::Colour (0xffb8fff6) : juce::Colour (0xffa6a39f);
    const auto bottom = lit ? juce::Colour (0xff1f9a98) : juce::Colour (0xff4d4a47);
    juce::Path whole (speaker);
    if (lit)
        whole.addPath (waves);
    lift (g, whole, lit ? juce::Colour (0x9940e0d8) : juce::Colours::transparentBlack, 3, 2, 0.8f);
    g.setGradientFill (vertical ({ 0.0f, 10.0f, 1.0f, 50.0f }, top, bottom));
    g.fillPath (whole);
    if (!lit)
    {
        g.setColour (juce::Colour (0xff6b6864).withAlpha (0.5f));
        g.fillPath (waves);
    }
    g.setColour (juce::Colour (0xff111111));
    g.strokePath (whole, juce::PathStrokeType (1.0f));
    return image;
}

template <bool lit> juce::Image loudspeakerOf (int w, int h)
{
    return loudspeaker (w, h, lit);
}

const Registration pictogramsRegistrations[] = {
    { "loudspeaker-off", loudspeakerOf<false> },
    { "loudspeaker-on", loudspeakerOf<true> },
    { "save", pictogramOf<floppy, Finish::brass> },
    { "save-pressed", pictogramOf<floppy, Finish::teal> },
    { "reload", pictogramOf<circularArrows, Finish::brass> },
    { "reload-pressed", pictogramOf<circularArrows, Finish::teal> },
    { "lamp-unlit", lampOf<false> },
    { "lamp-lit", lampOf<true> },
    { "arrow-left", arrowOf<true> },
    { "arrow-right", arrowOf<false> },
};
} // namespace
} // namespace art
