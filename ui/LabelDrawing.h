#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VornLookAndFeel;

/** How labels and group boxes look, chosen by substrings of the component
    name (compared case-sensitively, first rule that matches).

    Labels: "_lcd" shows the small-screen picture behind a non-empty text and
    no outline; "_ecran" keeps 16 pixels free on the left; "Title" adds a
    black half-alpha shadow; "_rot" reads upwards; "_deg4", "_deg3", "_deg2",
    "_deg" fill the text with gradients and "_blue" with light teal; "Framed"
    draws a rounded 2-pixel frame round a non-empty text. Every other label
    gets a 1-pixel outline in its outline colour. The text (and its shadow)
    is fitted inside the label's border (TextFit), narrowed no further than
    the label's minimum horizontal scale where it sets one.

    Group boxes never draw their title: "_st1" is a darkening gradient with a
    double black frame ("_st12" also a dark 24-pixel band at the top), "_st2"
    a thin rounded frame, any other a faint fill, the double frame and a
    rounded inner frame.

    Message thread only. */
namespace LabelDrawing
{
void drawLabel (VornLookAndFeel& lookAndFeel, juce::Graphics& g, juce::Label& label);

void drawGroupOutline (juce::Graphics& g, int width, int height, const juce::GroupComponent& group);
} // namespace LabelDrawing
