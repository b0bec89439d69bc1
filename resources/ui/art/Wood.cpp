// The dark polished wood behind every screen, drawn at twice the screen's
// resolution: plain, with the header band of the screens and with the taller
// band of the home screen. The grain runs along the rows and changes slowly
// from pixel to pixel, so the pictures compress well.

#include "ArtKit.h"

#include <cmath>

namespace art
{
namespace
{
constexpr int seed = 4242;
const juce::Colour earlywood (0xff6b3b20), latewood (0xff1e0d07);

float smoothStep (float edge0, float edge1, float x)
{
    const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

/** The colour of the veneer at a pixel. The board is a flat slice of a log:
    the growth rings are circles round the pith, cut at a depth that changes
    along the board, which gives the long lines and the arches of flat-sawn
    wood. Each ring has its own tone and ends in a thin dark line; fibres, short
    pores, a sheen of lacquer and a darker rim finish it. */
juce::Colour veneer (float x, float y, float width, float height)
{
    const auto pith = height * 0.58f + 260.0f * (fractalNoise (x / 1500.0f, 0.3f, seed + 3, 2) - 0.5f);
    const auto depth = 170.0f + 480.0f * fractalNoise (x / 1300.0f, 0.7f, seed + 5, 2);
    const auto dy = y - pith + 60.0f * (fractalNoise (x / 420.0f, y / 260.0f, seed + 7, 3) - 0.5f);
    const auto rings = std::sqrt (dy * dy + depth * depth) / 23.0f
        + 1.2f * (fractalNoise (x / 700.0f, y / 180.0f, seed + 11, 2) - 0.5f);
    const auto index = std::floor (rings);
    const auto within = rings - index;

    const auto tone = noise (index, 0.0f, seed + 17); // each ring a little lighter or darker
    const auto line = std::exp (-std::pow ((within - 0.86f) / 0.05f, 2.0f)); // the latewood line
    const auto figure = fractalNoise (x / 520.0f, y / 260.0f, seed + 13, 2);
    const auto fibres = fractalNoise (x / 160.0f, y / 1.6f, seed + 29, 2) - 0.5f;
    const auto pore = smoothStep (0.78f, 0.92f, noise (x / 24.0f, y / 1.3f, seed + 31));

    auto shade = 0.22f + 0.28f * tone + 0.12f * within + 0.45f * line + 0.2f * (0.5f - figure) + 0.35f * pore;
    auto colour = mix (earlywood, latewood, shade);
    auto brightness = 1.0f + 0.3f * fibres;

    // Lacquer: a wide soft highlight running diagonally across the panel.
    const auto diagonal = (y - 0.35f * height + 0.18f * x) / (0.35f * height);
    brightness += 0.14f * std::exp (-diagonal * diagonal);

    const auto ex = 2.0f * x / width - 1.0f, ey = 2.0f * y / height - 1.0f;
    brightness *= 1.0f - 0.22f * (ex * ex * ex * ex + ey * ey * ey * ey);
    return colour.withMultipliedBrightness (brightness);
}

/** The veneer once for all three pictures (they are the same size). */
const juce::Image& veneerImage (int w, int h)
{
    static juce::Image image;
    if (image.getWidth() != w || image.getHeight() != h)
    {
        image = juce::Image (juce::Image::RGB, w, h, false);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.setPixelColour (x, y, veneer ((float)x, (float)y, (float)w, (float)h));
    }
    return image;
}

/** A brass inlay line across the picture, with a dark seam on each side. */
void inlay (juce::Graphics& g, int width, float top, float thickness)
{
    const juce::Rectangle<float> line (0.0f, top, (float)width, thickness);
    g.setColour (juce::Colour (0xff120804));
    g.fillRect (line.expanded (0.0f, 1.0f));
    g.setGradientFill (brass (line));
    g.fillRect (line);
}

/** The header band: the rows above bottom darkened like ebonised wood, a
    fine inlay where the menu row ends (row 98, the frame's y 49), a wider
    brass rule at the bottom and its shadow on the wood below. */
juce::Image banded (int w, int h, float bottom)
{
    auto image = veneerImage (w, h).createCopy();
    juce::Graphics g (image);
    g.setGradientFill (
        vertical ({ 0.0f, 0.0f, (float)w, bottom }, juce::Colour (0xa0000000), juce::Colour (0x80000000)));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float)w, bottom));

    inlay (g, w, 96.0f, 3.0f);
    inlay (g, w, bottom - 6.0f, 6.0f);
    g.setGradientFill (
        vertical ({ 0.0f, bottom + 1.0f, (float)w, 28.0f }, juce::Colour (0x90000000), juce::Colour (0x00000000)));
    g.fillRect (juce::Rectangle<float> (0.0f, bottom + 1.0f, (float)w, 28.0f));
    return image;
}

juce::Image plain (int w, int h)
{
    return veneerImage (w, h).createCopy();
}

// The screens' header ends at the frame's y 114 (row 228); the home screen's
// taller band covers its preset buttons and ends at the frame's y 220.
juce::Image headerBand (int w, int h)
{
    return banded (w, h, 228.0f);
}

juce::Image tallHeaderBand (int w, int h)
{
    return banded (w, h, 440.0f);
}

const Registration woodRegistrations[] = {
    { "wood-plain", plain },
    { "wood-header-band", headerBand },
    { "wood-tall-header-band", tallHeaderBand },
};
} // namespace
} // namespace art
