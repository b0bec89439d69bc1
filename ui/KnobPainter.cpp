/*
 * Paints a rotary slider. It draws a pictured knob body chosen by a suffix of the slider's name,
 * or a glass sphere when no suffix matches, then a ring of ticks lit up to the pointer, then a
 * pointer picture turned to the current angle. Both pictures are resampled once, by scaled, to the
 * device-pixel size they land on. scaled keeps each result in a cache keyed by source, region and
 * size, and the pictures are then drawn without further resampling.
 */
#include "ui/KnobPainter.h"

#include "ui/VornLookAndFeel.h"

#include <cmath>

namespace
{
/** A knob body by name suffix: its picture, the source region's origin and
    the colours of lit and unlit ticks. */
struct KnobStyle
{
    // Found with String::contains anywhere in the name, and the first style in the table that
    // matches wins, so the table's order decides between suffixes.
    const char* suffix;
    VornLookAndFeel::ImageId image;
    // This becomes the origin of the source region passed to scaled, which shifts the body inside
    // its square. For example, origin (-2, 2) draws the picture 2 source pixels to the right and 2
    // up.
    juce::Point<int> origin;
    juce::Colour on, off;
};

const KnobStyle knobStyles[] = {
    { "_B",
      VornLookAndFeel::knobBlue,
      { 0, 0 },
      juce::Colour (0xff7ec0c1),
      juce::Colour (0xff7ec0c1).withAlpha (0.2f) },
    { "_G",
      VornLookAndFeel::knobGreen,
      { -2, 2 },
      juce::Colour (0xff9ba300),
      juce::Colour (0xff9ba300).withAlpha (0.2f) },
    { "_R",
      VornLookAndFeel::knobOrange,
      { 0, 1 },
      juce::Colour (0xffff8d10),
      juce::Colour (0xffff8d10).withAlpha (0.2f) },
    { "_N",
      VornLookAndFeel::knobBrass,
      { 0, 1 },
      juce::Colour (0xffcdc8c3),
      juce::Colour (0xff000000).withAlpha (0.5f) },
};

const juce::Colour sphereColour (0xff555555);

/** Beyond this many kept pictures the cache starts again (sizes change only
    with the window's scale and a knob's press). */
constexpr size_t maxCachedImages = 48;

// Tells drawTicks which paths a tick goes into. onThenOff fills it in the lit colour and then
// again in the unlit colour over it, and offThenOn does the reverse.
enum class Tick
{
    off,
    on,
    onThenOff,
    offThenOn
};

/** How tick a is drawn; tickWidth is the angle one tick covers. */
Tick tickState (float a, float tickWidth, float startAngle, float endAngle, float angle, bool bipolar, double value)
{
    // Unipolar case: a tick that starts past the pointer is off, and one that the pointer falls
    // inside is split. For example, with tickWidth 0.06 and a = 0.3, an angle of 0.2 gives off,
    // 0.32 gives onThenOff, and 0.5 gives on.
    if (!bipolar)
    {
        if (a > angle)
            return Tick::off;
        return angle < a + tickWidth ? Tick::onThenOff : Tick::on;
    }

    // Lit from the middle of the arc to the pointer, on either side.
    const float middle = (startAngle + endAngle) / 2.0f;
    const float lo = value >= 0.0 ? middle : angle;
    const float hi = value >= 0.0 ? angle : middle;
    // Off when the tick starts beyond the lit span or ends at or before its low end.
    if (a > hi || lo >= a + tickWidth)
        return Tick::off;
    // On only when the tick lies wholly inside the span.
    if (a + tickWidth < hi && a > lo)
        return Tick::on;
    // A tick cut by the span's edge is split. When value is 0, lo and hi are both the middle, so
    // the tick holding the middle becomes offThenOn.
    if (value > 0.0)
        return hi < a + tickWidth ? Tick::onThenOff : Tick::on;
    return Tick::offThenOn;
}
} // namespace

