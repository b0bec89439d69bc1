// Sliced button pictures kept at the sizes and scales widgets paint them.

#include "ui/ThreeSlice.h"

#include <gtest/gtest.h>

#include <functional>

namespace cornavox::test
{
namespace
{
/** A 40 x 20 button picture: red left cap, blue right cap, a green ramp
    between, with see-through corners. */
juce::Image buttonPicture()
{
    // The final true clears the image to transparent, so the area outside the rounded rectangle
    // keeps see-through corners.
    juce::Image picture (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (picture);
    // The ramp runs from x 7 to x 33; the pixels beyond those points take the end colours.
    g.setGradientFill (
        juce::ColourGradient (juce::Colours::darkgreen, 7.0f, 0.0f, juce::Colours::lightgreen, 33.0f, 0.0f, false));
    g.fillRoundedRectangle (0.0f, 0.0f, 40.0f, 20.0f, 5.0f);
    g.setColour (juce::Colours::red);
    // The two caps are 5 x 8 pixels, one near each end and clear of the rounded corners.
    g.fillRect (1, 6, 5, 8);
    g.setColour (juce::Colours::blue);
    g.fillRect (34, 6, 5, 8);
    return picture;
}

/** Paints a picture sliced over itself, through a cache or directly. */
struct Widget : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::white);
        // With no cache the picture is drawn directly, which gives the reference that the cached
        // drawing is compared against.
        if (cache != nullptr)
            cache->draw (g, picture, getWidth(), getHeight(), ThreeSlice::buttonCap);
        else
            ThreeSlice::draw (g, picture, getWidth(), getHeight(), ThreeSlice::buttonCap);
    }

    juce::Image picture = buttonPicture();
    ThreeSlice::Cache* cache = nullptr;
};
} // namespace

TEST (SliceCache, DrawsAsTheSlicesStretchedAtPaint)
{
    // Sizes that land on whole pixels at each scale.
    const juce::Point<int> sizes[] = { { 160, 48 }, { 32, 16 }, { 400, 32 } };
    // The scales are chosen with the sizes so that every snapshot is a whole number of pixels.
    for (float scale : { 1.0f, 1.25f, 1.6875f })
        for (auto size : sizes)
        {
            SCOPED_TRACE ("scale " + juce::String (scale) + ", " + size.toString());
            // A fresh cache and widget for each case, so every case starts from zero compositions.
            ThreeSlice::Cache cache;
            Widget widget;
            widget.setSize (size.x, size.y);
            // The first snapshot is drawn without the cache and serves as the reference; the
            // second is drawn through the cache at the same scale.
            const auto painted = widget.createComponentSnapshot (widget.getLocalBounds(), true, scale);
            widget.cache = &cache;
            const auto kept = widget.createComponentSnapshot (widget.getLocalBounds(), true, scale);
            ASSERT_EQ (kept.getBounds(), painted.getBounds());
            int worst = 0;
            for (int y = 0; y < kept.getHeight(); ++y)
                for (int x = 0; x < kept.getWidth(); ++x)
                {
                    const auto a = kept.getPixelAt (x, y), b = painted.getPixelAt (x, y);
                    // Only the colour channels are compared; alpha is left out of the worst
                    // difference.
                    worst = juce::jmax (worst, std::abs (a.getRed() - b.getRed()),
                                        std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
                }
            EXPECT_LE (worst, 2) << "drawn into a picture first, translucent corners round once more";
            // A single snapshot through a new cache composes exactly once.
            EXPECT_EQ (cache.getCompositions(), 1);
        }
}

TEST (SliceCache, MadeOncePerPictureSizeAndScaleWhileWithinItsBudget)
{
    ThreeSlice::Cache cache;
    Widget widget;
    widget.cache = &cache;
    auto paint = [&widget] (int width, int height, float scale)
    {
        widget.setSize (width, height);
        widget.createComponentSnapshot (widget.getLocalBounds(), true, scale);
    };

    paint (120, 40, 1.0f);
    // The same picture, size and scale are painted again, and the cache is expected to reuse what
    // it kept.
    paint (120, 40, 1.0f);
    EXPECT_EQ (cache.getCompositions(), 1);
    paint (121, 40, 1.0f);
    paint (120, 40, 1.6875f);
    EXPECT_EQ (cache.getCompositions(), 3) << "a new size, a new scale";
    // The new image has the same pixels, yet it is expected to count as another picture and cost a
    // fourth composition.
    widget.picture = buttonPicture();
    paint (120, 40, 1.0f);
    EXPECT_EQ (cache.getCompositions(), 4) << "another picture";
    EXPECT_EQ (cache.getKeptCount(), 4);

    // Wide buttons of every width from 1000 to 1099: 40,000 pixels each, more
    // than the budget holds together.
    for (int width = 1000; width < 1100; ++width)
        paint (width, 40, 1.0f);
    // At scale 1, each 1000..1099 x 40 button is about 40,000 pixels, so keeping them all would
    // exceed the budget and older entries must be dropped.
    EXPECT_LE (cache.getKeptPixels(), ThreeSlice::Cache::pixelBudget);
    EXPECT_LT (cache.getKeptCount(), 100);
    const int made = cache.getCompositions();
    // Width 1099 was the last one painted, so it must still be kept.
    paint (1099, 40, 1.0f);
    EXPECT_EQ (cache.getCompositions(), made) << "the latest is kept";
    // The 120 x 40 entry is the oldest, so it is expected to have been dropped by now.
    paint (120, 40, 1.0f);
    EXPECT_EQ (cache.getCompositions(), made + 1) << "the oldest was let go";
}
} // namespace cornavox::test
