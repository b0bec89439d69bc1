/*
 * Turns a profile, a list of sections laid end to end along the x axis, into paths in profile
 * units and draws them through a placement transform. sectionPath gives each section a four-sided
 * outline symmetric about y = 0 at the running sum of earlier lengths, so vector order is order
 * along the pipe. drawSolid fills and outlines each section in turn with a gradient from its
 * material, while drawEngraved gathers all outlines and hatching into two paths and strokes each
 * once. drawChanterHoles uses a fixed table in the chanter profile's frame, so its holes line up
 * only with chanterProfile's geometry.
 */
#include "Pipes.h"

namespace art
{
namespace
{
// The four tones of one material, used as gradient stops from the top edge of a section to its
// lower edge.
struct Shades
{
    juce::Colour edge, highlight, body, shade;
};

Shades shadesOf (Material material)
{
    // Blackwood breaks out of the switch to the return below, which also serves any value outside
    // the enumeration.
    switch (material)
    {
    case Material::ivory:
        return { juce::Colour (0xff8a7c62), juce::Colour (0xfffffbef), juce::Colour (0xffe3d8bf),
                 juce::Colour (0xff9d8e70) };
    case Material::silver:
        return { juce::Colour (0xff4f5356), juce::Colour (0xffffffff), juce::Colour (0xffc4cacf),
                 juce::Colour (0xff6a6f73) };
    case Material::brass:
        return { juce::Colour (0xff5a3c10), juce::Colour (0xfffbe3a0), juce::Colour (0xffc99a45),
                 juce::Colour (0xff7a5519) };
    case Material::blackwood:
        break;
    }
    return { juce::Colour (0xff060403), juce::Colour (0xff6a5a50), juce::Colour (0xff241b16),
             juce::Colour (0xff080605) };
}

// A trapezoid from x to x + length, half-height startRadius on the left and endRadius on the
// right; for example {70, 40, 22} at x = 14 spans 14 to 84, narrowing from ±40 to ±22.
juce::Path sectionPath (float x, const Section& s)
{
    juce::Path p;
    p.startNewSubPath (x, -s.startRadius);
    p.lineTo (x + s.length, -s.endRadius);
    p.lineTo (x + s.length, s.endRadius);
    p.lineTo (x, s.startRadius);
    p.closeSubPath();
    return p;
}
} // namespace

Profile chanterProfile()
{
    using M = Material;
    // Lengths add up to 800 (14 + 70 + 8 + 12 + 640 + 10 + 22 + 24) and 43 is the widest radius,
    // as the header states.
    return { { 14.0f, 43.0f, 42.0f, M::ivory },      { 70.0f, 40.0f, 22.0f, M::blackwood },
             { 8.0f, 24.0f, 24.0f, M::blackwood },   { 12.0f, 21.0f, 20.0f, M::blackwood },
             { 640.0f, 20.0f, 13.5f, M::blackwood }, { 10.0f, 16.0f, 16.0f, M::silver },
             { 22.0f, 17.0f, 17.0f, M::ivory },      { 24.0f, 10.0f, 9.0f, M::blackwood } };
}

Profile droneProfile (bool bass)
{
    using M = Material;
    // The five sections shared by both drones sum to 380 units.
    Profile p { { 40.0f, 14.0f, 14.0f, M::blackwood },
                { 10.0f, 18.0f, 18.0f, M::silver },
                { 300.0f, 13.0f, 12.0f, M::blackwood },
                { 18.0f, 20.0f, 20.0f, M::ivory },
                { 12.0f, 17.0f, 17.0f, M::silver } };
    // The bass gets one more pipe length and joint (310 units) between the shared start and the
    // common tail.
    if (bass)
        p.insert (p.end(),
                  { { 280.0f, 12.0f, 11.0f, M::blackwood },
                    { 18.0f, 20.0f, 20.0f, M::ivory },
                    { 12.0f, 17.0f, 17.0f, M::silver } });
    // The tail is 272 units on the tenor and 274 on the bass, giving totals of 652 and 964; the
    // bass bell also widens to 34 instead of 28.
    p.insert (p.end(),
              { { bass ? 190.0f : 200.0f, 12.0f, 13.0f, M::blackwood },
                { 10.0f, 17.0f, 17.0f, M::blackwood },
                { bass ? 60.0f : 50.0f, 16.0f, bass ? 34.0f : 28.0f, M::blackwood },
                { bass ? 14.0f : 12.0f, bass ? 34.0f : 28.0f, bass ? 34.0f : 28.0f, M::ivory } });
    return p;
}

// Sum of the section lengths; 0 for an empty profile.
float lengthOf (const Profile& profile)
{
    float sum = 0.0f;
    for (const auto& s : profile)
        sum += s.length;
    return sum;
}

// Largest radius at either end of any section; 0 for an empty profile.
float widestRadius (const Profile& profile)
{
    float widest = 0.0f;
    for (const auto& s : profile)
        widest = juce::jmax (widest, s.startRadius, s.endRadius);
    return widest;
}

void drawSolid (juce::Graphics& g, const Profile& profile, const juce::AffineTransform& placement)
{
    float x = 0.0f;
    for (const auto& s : profile)
    {
        auto shape = sectionPath (x, s);
        // The gradient spans the wider end, so a tapered section is shaded as if it were its
        // widest.
        const auto r = juce::jmax (s.startRadius, s.endRadius);
        const auto shades = shadesOf (s.material);
        // Round shading across the axis: lit from above, a bright line a
        // quarter of the way down, darkest along the lower edge.
        juce::ColourGradient round (shades.edge, 0.0f, -r, shades.shade, 0.0f, r, false);
        round.addColour (0.12, shades.body);
        round.addColour (0.28, shades.highlight);
        round.addColour (0.45, shades.body);
        round.addColour (0.85, mix (shades.body, shades.shade, 0.7f));
        // The shape and its gradient are both built in profile units and moved by the same
        // placement, so the light stays across the axis after the picture is turned.
        shape.applyTransform (placement);
        g.setFillType (juce::FillType (round).transformed (placement));
        g.fillPath (shape);
        // Outlining each section on its own draws the joints between sections as lines.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.strokePath (shape, juce::PathStrokeType (0.7f));
        x += s.length;
    }
}

void drawEngraved (juce::Graphics& g, const Profile& profile, const juce::AffineTransform& placement, juce::Colour ink,
                   float lineWidth)
{
    float x = 0.0f;
    juce::Path outlines, hatching;
    for (const auto& s : profile)
    {
        outlines.addPath (sectionPath (x, s));
        // Three lines at 45, 62 and 78 % of the radius on the positive-y side, following the taper
        // and inset 2 units at each end; for radii 20 to 13.5 the first runs from y 9 to 6.075.
        for (const auto depth : { 0.45f, 0.62f, 0.78f })
        {
            hatching.startNewSubPath (x + 2.0f, s.startRadius * depth);
            hatching.lineTo (x + s.length - 2.0f, s.endRadius * depth);
        }
        x += s.length;
    }
    outlines.applyTransform (placement);
    hatching.applyTransform (placement);
    g.setColour (ink);
    g.strokePath (outlines, juce::PathStrokeType (lineWidth, juce::PathStrokeType::curved));
    // Hatching is drawn at half the ink's alpha and 0.6 of the line width, under the outlines'
    // weight.
    g.setColour (ink.withMultipliedAlpha (0.5f));
    g.strokePath (hatching, juce::PathStrokeType (lineWidth * 0.6f));
}

// One call draws one of the two looks: a transparent ink selects the solid holes, any other ink
// the rings.
void drawChanterHoles (juce::Graphics& g, const juce::AffineTransform& placement, juce::Colour ink, float lineWidth,
                       float ringScale)
{
    // Placed so that, on the 814 x 94 chanter picture fitted into the sensor
    // panels' (17, 272, 951, 113), each lies under its sensor button.
    struct Hole
    {
        float x, y, radius;
    };
    // Hole centres and radii in profile units; x runs from the sole, y across the axis.
    static const Hole holes[]
        = { { 282.3f, 2.1f, 6.0f },  { 365.8f, 1.7f, 5.4f },  { 434.7f, 0.4f, 4.7f },  { 487.3f, 0.0f, 4.1f },
            { 550.2f, -1.3f, 4.3f }, { 608.0f, -1.7f, 3.7f }, { 663.2f, -2.1f, 3.4f }, { 710.3f, 9.8f, 4.3f } };
    for (const auto& hole : holes)
    {
        juce::Path lip, bore;
        const auto r = hole.radius;
        // The lip is 1.25 times the bore's radius, so once the bore is filled over it only a rim
        // 0.25 r wide shows.
        lip.addEllipse (hole.x - r * 1.25f, hole.y - r * 1.25f, r * 2.5f, r * 2.5f);
        bore.addEllipse (hole.x - r, hole.y - r, r * 2.0f, r * 2.0f);
        lip.applyTransform (placement);
        bore.applyTransform (placement);
        if (!ink.isTransparent())
        {
            // The ring is built in profile units and the placement is handed to strokePath;
            // continue skips the solid lip and bore.
            juce::Path ring;
            ring.addEllipse (hole.x - r * ringScale, hole.y - r * ringScale, 2.0f * r * ringScale,
                             2.0f * r * ringScale);
            g.setColour (ink);
            g.strokePath (ring, juce::PathStrokeType (lineWidth), placement);
            continue;
        }
        g.setColour (juce::Colour (0x40ffffff));
        g.fillPath (lip);
        // Bore shading runs from black at its top to dark brown at its bottom, built in profile
        // units and moved with the placement like the shape.
        g.setFillType (juce::FillType (juce::ColourGradient (juce::Colour (0xff000000), 0.0f, hole.y - r,
                                                             juce::Colour (0xff2c221c), 0.0f, hole.y + r, false))
                           .transformed (placement));
        g.fillPath (bore);
    }
}
} // namespace art
