#include "ui/FixedBackground.h"

#include <cmath>

namespace
{
bool isUnitScale (float scale)
{
    return std::abs (scale - 1.0f) < 0.001f;
}

/** Whether every pixel of the top left width x height is opaque or nearly so:
    stretching a picture leaves its last pixels a few steps short of opaque,
    where it samples beyond its edge. */
bool isOpaque (const juce::Image& image, int width, int height)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
        for (int x = 0; x < width; ++x)
            if (row[x].getAlpha() < 0xf8)
                return false;
    }
    return true;
}
} // namespace

FixedBackground::FixedBackground (juce::Image picture)
{
    setImage (std::move (picture));
}

void FixedBackground::setImage (juce::Image picture)
{
    const auto bounds = picture.getBounds();
    setImage (std::move (picture), bounds);
}

void FixedBackground::setImage (juce::Image picture, juce::Rectangle<int> newArea)
{
    if (picture == image && newArea == area && (composer != nullptr) == picture.isValid())
        return;

    clear();
    if (!picture.isValid() || newArea.isEmpty())
        return;

    image = std::move (picture);
    area = newArea;
    composer = [source = image, size = area.withZeroOrigin().toFloat()] (juce::Graphics& g)
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (source, size, juce::RectanglePlacement::stretchToFit);
    };
}

void FixedBackground::setDrawing (juce::Rectangle<int> newArea, Composer compose)
{
    clear();
    if (newArea.isEmpty())
        return;
    area = newArea;
    composer = std::move (compose);
}

void FixedBackground::invalidate()
{
    composed = {};
    composedFor = 0.0f;
}

void FixedBackground::clear()
{
    invalidate();
    image = {};
    area = {};
    composer = nullptr;
}

juce::Image FixedBackground::make (int width, int height, float scale, const Composer& compose)
{
    juce::Image made (juce::Image::ARGB, juce::jmax (1, (int)std::ceil ((float)width * scale)),
                      juce::jmax (1, (int)std::ceil ((float)height * scale)), true);
    {
        juce::Graphics g (made);
        g.addTransform (juce::AffineTransform::scale (scale));
        compose (g);
    }
    // Copying pixels without alpha replaces what lies beneath instead of
    // blending with it, which is faster. A drawing that covers its area is
    // kept so, without the last row and column where these are partly
    // covered: their pixels would turn opaque.
    const int w = (int)std::floor ((float)width * scale), h = (int)std::floor ((float)height * scale);
    if (w > 0 && h > 0 && isOpaque (made, w, h))
        return made.getClippedImage ({ w, h }).convertedToFormat (juce::Image::RGB);
    return made;
}

void FixedBackground::copy (juce::Graphics& g, const juce::Image& made, float scale, juce::Point<int> topLeft)
{
    // An exact inverse of the scale: the renderer then sees a plain offset and
    // copies the pixels, rounding the offset to the nearest pixel.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (
        made, juce::AffineTransform::scale (1.0f / scale).translated ((float)topLeft.getX(), (float)topLeft.getY()));
}

void FixedBackground::draw (juce::Graphics& g)
{
    if (composer == nullptr)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (isUnitScale (scale) && image.isValid() && image.getBounds() == area.withZeroOrigin())
    {
        composed = {}; // the picture itself serves
        composedFor = 0.0f;
        g.drawImageAt (image, area.getX(), area.getY());
        return;
    }

    if (!composed.isValid() || composedFor != scale)
    {
        ++compositions;
        composedFor = scale;
        composed = make (area.getWidth(), area.getHeight(), scale, composer);
    }
    copy (g, composed, scale, area.getPosition());
}
