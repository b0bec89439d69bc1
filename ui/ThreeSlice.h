#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
} // namespace ThreeSlice
