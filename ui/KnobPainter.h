#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <tuple>

class VornLookAndFeel;

/** Draws the rotary knob: a body chosen by the slider's component name
    ("_B" blue, "_G" green, "_R" orange, "_N" brass, else a grey glass sphere
    of half the knob's size), a ring of 50 ticks lit up to the pointer (from
    the top centre for a bipolar range), and the pointer turned to the value.

    Scaled pictures are made once per size in device pixels and kept, so a
    paint blits the body and turns a small pointer. Message thread only.
*/
class KnobPainter
{
public:
    /** Ticks in the ring. */
    static constexpr int numTicks = 50;

    KnobPainter() = default;

    /** The look-and-feel's drawRotarySlider: angles in radians, clockwise from
        12 o'clock; position 0..1 between them. */
    void draw (const VornLookAndFeel& lookAndFeel, juce::Graphics& g, int x, int y, int width, int height,
               float position, float startAngle, float endAngle, juce::Slider& slider);

    /** Scaled pictures kept. */
    size_t getNumCachedImages() const noexcept { return cache.size(); }

private:
    /** The region of source stretched to width x height, shrunk in halves
        first so no pixel of the source is skipped; made once and kept. */
    const juce::Image& scaled (const juce::Image& source, juce::Rectangle<int> region, int width, int height);

    void drawTicks (juce::Graphics& g, float cx, float cy, float radius, float startAngle, float endAngle, float angle,
                    juce::Slider& slider, juce::Colour on, juce::Colour off) const;

    using Key = std::tuple<const juce::ImagePixelData*, int, int, int, int, int, int>;
    std::map<Key, juce::Image> cache;

    JUCE_DECLARE_NON_COPYABLE (KnobPainter)
};