void KnobPainter::draw (const VornLookAndFeel& lookAndFeel, juce::Graphics& g, int x, int y, int width, int height,
                        float position, float startAngle, float endAngle, juce::Slider& slider)
{
    // Halves are taken in integers before the smaller one is chosen, so width 61 and height 40
    // give radius 20.
    const auto radius = static_cast<float> (juce::jmin (height / 2, width / 2));
    const float cx = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    const float cy = static_cast<float> (y) + static_cast<float> (height) * 0.5f;
    const float angle = startAngle + position * (endAngle - startAngle);
    const bool enabled = slider.isEnabled();
    // Physical pixels per logical pixel, used to size the cached pictures.
    const float deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    const auto& name = slider.getName();
    const KnobStyle* style = nullptr;
    for (auto& s : knobStyles)
        if (name.contains (s.suffix))
        {
            style = &s;
            break;
        }

    juce::Colour on (sphereColour), off (sphereColour.withAlpha (0.2f));
    if (style != nullptr)
    {
        const auto& body = lookAndFeel.getImage (style->image);
        // A square of side 2 * radius around the centre, with its corner truncated to whole
        // pixels.
        const juce::Rectangle<int> target (static_cast<int> (cx - radius), static_cast<int> (cy - radius),
                                           static_cast<int> (2.0f * radius), static_cast<int> (2.0f * radius));
        // The body's side in device pixels. For example, a 40-pixel target at scale 1.5 gives 60.
        const int side = juce::roundToInt (static_cast<float> (target.getWidth()) * deviceScale);
        if (body.isValid() && side > 0)
        {
            const auto& picture
                = scaled (body, { style->origin.x, style->origin.y, body.getWidth(), body.getHeight() }, side, side);
            // Drawn one picture pixel to one device pixel, which the renderer
            // blits; at a fractional scale this moves the edges by less than
            // a device pixel. A disabled knob shows through at half opacity.
            const juce::Graphics::ScopedSaveState saved (g);
            // Back in logical units (60 / 1.5 = 40), so the picture is centred on the target.
            const float size = static_cast<float> (side) / deviceScale;
            const auto centre = target.toFloat().getCentre();
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.setColour (enabled ? juce::Colour (0xffffffff) : juce::Colour (0x80808080));
            g.drawImageTransformed (picture,
                                    juce::AffineTransform::scale (1.0f / deviceScale)
                                        .translated (centre.x - size / 2.0f, centre.y - size / 2.0f));
        }
        on = style->on;
        off = style->off;
    }
    else
    {
        // Names without a known suffix get the sphere, which is fully opaque only while the slider
        // is enabled and hovered or dragged.
        const bool lively = enabled && slider.isMouseOverOrDragging();
        // The diameter is radius, so the sphere fills half of the knob's width, centred. For
        // example, radius 20 gives a 20-pixel sphere starting at cx - 10.
        juce::LookAndFeel_V2::drawGlassSphere (g, cx - radius / 2.0f, cy - radius / 2.0f, radius,
                                               sphereColour.withAlpha (lively ? 1.0f : 0.7f), 1.0f);
    }

    // Drawn after the body and before the pointer, so the pointer lies on top.
    drawTicks (g, cx, cy, radius, startAngle, endAngle, angle, slider, on, off);

    const auto& pointer = lookAndFeel.getImage (VornLookAndFeel::knobPointer);
    // A zero radius would give a zero scale for the pointer.
    if (!pointer.isValid() || radius <= 0.0f)
        return;

    // The pointer's pivot (an eighth along it, on its centre line) sits on
    // the knob's centre; the picture points right, so it turns a quarter less.
    const float s = 0.8f * radius / static_cast<float> (pointer.getWidth());
    const float pw = static_cast<float> (pointer.getWidth()) * s;
    const float ph = static_cast<float> (pointer.getHeight()) * s;
    // At least one device pixel each way, so scaled always gets a usable size.
    const int scaledWidth = juce::jmax (1, juce::roundToInt (pw * deviceScale));
    const int scaledHeight = juce::jmax (1, juce::roundToInt (ph * deviceScale));
    const auto& picture = scaled (pointer, pointer.getBounds(), scaledWidth, scaledHeight);
    // The first scale undoes the rounding of the cached size. The translate then puts the pivot on
    // (cx, cy), and the rotation turns the picture about that point.
    const auto placement
        = juce::AffineTransform::scale (pw / static_cast<float> (scaledWidth), ph / static_cast<float> (scaledHeight))
              .translated (cx - pw / 8.0f, cy - (ph - 1.0f) / 2.0f)
              .rotated (angle - 1.5708f, cx, cy);
    // An opaque colour, so the pointer is drawn at full opacity, whether or not the slider is
    // enabled.
    g.setColour (juce::Colour (0xffffffff));
    g.drawImageTransformed (picture, placement);
}

