/*
 * Fits a text into a box by keeping its font where the text fits, and otherwise shrinking it onto
 * one line. fit picks the font and line count, testing each candidate with fits. arrange and draw
 * then pass that result to JUCE's fitted-text layout with the same minimum horizontal scale, so
 * the text is drawn with the same settings it was measured with.
 */
#include "ui/TextFit.h"

namespace TextFit
{
namespace
{
/** True when text laid out in font within width x height, on at most lines
    lines and narrowed no further than minimumHorizontalScale, keeps every
    character and stays within the width. */
bool fits (const juce::String& text, const juce::Font& font, float width, float height, int lines,
           float minimumHorizontalScale)
{
    // A single line without line breaks fits when its width, narrowed as far as allowed, is no
    // wider than the box. For example, 200 px of text at 0.85 needs 170 px.
    if (lines == 1 && !text.containsAnyOf ("\r\n"))
        return font.getStringWidthFloat (text) * minimumHorizontalScale <= width;

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, 0.0f, 0.0f, width, height, juce::Justification::topLeft, lines,
                          minimumHorizontalScale);
    // Comparing the laid-out non-whitespace characters with the text's own catches characters that
    // were dropped or cut off. The half-pixel margins absorb rounding at the box edges.
    juce::String kept;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (!glyphs.getGlyph (i).isWhitespace())
            kept << juce::String::charToString (glyphs.getGlyph (i).getCharacter());
    const auto box = glyphs.getBoundingBox (0, -1, false);
    return kept == text.removeCharacters (" \t\r\n") && box.getX() >= -0.5f && box.getRight() <= width + 0.5f;
}
} // namespace

float narrowingAllowed (float minimumHorizontalScale)
{
    return minimumHorizontalScale > 0.0f ? minimumHorizontalScale : narrowest;
}

int linesHeld (float boxHeight, const juce::Font& font)
{
    // Counts whole lines only and never fewer than one: a 30 px box at a 14 px font holds 2.
    return juce::jmax (1, static_cast<int> (boxHeight / font.getHeight()));
}

Fitted fit (const juce::String& text, const juce::Font& font, float width, float height, float minimumHorizontalScale)
{
    const auto trimmed = text.trim();
    const int lines = linesHeld (height, font);
    // An empty or blank text, or a box with no width, keeps the font as given.
    if (trimmed.isEmpty() || width <= 0.0f || fits (trimmed, font, width, height, lines, minimumHorizontalScale))
        return { font, lines };

    // On one line the width follows the height, so the height that fits is
    // found at once; a few steps down take up the rounding of the glyphs.
    const float smallest = juce::jmin (minimumHeight, font.getHeight());
    const float full = font.getStringWidthFloat (trimmed) * minimumHorizontalScale;
    // The first guess scales the height by how far too wide the narrowed line is, clamped to the
    // range from smallest to the font height. For example, a 20 px font, 340 px narrowed width and
    // a 170 px box give 10 px.
    float h = juce::jlimit (smallest, font.getHeight(), font.getHeight() * width / full);
    // Makes at most 20 tries, each 0.5% smaller and never below smallest. If none fits, the height
    // reached is used and the drawing cuts the text.
    for (int step = 0; step < 20 && h > smallest; ++step, h = juce::jmax (smallest, h * 0.995f))
        if (fits (trimmed, font.withHeight (h), width, height, 1, minimumHorizontalScale))
            break;
    return { font.withHeight (h), 1 };
}

juce::GlyphArrangement arrange (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                                juce::Justification justification, float minimumHorizontalScale)
{
    const auto fitted = fit (text, font, area.getWidth(), area.getHeight(), minimumHorizontalScale);
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (fitted.font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification,
                          fitted.lines, minimumHorizontalScale);
    return glyphs;
}

void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification,
           float minimumHorizontalScale)
{
    const auto font = g.getCurrentFont();
    const auto fitted = fit (text, font, static_cast<float> (area.getWidth()), static_cast<float> (area.getHeight()),
                             minimumHorizontalScale);
    g.setFont (fitted.font);
    g.drawFittedText (text, area, justification, fitted.lines, minimumHorizontalScale);
    // Restores the caller's font so the fitted size does not carry into later drawing.
    g.setFont (font);
}
} // namespace TextFit
