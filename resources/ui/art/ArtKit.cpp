/*
 * Shared painting helpers that keep state across calls in function-local statics: the painter map
 * that Registration objects fill during static initialisation, the font folder, and a typeface
 * cache per style. Value noise hashes integer lattice points and blends them smoothly, and
 * fractalNoise sums octaves of it. Small drawing primitives (shadow, lift, plate, brass,
 * brassFrame, brushedDisc) build up pictogram and lamp. Set the font folder before a style's first
 * successful font call, because a loaded typeface is kept from then on.
 */
#include "ArtKit.h"

#include <cmath>

namespace art
{
namespace
{
// A function-local static is built on first use, so a Registration in another file's static
// initialiser finds the map ready whatever order the files initialise in.
std::map<juce::String, Painter>& registry()
{
    static std::map<juce::String, Painter> all;
    return all;
}

float hash (int x, int y, int seed)
{
    // Unsigned arithmetic wraps modulo 2^32, so negative coordinates and overflowing products are
    // well defined and give the same value on every run.
    auto h = static_cast<uint32_t> (x) * 374761393u + static_cast<uint32_t> (y) * 668265263u
        + static_cast<uint32_t> (seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeping 24 bits lets the float hold the value exactly, and dividing by 0xffffff maps it onto
    // 0..1 with both ends included.
    return static_cast<float> (h & 0xffffffu) / static_cast<float> (0xffffff);
}

juce::File& fontFolder()
{
    static juce::File folder;
    return folder;
}

// Smoothstep keeps 0, 0.5 and 1 where they are and has zero slope at both ends, so blended noise
// shows no creases along the lattice lines.
float smooth (float t)
{
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

Registration::Registration (const char* key, Painter painter)
{
    // Only debug builds check this. In release a repeated key silently replaces the earlier
    // painter.
    jassert (registry().count (key) == 0);
    registry()[key] = painter;
}

const std::map<juce::String, Painter>& painters()
{
    return registry();
}

void setFontFolder (const juce::File& folder)
{
    fontFolder() = folder;
}

juce::String fontFileName (int style)
{
    static const char* const files[] = { "VoltaireRegular.ttf", "CuprumRegular.ttf", "VT323Regular.ttf",
                                         "RobotoSlabBold.ttf", "QuicksandMedium.ttf" };
    // Style 1 to 5 picks index 0 to 4. Any other style, 0 for example (0 - 1 = -1 is out of
    // range), gives an empty name.
    return juce::isPositiveAndBelow (style - 1, 5) ? files[style - 1] : "";
}

juce::Font font (int style, float height)
{
    // operator[] adds a null entry for a new style. A null entry is tried again on every call, so
    // an unreadable file is read again each time, while a loaded typeface stays for the life of
    // the program.
    static std::map<int, juce::Typeface::Ptr> loaded;
    auto& typeface = loaded[style];
    if (typeface == nullptr)
    {
        juce::MemoryBlock data;
        if (fontFolder().getChildFile (fontFileName (style)).loadFileAsData (data) && data.getSize() > 0)
            typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
    return typeface != nullptr ? juce::Font (typeface).withHeight (height) : juce::Font (height);
}

juce::Image blank (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}

float noise (float x, float y, int seed)
{
    // Floor rather than truncation keeps negative inputs in the right cell. x = -0.25 lies in cell
    // -1 with fraction 0.75.
    const auto x0 = std::floor (x), y0 = std::floor (y);
    const auto ix = static_cast<int> (x0), iy = static_cast<int> (y0);
    const auto fx = smooth (x - x0), fy = smooth (y - y0);
    const auto top = hash (ix, iy, seed) + fx * (hash (ix + 1, iy, seed) - hash (ix, iy, seed));
    const auto bottom = hash (ix, iy + 1, seed) + fx * (hash (ix + 1, iy + 1, seed) - hash (ix, iy + 1, seed));
    // Bilinear blend of the four corner hashes with smoothed fractions. At x = 2.5, fx =
    // smooth(0.5) = 0.5, so top lies midway between hash(2, iy) and hash(3, iy). The result stays
    // within 0..1.
    return top + fy * (bottom - top);
}

float fractalNoise (float x, float y, int seed, int octaves)
{
    // octaves must be at least one, or total stays zero in the final division.
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // Offsetting the seed by 101 per octave gives each octave its own field. With three
        // octaves the weights are 1, 0.5 and 0.25, and dividing by their total of 1.75 brings the
        // sum back into 0..1.
        sum += weight * noise (x, y, seed + i * 101);
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        weight *= 0.5f;
    }
    return sum / total;
}

juce::Colour mix (juce::Colour a, juce::Colour b, float amount)
{
    // The clamp makes amounts below 0 give a and amounts above 1 give b.
    return a.interpolatedWith (b, juce::jlimit (0.0f, 1.0f, amount));
}

void shadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius, juce::Point<int> offset)
{
    juce::DropShadow (colour, radius, offset).drawForPath (g, shape);
}

// The first point starts the path and later points extend it. corner of zero or less returns the
// sharp polygon.
juce::Path polygon (std::initializer_list<juce::Point<float>> points, float corner)
{
    juce::Path p;
    bool first = true;
    for (const auto& point : points)
    {
        if (first)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
        first = false;
    }
    p.closeSubPath();
    return corner > 0.0f ? p.createPathWithRoundedCorners (corner) : p;
}

void lift (juce::Graphics& g, const juce::Path& shape, juce::Colour glow, int radius, int drop, float shadowAlpha)
{
    // The glow spreads two pixels wider and has no offset. It is drawn first so the drop shadow
    // lies over it.
    if (!glow.isTransparent())
        shadow (g, shape, glow, radius + 2);
    shadow (g, shape, juce::Colours::black.withAlpha (shadowAlpha), radius, { 0, drop });
}

juce::Path roundedRectangle (juce::Rectangle<float> area, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (area, corner);
    return p;
}

juce::ColourGradient vertical (juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom)
{
    return juce::ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false);
}

void plate (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom,
            float sheen)
{
    const auto body = roundedRectangle (area, corner);
    g.setGradientFill (vertical (area, top, bottom));
    g.fillPath (body);

    // The sheen: a lighter wash over the upper half, fading out downwards.
    auto upper = area.reduced (1.5f, 1.0f).withHeight (area.getHeight() * 0.5f);
    g.setGradientFill (vertical (upper, juce::Colours::white.withAlpha (sheen), juce::Colours::white.withAlpha (0.0f)));
    g.fillPath (roundedRectangle (upper, juce::jmax (0.0f, corner - 1.0f)));

    // Rims: light along the top edge, dark along the bottom.
    juce::ColourGradient rim (juce::Colours::white.withAlpha (0.35f), 0.0f, area.getY(),
                              juce::Colours::black.withAlpha (0.45f), 0.0f, area.getBottom(), false);
    // The transparent stops at 25% and 75% confine the light rim to the top quarter and the dark
    // rim to the bottom quarter, leaving the sides bare.
    rim.addColour (0.25, juce::Colours::white.withAlpha (0.0f));
    rim.addColour (0.75, juce::Colours::black.withAlpha (0.0f));
    g.setGradientFill (rim);
    // The half-pixel inset keeps the one-pixel stroke inside the area.
    g.strokePath (roundedRectangle (area.reduced (0.5f), corner), juce::PathStrokeType (1.0f));
}

juce::ColourGradient brass (juce::Rectangle<float> area)
{
    juce::ColourGradient gradient (juce::Colour (0xfff6dc93), 0.0f, area.getY(), juce::Colour (0xff6b4a17), 0.0f,
                                   area.getBottom(), false);
    gradient.addColour (0.18, juce::Colour (0xffe0b45a));
    gradient.addColour (0.45, juce::Colour (0xffa97a2c));
    gradient.addColour (0.62, juce::Colour (0xffc99a45));
    gradient.addColour (0.85, juce::Colour (0xff86601f));
    return gradient;
}

void brassFrame (juce::Graphics& g, juce::Rectangle<float> area, float corner, float width)
{
    juce::Path frame;
    frame.addRoundedRectangle (area, corner);
    frame.addRoundedRectangle (area.reduced (width), juce::jmax (0.0f, corner - width));
    // Even-odd filling turns the inner rectangle into a hole, leaving a ring width thick. Its
    // corner is reduced by width so the ring keeps an even thickness round the bends.
    frame.setUsingNonZeroWinding (false);
    g.setGradientFill (brass (area));
    g.fillPath (frame);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // A dark line on the inner edge and a light line on the outer edge give the bevel.
    g.strokePath (roundedRectangle (area.reduced (width - 0.5f), juce::jmax (0.0f, corner - width)),
                  juce::PathStrokeType (1.0f));
    g.setColour (juce::Colour (0xfffff0c0).withAlpha (0.5f));
    g.strokePath (roundedRectangle (area.reduced (0.5f), corner), juce::PathStrokeType (0.8f));
}

void brushedDisc (juce::Graphics& g, juce::Point<float> centre, float outer, float inner, juce::Colour dark,
                  juce::Colour light)
{
    // The bounding square of the outer circle, widened to whole pixels plus one pixel for the
    // antialiased edge.
    const auto box = juce::Rectangle<float> (centre.x - outer, centre.y - outer, 2.0f * outer, 2.0f * outer)
                         .getSmallestIntegerContainer()
                         .expanded (1);
    juce::Image ring (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
    {
        // This scope ends the pixel access before the image is drawn.
        juce::Image::BitmapData pixels (ring, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < box.getHeight(); ++y)
            for (int x = 0; x < box.getWidth(); ++x)
            {
                const auto dx = static_cast<float> (box.getX() + x) + 0.5f - centre.x;
                const auto dy = static_cast<float> (box.getY() + y) + 0.5f - centre.y;
                const auto r = std::sqrt (dx * dx + dy * dy);
                const auto coverage
                    = juce::jlimit (0.0f, 1.0f, outer - r + 0.5f) * juce::jlimit (0.0f, 1.0f, r - inner + 0.5f);
                if (coverage <= 0.0f)
                    continue;

                // A turned surface reflects in two bright lobes facing the light
                // and the viewer, plus fine concentric tool marks.
                const auto angle = std::atan2 (dy, dx);
                // cos(2θ) repeats every half turn, so there are two opposite lobes. They peak
                // where angle + 2.35 is a multiple of π, at about -2.35 rad, which is up and to
                // the left with y pointing down, and the opposite side.
                const auto lobes = 0.5f + 0.5f * std::cos (2.0f * (angle + 2.35f));
                // The noise is sampled along the radius only, with y held fixed, so the marks form
                // concentric rings. Subtracting 0.5 centres them on zero.
                const auto marks = noise (r * 1.7f, 0.5f, 17) - 0.5f;
                // Squaring the lobes narrows the highlights.
                const auto level = juce::jlimit (0.0f, 1.0f, 0.15f + 0.75f * lobes * lobes + 0.12f * marks);
                pixels.setPixelColour (x, y, mix (dark, light, level).withMultipliedAlpha (coverage));
            }
    }
    g.drawImageAt (ring, box.getX(), box.getY());
}
juce::Image pictogram (int w, int h, const juce::Path& shape, const juce::Path& details, Finish finish)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const bool large = w > 47 || h > 41;
    // Shapes are drawn in a 47 x 41 box and centred in the canvas. For 54 x 48 the shift is 3.5
    // across and 3.5 + 1 down.
    const auto place = juce::AffineTransform::translation ((w - 47) * 0.5f, (h - 41) * 0.5f + (large ? 1.0f : 0.0f));
    auto body = shape;
    body.applyTransform (place);
    auto marks = details;
    marks.applyTransform (place);
    const auto bounds = body.getBounds();

    const auto glow = finish == Finish::teal ? juce::Colour (0x8040e0d8)
        : finish == Finish::red              ? juce::Colour (0x80ff4020)
                                             : juce::Colours::transparentBlack;
    // The larger canvas draws a tighter, lighter shadow (radius 2, drop 1, alpha 0.6) than the
    // design size (3, 2, 0.9).
    lift (g, body, glow, large ? 2 : 3, large ? 1 : 2, large ? 0.6f : 0.9f);
    switch (finish)
    {
    case Finish::brass:
        g.setGradientFill (brass (bounds));
        break;
    case Finish::teal:
        g.setGradientFill (vertical (bounds, juce::Colour (0xff9cf1ea), juce::Colour (0xff1d7f83)));
        break;
    case Finish::dimRed:
        g.setGradientFill (vertical (bounds, juce::Colour (0xff9a3a26), juce::Colour (0xff3e0b05)));
        break;
    case Finish::red:
        g.setGradientFill (vertical (bounds, juce::Colour (0xffff8a66), juce::Colour (0xffb3140a)));
        break;
    }
    g.fillPath (body);
    g.setColour (juce::Colour (0xff140b04));
    g.strokePath (body, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colour (0xff140b04).withAlpha (0.85f));
    g.fillPath (marks);
    return image;
}
juce::Image lamp (int w, int h, const LampGlass& glass, bool lit)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    // Sizes scale from the 42 x 41 design. There unit = 41 / 42 ≈ 0.98, the bezel radius ≈ 17.6
    // and the glass radius ≈ 14.1.
    const auto unit = juce::jmin (w, h) / 42.0f;
    const juce::Point<float> centre (w * 0.5f, h * 0.5f - 0.5f * unit);
    const auto bezel = juce::jmin (w, h) * 0.5f - 3.0f * unit, glassRadius = bezel - 3.5f * unit;
    juce::Path outer, dome;
    outer.addEllipse (centre.x - bezel, centre.y - bezel, 2.0f * bezel, 2.0f * bezel);
    dome.addEllipse (centre.x - glassRadius, centre.y - glassRadius, 2.0f * glassRadius, 2.0f * glassRadius);