void KnobPainter::drawTicks (juce::Graphics& g, float cx, float cy, float radius, float startAngle, float endAngle,
                             float angle, juce::Slider& slider, juce::Colour on, juce::Colour off) const
{
    // The ticks start at startAngle and are one step apart, so the last one starts a step before
    // endAngle.
    const float step = (endAngle - startAngle) / static_cast<float> (numTicks);
    // Only tickState reads this width, to decide which tick the pointer is in. Each tick itself is
    // drawn as a radial line.
    const float tickWidth = step * 0.6f;
    // Thickness never drops below one pixel on small knobs.
    const float thickness = juce::jmax (radius / 30.0f, 1.0f);
    const double minimum = slider.getMinimum();
    const double maximum = slider.getMaximum();
    // A range counts as centred on zero when it crosses zero and its ends nearly balance. For
    // example, -5..10 is centred (sum 5), while -10..40 (sum 30) and -100..0 (sum -100) are not.
    const bool bipolar = minimum < 0.0 && maximum >= 0.0 && std::abs (maximum + minimum) < 20.0;
    const double value = slider.getValue();

    // Ticks never overlap each other, so each colour is one path; a tick drawn
    // twice gets its second colour in a second pass.
    juce::Path lit, unlit, litAgain, unlitAgain;
    for (int i = 0; i < numTicks; ++i)
    {
        const float a = startAngle + static_cast<float> (i) * step;
        const float sinA = std::sin (a);
        const float cosA = std::cos (a);
        // Angles run clockwise from straight up. Each tick runs from 0.84 of the radius to the
        // rim.
        const juce::Line<float> line (cx + sinA * 0.84f * radius, cy - cosA * 0.84f * radius, cx + sinA * radius,
                                      cy - cosA * radius);
        switch (tickState (a, tickWidth, startAngle, endAngle, angle, bipolar, value))
        {
        case Tick::off:
            unlit.addLineSegment (line, thickness);
            break;
        case Tick::on:
            lit.addLineSegment (line, thickness);
            break;
        case Tick::onThenOff:
            lit.addLineSegment (line, thickness);
            unlitAgain.addLineSegment (line, thickness);
            break;
        case Tick::offThenOn:
            unlit.addLineSegment (line, thickness);
            litAgain.addLineSegment (line, thickness);
            break;
        }
    }

    // The fill order gives each split tick its second colour on top of its first.
    g.setColour (on);
    g.fillPath (lit);
    g.setColour (off);
    g.fillPath (unlit);
    g.fillPath (unlitAgain);
    g.setColour (on);
    g.fillPath (litAgain);
}

const juce::Image& KnobPainter::scaled (const juce::Image& source, juce::Rectangle<int> region, int width, int height)
{
    // The key is the source's pixel data plus region and target size, so the same picture at the
    // same size is found again.
    const Key key { source.getPixelData(), region.getX(), region.getY(), region.getWidth(),
                    region.getHeight(),    width,         height };
    if (auto found = cache.find (key); found != cache.end())
        return found->second;
    // Clearing drops every kept picture, which ends any reference returned earlier.
    if (cache.size() >= maxCachedImages)
        cache.clear();

    // Bilinear sampling reads 2 x 2 pixels, so shrinking by more than half at
    // once would skip some: halve the source until one pass is enough.
    juce::Image reduced = source;
    float fx = 1.0f, fy = 1.0f;
    // The source is halved only while both sides are still more than twice the target. For
    // example, a 400-pixel region for 60 becomes 200, then 100, and one pass then takes 100 to 60.
    while (static_cast<float> (region.getWidth()) * fx > 2.0f * static_cast<float> (width)
           && static_cast<float> (region.getHeight()) * fy > 2.0f * static_cast<float> (height))
    {
        const int w = juce::jmax (1, reduced.getWidth() / 2);
        const int h = juce::jmax (1, reduced.getHeight() / 2);
        // fx and fy record the true ratio after each rounded halving, so the final transform still
        // maps the region exactly.
        fx *= static_cast<float> (w) / static_cast<float> (reduced.getWidth());
        fy *= static_cast<float> (h) / static_cast<float> (reduced.getHeight());
        reduced = reduced.rescaled (w, h, juce::Graphics::highResamplingQuality);
    }

    juce::Image result (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (result);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The transform scales the reduced image back to source coordinates, moves the region's
        // origin to (0, 0), and then stretches the region to width x height.
        g.drawImageTransformed (
            reduced,
            juce::AffineTransform::scale (1.0f / fx, 1.0f / fy)
                .translated (static_cast<float> (-region.getX()), static_cast<float> (-region.getY()))
                .scaled (static_cast<float> (width) / static_cast<float> (region.getWidth()),
                         static_cast<float> (height) / static_cast<float> (region.getHeight())));
    }
    // Returns a reference into the cache, which stays valid until a later call clears it.
    return cache.emplace (key, std::move (result)).first->second;
}
