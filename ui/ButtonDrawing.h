#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VornLookAndFeel;

/** How text buttons and tick boxes look, chosen by the button's component
    name (first rule that matches; names compared case-sensitively):

    - "caf_": an icon card, a dark rounded card with the contact ("_contact")
      or manual ("_manual") icon on its left, darker while pressed;
    - "sensorButton", "ignoreButton", "fingeringButton": the framework's glass
      button;
    - "_tab": the tab picture, lit while toggled;
    - "ButtonMenu": the menu bar pictures, unscaled;
    - any other: the idle, pressed, red or blue button picture. A "_red" button
      is red while toggled; "midiPanicButton_red" is red whenever it is not
      pressed.

    A disabled button is drawn off and idle whatever its toggle state (its
    text at half alpha), so a button that does nothing never looks lit.

    Message thread only. */
namespace ButtonDrawing
{
void drawBackground (VornLookAndFeel& lookAndFeel, juce::Graphics& g, juce::Button& button,
                     const juce::Colour& backgroundColour, bool highlighted, bool down);

/** The text in the button's font, fitted (TextFit) into textArea and
    narrowed no further than the button allows (a VornTextButton's minimum
    horizontal scale, where it sets one), with a black half-alpha shadow 2
    pixels down and right (none on menu buttons). */
void drawText (VornLookAndFeel& lookAndFeel, juce::Graphics& g, juce::TextButton& button, bool down);

/** Where the button's text is fitted, in its coordinates, for the font it is
    drawn in: inside margins that grow with the font and the button's size;
    on icon cards, right of the icon. */
juce::Rectangle<int> textArea (const juce::TextButton& button, const juce::Font& font);

/** Voltaire 18 for menu buttons; Cuprum for the others, sized by the button's
    height (see the table in the source). */
juce::Font getFont (const juce::TextButton& button, int buttonHeight);

/** A glass sphere, green-yellow when ticked and red when not, with no tick
    mark; half alpha when disabled. */
void drawTickBox (juce::Graphics& g, float x, float y, float w, float h, bool ticked, bool enabled, bool highlighted,
                  bool down);
} // namespace ButtonDrawing
