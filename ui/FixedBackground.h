#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A picture that a component paints unchanged at its (0, 0), one picture
    pixel to a design pixel.

    At scale 1 it is copied as it is. In a window scaled to the screen,
    resampling a whole-frame picture at every paint would cost more than the
    rest of the paint: it is resampled once per scale, kept, and copied pixel
    for pixel. An empty picture draws nothing. Message thread only.
*/
class FixedBackground
{
public:
    FixedBackground() = default;
    explicit FixedBackground (juce::Image picture);

    void setImage (juce::Image picture);
    const juce::Image& getImage() const noexcept { return image; }

    /** Draws the picture at (0, 0) of g's component. */
    void draw (juce::Graphics& g);

private:
    juce::Image image, scaled;
    float scaledFor = 0.0f;
};
