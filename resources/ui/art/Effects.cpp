// The effects screen: its effect cards (enamelled pedal plates with their
// names engraved at the top), the red lamps and lever switches of the
// effects, and the ornament, a Celtic braid in blue lines.

#include "ArtKit.h"

#include <cmath>

namespace art
{
namespace
{
// The unlit glass leaves its last colour default-constructed with {}, while the lit one supplies a
// translucent red there; lamp also receives the lit flag separately.
const LampGlass redUnlit { juce::Colour (0xff5e1c18), juce::Colour (0xff321010), juce::Colour (0xff120505), {} };
const LampGlass redLit { juce::Colour (0xffffd6c8), juce::Colour (0xffff3b26), juce::Colour (0xff8a0a05),
                         juce::Colour (0xe6ff2a14) };

// The flag is a template argument so that each setting becomes its own plain (w, h) function, the
// shape the registration table at the end stores.
template <bool lit> juce::Image redLampOf (int w, int h)
{
    return lamp (w, h, lit ? redLit : redUnlit, lit);
}

/** A toggle switch: a chromed bat lever in a polished octagonal brass
    mount, pointing up or down. */
juce::Image leverSwitch (int w, int h, bool up)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const juce::Point<float> centre (w * 0.5f, h * 0.5f);
    // Half the shorter side, so every radius below is a fraction of it and the switch scales with
    // the smaller dimension; a 64 by 80 image gives size 32.
    const auto size = juce::jmin (w, h) * 0.5f;

    juce::Path mount;
    for (int i = 0; i < 8; ++i)
    {
        // Angles of pi * (i + 0.5) / 4 put the corners at 22.5, 67.5 and so on degrees, so the
        // octagon's flat sides face up, down, left and right; with size 32 the corners lie 19.84
        // from the centre.
        const auto corner
            = centre.getPointOnCircumference (size * 0.62f, juce::MathConstants<float>::pi * (i + 0.5f) / 4.0f);
        if (i == 0)
            mount.startNewSubPath (corner);
        else
            mount.lineTo (corner);
    }
    // The outline is closed before rounding so the last corner, back at the start, is rounded as
    // well.
    mount.closeSubPath();
    mount = mount.createPathWithRoundedCorners (size * 0.05f);
    lift (g, mount, {}, juce::roundToInt (size * 0.06f), juce::roundToInt (size * 0.05f));
    g.setGradientFill (brass (mount.getBounds()));
    g.fillPath (mount);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (mount, juce::PathStrokeType (size * 0.015f));

    // The threaded bush and its nut.
    const auto nut = size * 0.26f;
    brushedDisc (g, centre, nut, 0.0f, juce::Colour (0xff50555a), juce::Colour (0xfff2f5f7));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // A dark ring over the disc's rim, the same radius as the nut, outlines it against the brass.
    g.drawEllipse (centre.x - nut, centre.y - nut, 2.0f * nut, 2.0f * nut, size * 0.015f);

    // The lever, seen from the front, leaning towards its end.
    const auto reach = size * 0.78f * (up ? -1.0f : 1.0f);
    const juce::Point<float> tip (centre.x, centre.y + reach);
    juce::Path lever;
    // A tapered shaft: 0.18 size wide at the bush, 0.12 size at the tip.
    lever.startNewSubPath (centre.x - size * 0.09f, centre.y);
    lever.lineTo (tip.x - size * 0.06f, tip.y);
    lever.lineTo (tip.x + size * 0.06f, tip.y);
    lever.lineTo (centre.x + size * 0.09f, centre.y);
    lever.closeSubPath();
    // The ball is added to the same path, so the shadow and the final outline cover shaft and ball
    // together.
    lever.addEllipse (tip.x - size * 0.11f, tip.y - size * 0.11f, size * 0.22f, size * 0.22f);
    shadow (g, lever, juce::Colours::black.withAlpha (0.7f), juce::roundToInt (size * 0.05f),
            { juce::roundToInt (size * 0.04f), juce::roundToInt (size * 0.08f) });
    // Both gradient ends share y, so the shading runs across the shaft's width, lighter on its
    // left.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6d7378), centre.x - size * 0.12f, 0.0f,
                                             juce::Colour (0xff3c4045), centre.x + size * 0.12f, 0.0f, false));
    g.fillPath (lever);
    // A radial gradient centred up and left of the tip gives the ball its highlight; it is filled
    // after the shaft so the flat shaft colour is painted over.
    juce::ColourGradient chrome (juce::Colours::white, tip.x - size * 0.05f, tip.y - size * 0.05f,
                                 juce::Colour (0xff5a6066), tip.x + size * 0.11f, tip.y + size * 0.11f, true);
    g.setGradientFill (chrome);
    g.fillEllipse (tip.x - size * 0.11f, tip.y - size * 0.11f, size * 0.22f, size * 0.22f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (lever, juce::PathStrokeType (size * 0.012f));
    return image;
}

