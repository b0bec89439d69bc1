#include "ui/AlertText.h"

#include <cmath>

namespace
{
/** Where the alert window starts its title, past its icon: its text starts there too. */
constexpr float textStart = 90.0f;

/** The alert window places a custom component a tenth of its width in and
    keeps it within 80 % of its width: the margin that puts a text of
    textWidth pixels where the title starts, when the text sets the width. */
int marginFor (int textWidth)
{
    return juce::jmax (0,
                       static_cast<int> (std::ceil ((textStart - 0.125f * static_cast<float> (textWidth)) / 1.125f)));
}
} // namespace

/** The laid-out text itself, as tall as it is, after its margin. */
class AlertText::Body final : public juce::Component
{
public:
    Body (const juce::String& text, const juce::Font& font, juce::Colour colour, int width)
    {
        juce::AttributedString attributed;
        attributed.append (text, font, colour);
        attributed.setJustification (juce::Justification::topLeft);
        attributed.setWordWrap (juce::AttributedString::byWord);
        layout.createLayout (attributed, static_cast<float> (width));
        // As wide as its widest line: a short warning keeps a small window.
        const auto used = juce::jmin (width, static_cast<int> (std::ceil (layout.getWidth())));
        margin = marginFor (used);
        setSize (margin + used, static_cast<int> (std::ceil (layout.getHeight())));
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override { layout.draw (g, getLocalBounds().withTrimmedLeft (margin).toFloat()); }

private:
    juce::TextLayout layout;
    int margin = 0;
};

AlertText::AlertText (const juce::String& shownText, const juce::Font& font, juce::Colour colour, int width,
                      int mostHeight)
    : text (shownText)
    , body (std::make_unique<Body> (shownText, font, colour, width))
{
    setViewedComponent (body.get(), false);
    setScrollBarsShown (true, false);
    const bool scrolled = body->getHeight() > mostHeight;
    setSize (body->getWidth() + (scrolled ? getScrollBarThickness() : 0), juce::jmin (body->getHeight(), mostHeight));
    // Read out, and read by the tests, as the window's own text would be.
    setTitle (shownText);
    setDescription (shownText);
}

AlertText::~AlertText()
{
    setViewedComponent (nullptr, false);
}

bool AlertText::showsAll() const noexcept
{
    return body->getHeight() <= getMaximumVisibleHeight();
}

int AlertText::widthFor (int screenWidth)
{
    // The window keeps within 70 % of the screen, the text with its margin
    // (and a scroll bar's room) within 80 % of the window.
    const auto room = static_cast<float> (screenWidth) * 0.7f * 0.8f - 16.0f;
    return juce::jlimit (160, 640, static_cast<int> ((room - textStart / 1.125f) / (1.0f - 0.125f / 1.125f)));
}

int AlertText::heightFor (int screenHeight)
{
    // The window stays 50 pixels short of the screen; above the text are its
    // title and margins, below it the button's row.
    return juce::jmax (60, screenHeight - 50 - 70 - 70);
}
