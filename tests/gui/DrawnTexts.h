#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace cornavox::test
{
/** One text as a component drew it: a run of glyphs in one fill and one
    clip, with no other drawing between them. */
struct DrawnText
{
    juce::Component* component = nullptr; ///< the component whose paint drew it
    juce::String text; ///< the characters drawn, spaces where the glyphs leave a gap
    float height = 0.0f; ///< the font's height in pixels of the root (the smallest, if several)
    float horizontalScale = 1.0f; ///< the font's horizontal scale (the narrowest, if several)
    int lines = 0; ///< how many baselines its glyphs stand on
    juce::Rectangle<float> ink; ///< where its glyphs' outlines lie, in the root's coordinates
    juce::Rectangle<int> clip; ///< the area it could be drawn in: its component's bounds, or less
    juce::Colour colour; ///< its fill (a gradient's first colour)
    bool shadow = false; ///< a black copy drawn just before the same text, offset
};

/** Paints root and every visible component under it on its own,
    at its place in root and clipped to its own bounds, and records each text
    it draws. Components are painted in tree order, each with paint and then
    paintOverChildren. */
std::vector<DrawnText> drawnTextsOf (juce::Component& root);

/** Root and the components under it that are visible, with every ancestor
    up to root visible, in tree order. */
std::vector<juce::Component*> visibleComponentsOf (juce::Component& root);
} // namespace cornavox::test