template <bool up> juce::Image leverSwitchOf (int w, int h)
{
    return leverSwitch (w, h, up);
}

/** An effect card: an enamelled plate with rounded corners, a bevel, four
    screws, and the effect's name engraved in a darker band at the top (or,
    for "bars", two dark slots there). */
juce::Image card (int w, int h, juce::Colour top, juce::Colour bottom, const char* name, bool bars = false)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    // The plate is inset 5 at each side and 4 at the top but 8 at the bottom, leaving more room
    // below the plate than above it.
    const juce::Rectangle<float> plateArea (5.0f, 4.0f, w - 10.0f, h - 12.0f);
    const auto corner = 16.0f;
    const auto plateShape = roundedRectangle (plateArea, corner);
    lift (g, plateShape, {}, 5, 4, 0.8f);
    g.setColour (juce::Colour (0xff0c0b0a));
    g.fillPath (plateShape);
    plate (g, plateArea.reduced (2.0f), corner - 2.0f, top, bottom, 0.16f);

    // The band is computed even without a name because the slots of a bars card are laid out in
    // it; for w = 300 it runs from x 21, 258 wide, y 20 to 66.
    const auto band = plateArea.reduced (16.0f, 0.0f).withTrimmedTop (16.0f).withHeight (46.0f);
    if (name != nullptr)
    {
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        g.fillPath (roundedRectangle (band, 8.0f));
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.strokePath (roundedRectangle (band.translated (0.0f, 1.0f), 8.0f), juce::PathStrokeType (1.0f));
        g.setFont (font (4, 32.0f));
        // A dark copy offset by (1.5, 2) goes down first and the light text over it, so the
        // letters read as cut into the plate.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawText (name, band.translated (1.5f, 2.0f), juce::Justification::centred);
        g.setColour (juce::Colour (0xfff3ead6));
        g.drawText (name, band, juce::Justification::centred);
    }
    if (bars)
        for (const auto x : { band.getX() + 10.0f, band.getCentreX() + 6.0f })
        {
            // Each slot is half the band less 16 wide; for the 258-wide band above, slots run 31
            // to 144 and 156 to 269, leaving 10 pixels at both ends and 12 between.
            const juce::Rectangle<float> slot (x, band.getY() + 12.0f, band.getWidth() * 0.5f - 16.0f, 14.0f);
            g.setColour (juce::Colour (0xff0a1d1e));
            g.fillPath (roundedRectangle (slot, 7.0f));
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.strokePath (roundedRectangle (slot.translated (0.0f, 1.0f), 7.0f), juce::PathStrokeType (1.0f));
        }

    // Screws in the four corners, their slots at odd angles.
    int turn = 0;
    for (const auto& at : { juce::Point<float> (plateArea.getX() + 14.0f, plateArea.getY() + 14.0f),
                            juce::Point<float> (plateArea.getRight() - 14.0f, plateArea.getY() + 14.0f),
                            juce::Point<float> (plateArea.getX() + 14.0f, plateArea.getBottom() - 14.0f),
                            juce::Point<float> (plateArea.getRight() - 14.0f, plateArea.getBottom() - 14.0f) })
    {
        brushedDisc (g, at, 6.0f, 0.0f, juce::Colour (0xff4a4f54), juce::Colour (0xffe8ecef));
        juce::Path slot;
        // The slot is centred on the origin so the rotation turns it about the screw's centre
        // before it is moved there.
        slot.addRectangle (-5.0f, -0.9f, 10.0f, 1.8f);
        g.setColour (juce::Colour (0xff1a1a1a));
        // turn goes 0 to 3, giving angles 0.4, 1.1, 1.8 and 2.5 radians, one per screw in the
        // list's order.
        g.fillPath (slot, juce::AffineTransform::rotation (0.4f + 0.7f * turn++).translated (at));
    }
    return image;
}

