#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <list>

/** Draws a button or display picture over a widget of any width: the middle
    of the image is stretched and a cap of the given width is kept at each end,
    so rounded corners keep their shape. The image's height is stretched to
    the widget's. Message thread only. */
namespace ThreeSlice
{
/** Caps of button and tab pictures, in image pixels. */
constexpr int buttonCap = 7;
/** Caps of display pictures ("_lcd" labels), in image pixels. */
constexpr int displayCap = 8;

/** Draws image over (0, 0, width, height) with caps of cap pixels. An empty
    image draws nothing. */
void draw (juce::Graphics& g, const juce::Image& image, int width, int height, int cap);

/** The sliced pictures as widgets paint them, each made once for its picture,
    size, caps and scale at the resolution it lands on, then copied pixel for
    pixel: stretching three slices at every paint of every button costs more
    than the rest of the button. The least recently drawn are let go once
    those kept hold more than pixelBudget pixels. Message thread only. */
class Cache
{
public:
    static constexpr int pixelBudget = 2 * 1024 * 1024;

    /** As ThreeSlice::draw, at g's opacity. */
    void draw (juce::Graphics& g, const juce::Image& image, int width, int height, int cap);

    /** How many sliced pictures were made, and how many are kept. */
    int getCompositions() const noexcept { return compositions; }
    int getKeptCount() const noexcept { return (int)kept.size(); }
    juce::int64 getKeptPixels() const noexcept { return keptPixels; }

private:
    struct Entry
    {
        juce::Image source;
        int width, height, cap;
        float scale;
        juce::Image made;
    };

    std::list<Entry> kept; ///< the most recently drawn first
    juce::int64 keptPixels = 0;
    int compositions = 0;
};
} // namespace ThreeSlice
