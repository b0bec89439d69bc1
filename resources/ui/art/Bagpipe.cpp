// The picture of the default library's preset: a Highland bagpipe lying
// with its drones over the left, the chanter down to the right and the
// blowpipe up, the bag in a tartan cover, a silk cord between the drones.

#include "Pipes.h"

#include <cmath>

namespace art
{
namespace
{
Profile blowpipeProfile()
{
    using M = Material;
    return { { 30.0f, 13.0f, 13.0f, M::blackwood },
             { 10.0f, 16.0f, 16.0f, M::ivory },
             { 330.0f, 10.0f, 8.0f, M::blackwood },
             { 70.0f, 8.0f, 5.0f, M::ivory } };
}

/** A pipe from its stock at `from`, pointing at `degrees` (0 right, 90 down). */
juce::AffineTransform pointing (float scale, juce::Point<float> from, float degrees)
{
    return juce::AffineTransform::scale (scale).rotated (juce::degreesToRadians (degrees)).translated (from);
}

/** The bag: an egg shape in a dark green tartan with blue and red lines,
    shaded round and edged with a piping cord. */
void bag (juce::Graphics& g, juce::Point<float> centre, float width, float height, float tilt)
{
    juce::Path shape;
    shape.addEllipse (-width * 0.5f, -height * 0.5f, width, height);
    const auto place = juce::AffineTransform::rotation (tilt).translated (centre);
    shape.applyTransform (place);
    shadow (g, shape, juce::Colours::black.withAlpha (0.7f), 10, { 0, 8 });

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    const auto box = shape.getBounds().expanded (40.0f);
    g.setColour (juce::Colour (0xff163b24));
    g.fillRect (box);
    // The sett: bands in both directions along the bag's tilt.
    const auto across = juce::AffineTransform::rotation (tilt + 0.785f, centre.x, centre.y);
    struct Band
    {
        float offset, width;
        juce::Colour colour;
    };
    const Band sett[] = { { 0.0f, 20.0f, juce::Colour (0x600d1a3f) },
                          { 32.0f, 4.0f, juce::Colour (0xb0b01a20) },
                          { 44.0f, 14.0f, juce::Colour (0x500a0f24) },
                          { 64.0f, 1.5f, juce::Colour (0x70e8d8a0) } };
    for (float step = -400.0f; step < 400.0f; step += 80.0f)
        for (const auto& band : sett)
        {
            juce::Path stripe, cross;
            stripe.addRectangle (centre.x + step + band.offset, centre.y - 400.0f, band.width, 800.0f);
            cross.addRectangle (centre.x - 400.0f, centre.y + step + band.offset, 800.0f, band.width);
            g.setColour (band.colour);
            g.fillPath (stripe, across);
            g.fillPath (cross, across);
        }
    // Round and full: lit on its upper left, falling into shadow at the rim.
    juce::ColourGradient puff (juce::Colour (0x38fff8e0), centre.x - width * 0.15f, centre.y - height * 0.2f,
                               juce::Colour (0xd0000000), centre.x + width * 0.45f, centre.y + height * 0.2f, true);
    puff.addColour (0.55, juce::Colour (0x00000000));
    g.setGradientFill (puff);
    g.fillRect (box);
    g.setColour (juce::Colour (0xff0b0b0b));
    g.strokePath (shape, juce::PathStrokeType (5.0f));
}

/** A silk cord hanging between two points, with a tassel at each end. */
void cord (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float sag)
{
    juce::Path line;
    line.startNewSubPath (a);
    line.quadraticTo ((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f + sag, b.x, b.y);
    g.setColour (juce::Colour (0xff0a0a0a));
    g.strokePath (line, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xffb8222a));
    g.strokePath (line, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xff1d5a34));
    g.strokePath (line, juce::PathStrokeType (1.5f), juce::AffineTransform::translation (0.0f, -0.8f));

    for (const auto end : { a, b })
    {
        juce::Path tassel;
        tassel.addTriangle (end.x, end.y, end.x - 7.0f, end.y + 30.0f, end.x + 7.0f, end.y + 30.0f);
        g.setGradientFill (vertical (tassel.getBounds(), juce::Colour (0xffd03a3a), juce::Colour (0xff6a0e14)));
        g.fillPath (tassel);
        g.setColour (juce::Colour (0xffe0c060));
        g.fillEllipse (end.x - 4.0f, end.y - 2.0f, 8.0f, 8.0f);
    }
}

juce::Image highlandBagpipe (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (w / 880.0f, h / 540.0f));
    constexpr float scale = 0.33f;

    const juce::Point<float> droneStocks (476.0f, 256.0f);
    const auto bass = droneProfile (true), tenor = droneProfile (false), chanter = chanterProfile();
    const struct
    {
        const Profile* profile;
        juce::Point<float> from;
        float degrees;
    } pipes[] = {
        { &tenor, droneStocks + juce::Point<float> (0.0f, 14.0f), 190.0f },
        { &tenor, droneStocks + juce::Point<float> (6.0f, 0.0f), 202.0f },
        { &bass, droneStocks + juce::Point<float> (14.0f, -12.0f), 216.0f },
        { &chanter, { 610.0f, 372.0f }, 33.0f },
    };

    // Pipes first, so that the bag covers their stocks.
    for (const auto& pipe : pipes)
    {
        const auto placement = pointing (scale, pipe.from, pipe.degrees);
        juce::Path body;
        body.addRectangle (0.0f, -14.0f, lengthOf (*pipe.profile), 28.0f);
        body.applyTransform (placement);
        shadow (g, body, juce::Colours::black.withAlpha (0.55f), 6, { 0, 6 });
        drawSolid (g, *pipe.profile, placement);
    }
    drawSolid (g, blowpipeProfile(), pointing (scale, { 610.0f, 226.0f }, -64.0f));

    bag (g, { 545.0f, 298.0f }, 300.0f, 190.0f, -0.3f);

    // The cord from the bass drone to the outer tenor, through the middle one.
    const auto bassPoint
        = juce::Point<float> (lengthOf (bass) * 0.62f, 0.0f)
              .transformedBy (pointing (scale, droneStocks + juce::Point<float> (14.0f, -12.0f), 216.0f));
    const auto tenorPoint
        = juce::Point<float> (lengthOf (tenor) * 0.62f, 0.0f)
              .transformedBy (pointing (scale, droneStocks + juce::Point<float> (0.0f, 14.0f), 190.0f));
    cord (g, bassPoint, tenorPoint, 60.0f);
    return image;
}

const Registration bagpipeRegistrations[] = {
    { "highland-bagpipe", highlandBagpipe },
};
} // namespace
} // namespace art
