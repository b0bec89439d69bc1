#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A drawing that a component paints unchanged over a fixed area of itself:
    a picture, or what a function draws, in design units.

    Resampling a large picture at every paint of a window scaled to the screen
    would cost more than the rest of the paint. The drawing is made once per
    scale at the resolution of the pixels it lands on, kept, and copied pixel
    for pixel (its top left on the nearest pixel). Only the drawing of the last
    scale is kept; a new picture, area or function, or invalidate(), makes it
    anew at the next paint. A picture drawn one picture pixel to a design pixel
    at scale 1 is copied as it is, without a drawing of its own. Message
    thread only.
*/
class FixedBackground
{
public:
    /** Draws what the area shows, in design units, the area's top left at (0, 0). */
    using Composer = std::function<void (juce::Graphics&)>;

    FixedBackground() = default;
    explicit FixedBackground (juce::Image picture);

    /** The picture at (0, 0), one picture pixel to a design pixel. */
    void setImage (juce::Image picture);
    /** The picture stretched over area (high-quality resampling); an empty
        picture or area draws nothing. Kept as it is when neither changes. */
    void setImage (juce::Image picture, juce::Rectangle<int> area);
    const juce::Image& getImage() const noexcept { return image; }

    /** What compose draws over area, made at the next paint. */
    void setDrawing (juce::Rectangle<int> area, Composer compose);

    /** What the drawing shows has changed: made anew at the next paint. */
    void invalidate();
    /** Forgets the picture or function and the drawing made of it. */
    void clear();

    /** Draws it into g's component, at full opacity. */
    void draw (juce::Graphics& g);

    juce::Rectangle<int> getArea() const noexcept { return area; }
    /** How often the drawing was made: once per scale while nothing changes. */
    int getCompositions() const noexcept { return compositions; }
    /** The drawing as last made (empty before), and the scale it was made for. */
    const juce::Image& getComposed() const noexcept { return composed; }
    float getComposedScale() const noexcept { return composedFor; }

    /** What compose draws over a width x height area made at scale: kept
        without alpha, and without a partly covered last row and column, when
        it covers the area. */
    static juce::Image make (int width, int height, float scale, const Composer& compose);
    /** Copies what make made at scale to (x, y) of g's component pixel for
        pixel, its top left on the nearest pixel, at g's opacity. */
    static void copy (juce::Graphics& g, const juce::Image& made, float scale, juce::Point<int> topLeft);

private:
    juce::Image image, composed;
    juce::Rectangle<int> area;
    Composer composer;
    float composedFor = 0.0f;
    int compositions = 0;
};