juce::Image valveCard (int w, int h)
{
    // No name: the plate is drawn without its band.
    return card (w, h, juce::Colour (0xff85878a), juce::Colour (0xff4a4c4f), nullptr);
}
juce::Image humanizeCard (int w, int h)
{
    // No name but bars set, so only the two slots appear in the band area.
    return card (w, h, juce::Colour (0xff2f9398), juce::Colour (0xff16565a), nullptr, true);
}
juce::Image delayCard (int w, int h)
{
    return card (w, h, juce::Colour (0xff37999d), juce::Colour (0xff185c60), "Delay");
}
juce::Image reverbCard (int w, int h)
{
    return card (w, h, juce::Colour (0xff3384ad), juce::Colour (0xff174a66), "Reverb");
}
juce::Image eqCard (int w, int h)
{
    return card (w, h, juce::Colour (0xffe68c2e), juce::Colour (0xff96500f), "EQ");
}
juce::Image vibratoCard (int w, int h)
{
    return card (w, h, juce::Colour (0xff8e9092), juce::Colour (0xff54565a), "Vibrato");
}
juce::Image gainCard (int w, int h)
{
    return card (w, h, juce::Colour (0xffdb582c), juce::Colour (0xff872610), nullptr);
}
juce::Image spreadCard (int w, int h)
{
    return card (w, h, juce::Colour (0xff81937c), juce::Colour (0xff4a5946), "Spread");
}
juce::Image flangerCard (int w, int h)
{
    return card (w, h, juce::Colour (0xff2c9c8e), juce::Colour (0xff135a52), "Flanger");
}

/** The ornament: two strands braided down a frame, crossing over and under
    in turn, in blue lines round a navy fill, with a ring at each loop. */
juce::Image ornament (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto line = juce::Colour (0xff5aa0e6), fill = juce::Colour (0xff12254a);
    const juce::Rectangle<float> frame (6.0f, 6.0f, w - 12.0f, h - 12.0f);
    g.setColour (line);
    g.drawRoundedRectangle (frame, 10.0f, 2.5f);
    g.drawRoundedRectangle (frame.reduced (5.0f), 7.0f, 1.2f);

    const auto top = frame.getY() + 16.0f, bottom = frame.getBottom() - 16.0f;
    const auto centreX = frame.getCentreX(), swing = frame.getWidth() * 0.3f;
    constexpr int crossings = 6;
    // The braid fills the frame less 16 at each end, split into six equal spans, one crossing per
    // span boundary.
    const auto span = (bottom - top) / crossings;

    // Each strand is drawn in half-waves between crossings; at a crossing the
    // strand drawn last lies over the other, and the two take turns.
    const auto halfWave = [&] (int index, float side)
    {
        juce::Path p;
        const auto y0 = top + index * span;
        p.startNewSubPath (centreX, y0);
        // Twenty-four segments of a half sine: the strand leaves the centre line, bulges by swing
        // at mid-span and returns there at the span's end.
        for (int i = 1; i <= 24; ++i)
        {
            const auto t = i / 24.0f;
            p.lineTo (centreX + side * swing * std::sin (t * juce::MathConstants<float>::pi), y0 + t * span);
        }
        return p;
    };
    const auto strand = [&] (const juce::Path& p)
    {
        g.setColour (line);
        // A wide stroke in the line colour under a narrower navy one leaves a 2.25-pixel border on
        // each side of an 11-pixel ribbon; butt caps keep the ends from spreading past the
        // crossing.
        g.strokePath (p, juce::PathStrokeType (11.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        g.setColour (fill);
        g.strokePath (p, juce::PathStrokeType (6.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    };
    for (int i = 0; i < crossings; ++i)
    {
        // The side drawn second alternates each span, which makes the over and under change at
        // each crossing.
        const auto side = (i % 2 == 0) ? 1.0f : -1.0f;
        strand (halfWave (i, side));
        strand (halfWave (i, -side));
    }
    for (int i = 0; i < crossings; ++i)
    {
        const auto y = top + (i + 0.5f) * span;
        for (const auto side : { -1.0f, 1.0f })
        {
            g.setColour (line);
            // The ring's centre sits swing + 10 out, so with radius 3.5 it starts one pixel beyond
            // the ribbon's outer edge at swing + 5.5.
            g.drawEllipse (centreX + side * (swing + 10.0f) - 3.5f, y - 3.5f, 7.0f, 7.0f, 1.6f);
        }
    }
    return image;
}

// Each entry pairs the name an image is looked up by with the function that draws it at a
// requested width and height.
const Registration effectsRegistrations[] = {
    { "effect-lamp-unlit", redLampOf<false> },
    { "effect-lamp-lit", redLampOf<true> },
    { "lever-switch-down", leverSwitchOf<false> },
    { "lever-switch-up", leverSwitchOf<true> },
    { "card-valve", valveCard },
    { "card-humanize", humanizeCard },
    { "card-delay", delayCard },
    { "card-reverb", reverbCard },
    { "card-eq", eqCard },
    { "card-vibrato", vibratoCard },
    { "card-gain", gainCard },
    { "card-spread", spreadCard },
    { "card-flanger", flangerCard },
    { "ornament", ornament },
};
} // namespace
} // namespace art
