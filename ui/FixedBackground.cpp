#include "ui/FixedBackground.h"

FixedBackground::FixedBackground (juce::Image picture)
    : image (std::move (picture))
{
}

void FixedBackground::setImage (juce::Image picture)
{
    image = std::move (picture);
    scaled = {};
    scaledFor = 0.0f;
}

void FixedBackground::draw (juce::Graphics& g)
{
    if (!image.isValid())
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (std::abs (scale - 1.0f) < 0.001f)
    {
        g.drawImageAt (image, 0, 0);
        return;
    }

    if (scaledFor != scale)
    {
        scaled = image.rescaled (juce::roundToInt (static_cast<float> (image.getWidth()) * scale),
                                 juce::roundToInt (static_cast<float> (image.getHeight()) * scale),
                                 juce::Graphics::highResamplingQuality);
        scaledFor = scale;
    }
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (scaled,
                            juce::AffineTransform::scale (
                                static_cast<float> (image.getWidth()) / static_cast<float> (scaled.getWidth()),
                                static_cast<float> (image.getHeight()) / static_cast<float> (scaled.getHeight())));
}
