// A drawing made once per scale and copied at paint: what it shows against
// the same drawing painted directly, and what makes it anew.

#include "ui/FixedBackground.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cornavox::test
{
namespace
{
constexpr int drawingWidth = 300, drawingHeight = 160;

/** Thin lines, a circle's edge, a gradient and text: details that a picture
    made at one scale and stretched to another would blur; over an opaque
    backdrop or not. */
void drawDetails (juce::Graphics& g, bool opaque)
{
    if (opaque)
        g.fillAll (juce::Colours::darkolivegreen);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff204060), 0.0f, 0.0f, juce::Colour (0x80e0a040),
                                             (float)drawingWidth, (float)drawingHeight, false));
    g.fillRect (0, 0, drawingWidth, drawingHeight);
    g.setColour (juce::Colours::white);
    for (int x = 4; x < drawingWidth; x += 9)
        g.fillRect (x, 10, 1, 60);
    g.setColour (juce::Colours::black);
    g.drawEllipse (150.0f, 20.0f, 120.0f, 120.0f, 1.5f);
    g.setColour (juce::Colours::yellow);
    g.setFont (18.0f);
    g.drawText ("Cornavox 123", 10, 100, 200, 30, juce::Justification::centredLeft);
}

/** A picture of one colour, width x height. */
juce::Image plainPicture (juce::Colour colour, int width = 40, int height = 30)
{
    juce::Image picture (juce::Image::ARGB, width, height, false);
    picture.clear (picture.getBounds(), colour);
    return picture;
}

/** Paints a drawing kept in a FixedBackground, or the same drawing directly. */
struct Canvas : juce::Component
{
    // Whole pixels at 1.25 and 1.6875 both ways: the snapshot scales evenly.
    Canvas() { setSize (400, 224); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkgrey);
        if (!direct)
            return background.draw (g);
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation ((float)area.getX(), (float)area.getY()));
        g.reduceClipRegion (area.withZeroOrigin());
        drawDetails (g, opaque);
    }

    juce::Image shot (float scale) { return createComponentSnapshot (getLocalBounds(), true, scale); }

    FixedBackground background;
    juce::Rectangle<int> area;
    bool direct = false, opaque = false;
};

/** Largest channel difference of two pixels. */
int difference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}
} // namespace

TEST (FixedBackground, LooksAsTheDrawingPaintedDirectlyAtEachScale)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> area;
        bool opaque;
        int meanLimitPercent; ///< mean channel difference, in hundredths of a step
        double strayLimit; ///< share of pixels off by more than 48 steps
    };
    // Places that land on whole pixels (elsewhere the top left moves to the
    // nearest pixel). Drawn into a picture first, the translucent gradient is
    // rounded twice: a fraction of a step on average. The picture made at
    // scale 1 and stretched at paint, as before, gives a mean above 3 steps
    // and 2.5 % stray pixels at 1.6875.
    // An opaque drawing is kept without alpha, and without its last row and
    // column where they are partly covered: one stray row and column at most.
    const Case cases[] = {
        { 1.0f, { 0, 0, drawingWidth, drawingHeight }, false, 100, 0.0 },
        { 1.0f, { 37, 21, drawingWidth, drawingHeight }, false, 100, 0.0 },
        { 1.6875f, { 0, 0, drawingWidth, drawingHeight }, false, 100, 0.001 },
        { 1.6875f, { 16, 32, drawingWidth, drawingHeight }, false, 100, 0.001 },
        { 1.25f, { 16, 32, drawingWidth, drawingHeight }, false, 100, 0.001 },
        { 1.0f, { 37, 21, drawingWidth, drawingHeight }, true, 100, 0.0 },
        { 1.6875f, { 16, 32, drawingWidth, drawingHeight }, true, 100, 0.001 },
        { 1.6875f, { 16, 32, drawingWidth, drawingHeight - 1 }, true, 100, 0.006 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("scale " + juce::String (c.scale) + " at " + c.area.getPosition().toString());
        Canvas canvas;
        canvas.area = c.area;
        canvas.opaque = c.opaque;
        canvas.background.setDrawing (c.area, [&c] (juce::Graphics& g) { drawDetails (g, c.opaque); });
        const auto kept = canvas.shot (c.scale);
        canvas.direct = true;
        const auto painted = canvas.shot (c.scale);
        ASSERT_EQ (kept.getBounds(), painted.getBounds());

        juce::int64 total = 0;
        int stray = 0;
        for (int y = 0; y < kept.getHeight(); ++y)
            for (int x = 0; x < kept.getWidth(); ++x)
            {
                const int d = difference (kept.getPixelAt (x, y), painted.getPixelAt (x, y));
                total += d;
                stray += d > 48 ? 1 : 0;
            }
        const auto pixels = (double)kept.getWidth() * kept.getHeight();
        EXPECT_LE ((double)total * 100.0 / pixels, c.meanLimitPercent);
        EXPECT_LE (stray / pixels, c.strayLimit);
        EXPECT_EQ (canvas.background.getCompositions(), 1);
        EXPECT_EQ (canvas.background.getComposed().getFormat(), c.opaque ? juce::Image::RGB : juce::Image::ARGB);
        EXPECT_EQ (canvas.background.getComposed().getHeight(),
                   (int)(c.opaque ? std::floor ((float)c.area.getHeight() * c.scale)
                                  : std::ceil ((float)c.area.getHeight() * c.scale)));
    }
}