    lift (g, outer, lit ? glass.glow : juce::Colours::transparentBlack, juce::roundToInt (2.0f * unit),
          juce::roundToInt (2.0f * unit));
    g.setGradientFill (brass (outer.getBounds()));
    g.fillPath (outer);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (outer, juce::PathStrokeType (0.8f * unit));
    // This black disc, one unit wider than the glass, leaves a dark ring between bezel and glass.
    g.fillEllipse (dome.getBounds().expanded (unit));

    const auto offset = (lit ? 2.0f : 3.0f) * unit;
    // A radial gradient from a bright point above and left of centre. Lit glass moves that point
    // closer to the centre, offset 2 units instead of 3.
    juce::ColourGradient light (glass.light, centre.x - offset * 0.75f, centre.y - offset, glass.dark,
                                centre.x + glassRadius, centre.y + glassRadius, true);
    light.addColour (0.45, glass.middle);
    g.setGradientFill (light);
    g.fillPath (dome);

    // The glass's reflection of the room: a small bright crescent, upper left.
    g.setGradientFill (vertical ({ 0.0f, centre.y - glassRadius, 1.0f, glassRadius },
                                 juce::Colours::white.withAlpha (lit ? 0.7f : 0.45f),
                                 juce::Colours::white.withAlpha (0.0f)));
    g.fillEllipse (centre.x - glassRadius * 0.65f, centre.y - glassRadius * 0.85f, glassRadius * 1.1f,
                   glassRadius * 0.8f);
    return image;
}

} // namespace art
