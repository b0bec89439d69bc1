#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one rule by which the window fits a text into its box, whatever draws
    it (labels, buttons, tabs, table cells and headers, lists, keys).

    A text keeps the font it is given wherever it fits: on one line, or on
    as many lines as the box holds at that font, narrowed no further than
    its widget allows. Where it does not fit, it goes on one line in the
    same font made smaller, just enough and never below minimumHeight, and
    narrowed as far as allowed. Only a text that does not fit even so is
    cut, with an ellipsis.

    Message thread only: it measures through the shared typefaces. */
namespace TextFit
{
/** The smallest height a text is made, in pixels of the 1024 x 612 design:
    below it the window's typefaces stop being legible. A font given smaller
    than this is never made smaller still. */
constexpr float minimumHeight = 10.0f;

/** How far a text may be narrowed (its horizontal scale) before it is made
    smaller, where its widget does not say otherwise. */
constexpr float narrowest = 0.85f;

/** How far a widget lets its text be narrowed, given the minimum horizontal
    scale it sets (0 or less: none): as far as it says, else narrowest. */
float narrowingAllowed (float minimumHorizontalScale);

/** A text's font and lines once fitted into its box. */
struct Fitted
{
    juce::Font font;
    int lines;
};

/** How many lines a box of this height holds at the font's height (at least one). */
int linesHeld (float boxHeight, const juce::Font& font);

/** How text is drawn in a box of width x height: in font on the lines the
    box holds where it fits; else on one line, font made just small enough. */
Fitted fit (const juce::String& text, const juce::Font& font, float width, float height,
            float minimumHorizontalScale = narrowest);

/** The text fitted into area and justified there, as glyphs to draw
    (through a transform where the text is turned). */
juce::GlyphArrangement arrange (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                                juce::Justification justification, float minimumHorizontalScale = narrowest);

/** Draws text fitted into area in the graphics' current font and fill,
    justified; the graphics' font is left as it was. */
void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification,
           float minimumHorizontalScale = narrowest);
} // namespace TextFit
