#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The text of an alert window, laid out by us rather than by the window.

    The framework's alert window lays a long text out wider than it draws it
    (the text runs past the right edge), cuts it past the height of the
    screen and shows only its first 2048 characters: the reason at the end of
    a long warning could not be read. This one wraps the text to a width
    the alert has room for on its screen and, when it is taller than the
    screen leaves, shows it scrolled, so that every word of it can be read.
    The window holds it as a custom component (AlertWindow::addCustomComponent).
*/
class AlertText final : public juce::Viewport
{
public:
    /** text in font and colour, wrapped to width pixels; at most mostHeight
        pixels high, scrolled beyond. */
    AlertText (const juce::String& text, const juce::Font& font, juce::Colour colour, int width, int mostHeight);
    ~AlertText() override;

    const juce::String& getText() const noexcept { return text; }

    /** Whether all of the text shows without scrolling. */
    bool showsAll() const noexcept;

    /** The width to wrap an alert's text to on a screen of screenWidth: what
        the window, which keeps its custom components within 80 % of its
        width and itself within 70 % of the screen's, has room for. */
    static int widthFor (int screenWidth);

    /** The most an alert's text may take on a screen of screenHeight, the
        window's title, button and margins aside. */
    static int heightFor (int screenHeight);

private:
    class Body;

    const juce::String text;
    std::unique_ptr<Body> body;

    JUCE_DECLARE_NON_COPYABLE (AlertText)
};
