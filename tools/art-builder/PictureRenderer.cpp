/*
 * Draws one catalogue entry in one of two ways. An SVG file of the art folder is drawn to the
 * entry's size and optionally tinted; otherwise the painter registered under the entry's source
 * key is called with the entry's width and height. render picks between the two, then refuses a
 * valid picture whose size is not the listed one. Any failure comes back as an invalid image with
 * the reason written to error.
 */
#include "PictureRenderer.h"

#include "resources/ui/art/ArtKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** Multiplies every pixel's channels by a colour's (alpha included). */
void multiply (juce::Image& picture, juce::Colour by)
{
    // Read-write access to the pixels; the changed values are written back through this same data.
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            // Each channel is scaled by the tint's matching channel as a fraction of 1: a tint of
            // 80ffffff keeps the colours and leaves about half of each pixel's alpha.
            const auto c = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y,
                                   juce::Colour::fromFloatRGBA (
                                       c.getFloatRed() * by.getFloatRed(), c.getFloatGreen() * by.getFloatGreen(),
                                       c.getFloatBlue() * by.getFloatBlue(), c.getFloatAlpha() * by.getFloatAlpha()));
        }
}
} // namespace

juce::Image PictureRenderer::render (const ArtCatalogue::Entry& entry, juce::String& error) const
{
    juce::Image picture;
    if (entry.isSvg())
    {
        picture = renderSvg (entry, error);
    }
    else
    {
        // A source that is not an SVG path is looked up among the registered painters; an unknown
        // key is reported here with the painter's name.
        const auto& all = art::painters();
        const auto found = all.find (entry.source);
        if (found == all.end())
        {
            error = entry.file + ": no painter named " + entry.source;
            return {};
        }
        picture = found->second (entry.width, entry.height);
    }

    // The size check applies to valid pictures only and catches one whose dimensions differ from
    // the listed width and height.
    if (picture.isValid() && (picture.getWidth() != entry.width || picture.getHeight() != entry.height))
    {
        error = entry.file + ": drawn at " + juce::String (picture.getWidth()) + " x "
            + juce::String (picture.getHeight()) + " instead of the listed size";
        return {};
    }
    return picture;
}

juce::Image PictureRenderer::renderSvg (const ArtCatalogue::Entry& entry, juce::String& error) const
{
    // The path is the source before any '@', resolved inside the art folder; the catalogue already
    // refuses paths with ".." or a leading '/'.
    const auto file = folder.getChildFile (entry.svgPath());
    auto xml = juce::parseXML (file);
    // parseXML gives null for a missing or unparsable file; a readable XML file with another root
    // element is refused too.
    if (xml == nullptr || !xml->hasTagName ("svg"))
    {
        error = entry.file + ": " + file.getFullPathName() + " is missing or not SVG";
        return {};
    }
    auto drawable = juce::Drawable::createFromSVG (*xml);
    if (drawable == nullptr)
    {
        error = entry.file + ": " + file.getFullPathName() + " has nothing to draw";
        return {};
    }

    // The SVG's view box is the picture's own size, so its coordinates are pixels.
    auto picture = art::blank (entry.width, entry.height);
    juce::Graphics g (picture);
    // drawWithin scales the drawing to fit the whole picture, keeping its proportions and centring
    // it.
    drawable->drawWithin (g, picture.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    // The tint is applied after drawing, so it scales the drawn pixels, anti-aliased edges
    // included.
    if (entry.isTinted())
        multiply (picture, entry.tint());
    return picture;
}
