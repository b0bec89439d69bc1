#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VornLookAndFeel;

/** How combo boxes, tab buttons, table headers, alert windows and the file
    chooser's header look. Message thread only. */
namespace DialogDrawing
{
/** A light rounded body with shaded top and bottom edges, a grey frame while
    it has the keyboard focus, and two black arrows (up and down) in the
    button area. */
void drawComboBox (juce::Graphics& g, int width, int height, int buttonX, int buttonY, int buttonW, int buttonH,
                   juce::ComboBox& box);

/** A tab's text, or its icon when the text names one ("HELP", "PREF", "MET",
    "LITAB", "CHT", "PLAY", "DRO", "KB", "MIDI", "HW", "CTL"); the front tab in
    teal. Text is fitted (TextFit) and gets a black shadow 2 pixels left and
    1 down. */
void drawTabButtonText (VornLookAndFeel& lookAndFeel, juce::TabBarButton& button, juce::Graphics& g, bool highlighted,
                        bool down);

/** A table's column heading as the framework draws it (highlight while the
    pointer is over it or presses it, an arrow on the sorted column), its
    name fitted (TextFit) into the column. */
void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                            int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags);

/** The embedded icon of a tab text, or an empty image when the text names none. */
juce::Image tabIcon (VornLookAndFeel& lookAndFeel, const juce::String& tabText);

/** The colour alerts of this icon type are drawn on: dark grey for
    information, red for every other type. */
juce::Colour alertBackground (juce::MessageBoxIconType iconType);

/** The title in bold 20 over a blank line, then the instructions in 17,
    centred, in the file chooser's title colour. */
juce::AttributedString fileChooserHeader (const juce::LookAndFeel& lookAndFeel, const juce::String& title,
                                          const juce::String& instructions);
} // namespace DialogDrawing
