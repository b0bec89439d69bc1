// Pictures of the configuration screens and first-run overlays: the product
// logo, the waste bin of the fingering editor, and the two devices a player
// chooses between at first run, the sensor chanter and the MIDI keyboard.

#include "Pipes.h"

#include <cmath>

namespace art
{
namespace
{
/** The logo: a brass-ringed teal medallion with three ivory drones fanned
    over the name in brass letters. */
juce::Image logo (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    // The logo is drawn in a 1024-unit square, stretched to w by h, so a non-square image distorts
    // it.
    g.addTransform (juce::AffineTransform::scale (w / 1024.0f, h / 1024.0f));
    const juce::Point<float> centre (512.0f, 512.0f);
    const auto disc = [&] (float r)
    {
        juce::Path p;
        p.addEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
        return p;
    };

    // Lifted by the outer disc with an empty glow colour.
    lift (g, disc (490.0f), {}, 14, 10);
    g.setGradientFill (brass ({ 0.0f, 22.0f, 1024.0f, 980.0f }));
    g.fillPath (disc (490.0f));
    // The inner brass ring takes its gradient from the outer ring's bounds turned over: starting
    // at the bottom with a negative height.
    g.setGradientFill (brass ({ 0.0f, 980.0f, 1024.0f, -940.0f }));
    g.fillPath (disc (462.0f));
    g.setColour (juce::Colour (0xff120a04));
    // From the outside in: brass to 490, brass to 462, a dark gap to 448, the teal face to 442,
    // then a thin gold line at 410.
    g.fillPath (disc (448.0f));
    juce::ColourGradient face (juce::Colour (0xff1d6a6e), centre.x - 120.0f, centre.y - 180.0f,
                               juce::Colour (0xff041315), centre.x + 300.0f, centre.y + 380.0f, true);
    g.setGradientFill (face);
    g.fillPath (disc (442.0f));
    g.setColour (juce::Colour (0xffd8b060).withAlpha (0.6f));
    g.strokePath (disc (410.0f), juce::PathStrokeType (4.0f));

    // Three drones standing from a common stock, bass in the middle.
    const struct
    {
        float lean, length;
    } drones[] = { { -0.36f, 400.0f }, { 0.36f, 400.0f }, { 0.0f, 500.0f } };
    const juce::Point<float> foot (512.0f, 640.0f);
    for (const auto& drone : drones)
    {
        juce::Path pipe;
        // Each drone is built standing up from the origin, along negative y, then turned by its
        // lean and moved to the foot.
        pipe.addRoundedRectangle (-11.0f, -drone.length, 22.0f, drone.length, 6.0f);
        pipe.addRoundedRectangle (-20.0f, -drone.length * 0.62f, 40.0f, 16.0f, 5.0f);
        pipe.addRoundedRectangle (-20.0f, -drone.length * 0.3f, 40.0f, 16.0f, 5.0f);
        // The bell flares from 28 to 68 units wide over 70 units, topped by a 76-wide cap.
        pipe.addPath (polygon ({ { -14.0f, -drone.length + 10.0f },
                                 { 14.0f, -drone.length + 10.0f },
                                 { 34.0f, -drone.length - 60.0f },
                                 { -34.0f, -drone.length - 60.0f } },
                               4.0f));
        pipe.addRoundedRectangle (-38.0f, -drone.length - 74.0f, 76.0f, 18.0f, 5.0f);
        pipe.applyTransform (juce::AffineTransform::rotation (drone.lean).translated (foot));
        shadow (g, pipe, juce::Colours::black.withAlpha (0.7f), 10, { 6, 10 });
        // The ivory gradient spans x 380 to 660 in logo units, the same for all three drones
        // rather than per pipe.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffffbef), 380.0f, 0.0f, juce::Colour (0xffb7a57f),
                                                 660.0f, 0.0f, false));
        g.fillPath (pipe);
        g.setColour (juce::Colour (0xff2a1d10));
        g.strokePath (pipe, juce::PathStrokeType (3.0f));
    }