TEST (FixedBackground, MadeOncePerScaleAndAnewWhenWhatItShowsChanges)
{
    Canvas canvas;
    auto& background = canvas.background;
    const auto red = plainPicture (juce::Colours::red), blue = plainPicture (juce::Colours::blue, 60, 20);
    auto colourAt = [&canvas] (float scale, int x, int y)
    { return canvas.shot (scale).getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale)); };
    const auto grey = juce::Colours::darkgrey;

    background.setImage (red, { 100, 50, 80, 60 }); // stretched twice as large
    EXPECT_EQ (colourAt (1.0f, 140, 80), juce::Colours::red);
    EXPECT_EQ (colourAt (1.0f, 99, 80), grey);
    EXPECT_EQ (colourAt (1.0f, 181, 80), grey);
    EXPECT_EQ (background.getCompositions(), 1);

    EXPECT_EQ (colourAt (1.6875f, 140, 80), juce::Colours::red);
    EXPECT_EQ (colourAt (1.6875f, 178, 108), juce::Colours::red);
    EXPECT_EQ (colourAt (1.6875f, 182, 112), grey);
    EXPECT_EQ (background.getCompositions(), 2) << "a new scale";
    EXPECT_NEAR (background.getComposedScale(), 1.6875f, 0.0001f);
    EXPECT_EQ (background.getComposed().getWidth(), 135);

    background.setImage (red, { 100, 50, 80, 60 });
    colourAt (1.6875f, 140, 80);
    EXPECT_EQ (background.getCompositions(), 2) << "the same picture in the same place is kept";

    background.setImage (blue, { 100, 50, 80, 60 });
    EXPECT_EQ (colourAt (1.6875f, 140, 80), juce::Colours::blue) << "another picture";
    background.setImage (blue, { 10, 10, 80, 60 });
    EXPECT_EQ (colourAt (1.6875f, 140, 80), grey) << "another place";
    EXPECT_EQ (colourAt (1.6875f, 50, 40), juce::Colours::blue);
    EXPECT_EQ (background.getCompositions(), 4);

    // A drawing whose content changes: kept until invalidated.
    auto colour = juce::Colours::green;
    background.setDrawing ({ 0, 0, 50, 50 }, [&colour] (juce::Graphics& g) { g.fillAll (colour); });
    EXPECT_EQ (colourAt (1.6875f, 25, 25), juce::Colours::green);
    colour = juce::Colours::orange;
    EXPECT_EQ (colourAt (1.6875f, 25, 25), juce::Colours::green);
    background.invalidate();
    EXPECT_EQ (colourAt (1.6875f, 25, 25), juce::Colours::orange);

    background.clear();
    EXPECT_EQ (colourAt (1.6875f, 25, 25), grey);
    EXPECT_FALSE (background.getComposed().isValid()) << "nothing kept once cleared";
}

TEST (FixedBackground, APictureAtItsOwnSizeIsCopiedAsItIsAtScaleOne)
{
    Canvas canvas;
    const auto red = plainPicture (juce::Colours::red);
    canvas.background.setImage (red);
    canvas.shot (1.0f);
    EXPECT_EQ (canvas.background.getCompositions(), 0) << "no second copy of the picture";
    EXPECT_EQ (canvas.shot (1.0f).getPixelAt (39, 29), juce::Colours::red);
    EXPECT_EQ (canvas.shot (1.6875f).getPixelAt (60, 45), juce::Colours::red);
    EXPECT_EQ (canvas.background.getCompositions(), 1);
    canvas.shot (1.0f);
    EXPECT_FALSE (canvas.background.getComposed().isValid()) << "the scaled copy dropped back at scale 1";
}
} // namespace cornavox::test
