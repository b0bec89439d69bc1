#pragma once

// Shared tools of the picture painters: the painter registry, smooth noise for
// wood and metal, and the few shapes and finishes that many pictures use.

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace art
{
/** Makes one picture; width and height are the size the catalogue states, and
    the painter returns an image of exactly that size. */
using Painter = juce::Image (*) (int width, int height);

/** Registers a painter under the key the catalogue names it by. One static
    object per painter, in the file that draws it. */
struct Registration
{
    Registration (const char* key, Painter painter);
};

/** Every registered painter by key. */
const std::map<juce::String, Painter>& painters();

/** Where the interface's font files are; set once by the builder before any
    painting. */
void setFontFolder (const juce::File& folder);

/** The interface font of style 1 to 5 (Voltaire, Cuprum, VT323, Roboto Slab
    Bold, the display sans) at a height; an unreadable font file gives the
    framework's sans-serif. */
juce::Font font (int style, float height);

/** The typeface file of a font style, 1 to 5. */
juce::String fontFileName (int style);

/** An ARGB image cleared to transparent. */
juce::Image blank (int width, int height);

/** Smooth value noise in 0..1, continuous in x and y, one field per seed. */
float noise (float x, float y, int seed);

/** Sum of octaves of noise (each twice the frequency and half the weight of
    the last), normalised to 0..1. */
float fractalNoise (float x, float y, int seed, int octaves);

/** Mixes two colours: 0 gives a, 1 gives b (alpha mixed too). */
juce::Colour mix (juce::Colour a, juce::Colour b, float amount);

/** A soft shadow or glow of a shape: the shape blurred by radius, moved by offset. */
void shadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius, juce::Point<int> offset = {});

/** A closed polygon through the points, its corners rounded by corner. */
juce::Path polygon (std::initializer_list<juce::Point<float>> points, float corner);

/** Lifts a shape off the panel: an optional glow round it (skipped when glow
    is transparent), then its drop shadow, radius pixels soft and drop pixels down. */
void lift (juce::Graphics& g, const juce::Path& shape, juce::Colour glow, int radius, int drop,
           float shadowAlpha = 0.85f);

/** A rounded rectangle path. */
juce::Path roundedRectangle (juce::Rectangle<float> area, float corner);

/** A vertical gradient over area from top to bottom colour. */
juce::ColourGradient vertical (juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom);

/** A lacquered plate: a rounded body filled top to bottom, a light rim at the
    top edge, a dark rim at the bottom edge and a soft sheen over the upper half.
    The shared face of buttons, tabs and displays. */
void plate (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom,
            float sheen = 0.18f);

/** A thin bevelled frame of brass round area, width thick, its corners rounded. */
void brassFrame (juce::Graphics& g, juce::Rectangle<float> area, float corner, float width);

/** Brass: the gradient of polished brass across area, lit from the top. */
juce::ColourGradient brass (juce::Rectangle<float> area);

/** Fills a disc with brushed metal: brightness follows the angle round the
    centre as on a turned part lit from the upper left. dark and light bound it. */
void brushedDisc (juce::Graphics& g, juce::Point<float> centre, float outer, float inner, juce::Colour dark,
                  juce::Colour light);

/** How a pictogram is finished: brass at rest, teal when pressed or active,
    dark or bright red for recording. */
enum class Finish
{
    brass,
    teal,
    dimRed,
    red
};

/** A pictogram centred in an image: its own soft shadow, the shape filled in
    the finish and outlined in black, and its details in black over it. Shapes
    are made for a 47 x 41 box; a larger canvas (the pressed forms, 54 x 48)
    keeps them the same size and lowers them a pixel, so that scaled into the
    button they look pushed in. */
juce::Image pictogram (int width, int height, const juce::Path& shape, const juce::Path& details, Finish finish);

/** The painter of a pictogram made by shape (body, details). */
template <void (*shape) (juce::Path&, juce::Path&), Finish finish> juce::Image pictogramOf (int width, int height)
{
    juce::Path body, details;
    shape (body, details);
    return pictogram (width, height, body, details, finish);
}

/** A floppy disk, the save pictogram's shape. */
void floppy (juce::Path& body, juce::Path& details);

/** The colours of a lamp's glass: its bright spot, middle and rim, and the
    glow round it when lit. */
struct LampGlass
{
    juce::Colour light, middle, dark, glow;
};

const LampGlass amberUnlit { juce::Colour (0xff6b2c12), juce::Colour (0xff3b1409), juce::Colour (0xff160704), {} };
const LampGlass amberLit { juce::Colour (0xfffff6c8), juce::Colour (0xffffb432), juce::Colour (0xffc54a05),
                           juce::Colour (0xe6ffa326) };

/** A pilot lamp: a domed glass in a polished brass bezel, drawn for any size
    (42 x 41 is the design size), glowing round the bezel when lit. */
juce::Image lamp (int width, int height, const LampGlass& glass, bool lit);
} // namespace art