    g.setFont (font (1, 150.0f));
    const juce::Rectangle<float> nameArea (150.0f, 660.0f, 724.0f, 170.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A dark copy offset by (5, 7) goes down first as the letters' shadow.
    g.drawText ("CORNAVOX", nameArea.translated (5.0f, 7.0f), juce::Justification::centred);
    g.setGradientFill (brass (nameArea.reduced (0.0f, 30.0f)));
    g.drawText ("CORNAVOX", nameArea, juce::Justification::centred);
    return image;
}

/** A waste bin: light steel with a ribbed body, its lid and handle. */
juce::Image wasteBin (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    // The bin is drawn in a 128-unit square stretched to w by h.
    g.addTransform (juce::AffineTransform::scale (w / 128.0f, h / 128.0f));
    // The body narrows from 68 units at the top to 52 at the bottom.
    const auto body = polygon ({ { 30.0f, 38.0f }, { 98.0f, 38.0f }, { 90.0f, 118.0f }, { 38.0f, 118.0f } }, 6.0f);
    juce::Path lid;
    lid.addRoundedRectangle (22.0f, 24.0f, 84.0f, 12.0f, 4.0f);
    lid.addRoundedRectangle (50.0f, 12.0f, 28.0f, 14.0f, 5.0f);
    juce::Path whole (body);
    whole.addPath (lid);
    lift (g, whole, {}, 4, 4);

    const auto steel
        = juce::ColourGradient (juce::Colour (0xff8d9399), 30.0f, 0.0f, juce::Colour (0xff6d7379), 98.0f, 0.0f, false);
    // The plain two-colour steel is only the base; the copy adds a bright band at 0.3 and a
    // lighter grey at 0.55.
    auto shiny = steel;
    shiny.addColour (0.3, juce::Colour (0xfff4f6f8));
    shiny.addColour (0.55, juce::Colour (0xffc3c8cd));
    g.setGradientFill (shiny);
    g.fillPath (whole);
    g.setColour (juce::Colour (0xff2a2e33));
    // Three dark ribs, 56 units tall, drawn before the outline so the outline stays on top.
    for (const auto x : { 48.0f, 64.0f, 80.0f })
        g.fillRoundedRectangle (x - 2.5f, 50.0f, 5.0f, 56.0f, 2.5f);
    g.strokePath (whole, juce::PathStrokeType (2.5f));
    return image;
}

/** The sensor chanter: the chanter standing at a slant, a teal sensor ring
    round each hole, and its cable leaving the top. */
juce::Image chanterDevice (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto profile = chanterProfile();
    // The chanter runs on the diagonal from near the lower-left corner (the sole) to near the
    // upper right.
    const juce::Point<float> sole (w * 0.14f, h * 0.9f), top (w * 0.86f, h * 0.1f);
    const auto along = top - sole;
    // Pixels per profile unit: the diagonal's length over the profile's 800 units; at 400 x 300
    // the diagonal is (288, -240), about 374.9 long, giving about 0.469.
    const auto scale = along.getDistanceFromOrigin() / lengthOf (profile);
    const auto placement
        = juce::AffineTransform::scale (scale).rotated (std::atan2 (along.y, along.x)).translated (sole);

    // The cable is drawn first so the chanter covers where it leaves; a thick dark stroke with a
    // thin grey one over it reads as a sheathed cable.
    juce::Path cable;
    cable.startNewSubPath (top);
    cable.cubicTo (top.x + 20.0f, top.y + 120.0f, w * 0.95f, h * 0.5f, w * 0.7f, h * 0.97f);
    g.setColour (juce::Colour (0xff111111));
    g.strokePath (cable, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xff3a3f44));
    g.strokePath (cable, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path silhouette;
    // A plain band ±22 units across the full length serves only to cast the shadow.
    silhouette.addRectangle (0.0f, -22.0f, lengthOf (profile), 44.0f);
    silhouette.applyTransform (placement);
    shadow (g, silhouette, juce::Colours::black.withAlpha (0.7f), 10, { 8, 12 });
    drawSolid (g, profile, placement);
    // Solid holes first, then teal rings 1.7 times each hole's radius over them as the sensors.
    drawChanterHoles (g, placement);
    drawChanterHoles (g, placement, juce::Colour (0xff5fe0d8), 2.0f, 1.7f);
    return image;
}

/** A small MIDI keyboard seen from above: a black case with a display and
    two knobs, and two octaves of keys. */
juce::Image keyboardDevice (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    // The keyboard is drawn in a 414 x 145 unit frame stretched to w by h.
    g.addTransform (juce::AffineTransform::scale (w / 414.0f, h / 145.0f));
    const juce::Rectangle<float> casing (6.0f, 6.0f, 402.0f, 130.0f);
    const auto caseShape = roundedRectangle (casing, 10.0f);
    lift (g, caseShape, {}, 5, 5);
    g.setGradientFill (vertical (casing, juce::Colour (0xff3a3a3c), juce::Colour (0xff111112)));
    g.fillPath (caseShape);
    g.setColour (juce::Colours::black);
    g.strokePath (caseShape, juce::PathStrokeType (1.5f));

    const juce::Rectangle<float> screen (150.0f, 14.0f, 110.0f, 22.0f);
    g.setGradientFill (vertical (screen, juce::Colour (0xff0f4a4c), juce::Colour (0xff062022)));
    g.fillRoundedRectangle (screen, 3.0f);
    // Four knobs, two at each end of the case, with an inner radius of 0.
    for (const auto x : { 40.0f, 80.0f, 330.0f, 370.0f })
        brushedDisc (g, { x, 25.0f }, 10.0f, 0.0f, juce::Colour (0xff45494e), juce::Colour (0xffe9edf0));

    const juce::Rectangle<float> keys (14.0f, 44.0f, 386.0f, 84.0f);
    // Fifteen white keys cover two octaves plus the top key; each is 386 / 15, about 25.7 units
    // wide.
    constexpr int whiteKeys = 15;
    const auto keyWidth = keys.getWidth() / whiteKeys;
    for (int i = 0; i < whiteKeys; ++i)
    {
        const juce::Rectangle<float> key (keys.getX() + i * keyWidth + 0.6f, keys.getY(), keyWidth - 1.2f,
                                          keys.getHeight());
        g.setGradientFill (vertical (key, juce::Colour (0xffd9d6d0), juce::Colour (0xfffdfcfa)));
        g.fillRoundedRectangle (key, 2.0f);
    }
    // A black key sits on the boundary after white key i, 0.6 of a key wide; with white key 0 as
    // C, 4 of the 14 boundaries are skipped, leaving 10.
    for (int i = 0; i < whiteKeys - 1; ++i)
    {
        const auto degree = i % 7;
        if (degree == 2 || degree == 6)
            continue; // no black key between E and F, or B and C
        const juce::Rectangle<float> key (keys.getX() + (i + 1) * keyWidth - keyWidth * 0.3f, keys.getY(),
                                          keyWidth * 0.6f, keys.getHeight() * 0.6f);
        g.setGradientFill (vertical (key, juce::Colour (0xff050505), juce::Colour (0xff3a3a3a)));
        g.fillRoundedRectangle (key, 1.5f);
    }
    return image;
}

// Maps the setup screens' picture names to their drawers.
const Registration setupRegistrations[] = {
    { "logo", logo },
    { "waste-bin", wasteBin },
    { "chanter-device", chanterDevice },
    { "keyboard-device", keyboardDevice },
};
} // namespace
} // namespace art
