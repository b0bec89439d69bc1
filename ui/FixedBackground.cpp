#include "ui/FixedBackground.h"

#include <cmath>

namespace
{
bool isUnitScale (float scale)
{
    return std::abs (scale - 1.0f) < 0.001f;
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

void FixedBackground::compose (float scale)
{
    ++compositions;
    composedFor = scale;
    composed = juce::Image (juce::Image::ARGB, juce::jmax (1, (int)std::ceil ((float)area.getWidth() * scale)),
                            juce::jmax (1, (int)std::ceil ((float)area.getHeight() * scale)), true);
    juce::Graphics g (composed);
    g.addTransform (juce::AffineTransform::scale (scale));
    composer (g);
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
        compose (scale);
    // An exact inverse of the scale: the renderer then sees a plain offset and
    // copies the pixels, rounding the offset to the nearest pixel.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (composed, juce::AffineTransform::scale (1.0f / scale)
                                          .translated ((float)area.getX(), (float)area.getY()));
}
