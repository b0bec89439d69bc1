// Tab buttons with their icons, the combo box body and the file chooser's
// header, as the look-and-feel draws them.

#include "GuiFixtures.h"

#include "ui/VornLookAndFeel.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
// Draws a tab bar, a combo box and a file chooser header with the project's look-and-feel. The
// first two are checked by sampling snapshot pixels, the header by reading its attributed text.
// The helpers classify pixels loosely, so antialiasing and blending do not fail the checks: near
// compares channels within a tolerance, and countPixels sorts pixels by hue, saturation and
// brightness. The tab test brings each tab to the front in turn and checks every tab's inset area.
// The combo test probes fixed points of a 200 x 30 body and its arrow button.
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is ignored; each colour channel must be within tolerance. With tolerance 24, for
    // example, 0xffc5c1be still matches 0xffddd9d6, since every channel differs by exactly 24.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

struct PixelCounts
{
    int teal = 0, lightGrey = 0;
};

/** Teal: the hue of 0xff257d81 and clearly coloured; light grey: bright and
    without colour, as a picture or text drawn in white. */
PixelCounts countPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // The hue is computed once and shared by every pixel. A pixel may count as teal, as light
    // grey, or as neither.
    const float tealHue = juce::Colour (0xff257d81).getHue();
    PixelCounts counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // The teal hue is near 0.5, far from where hue wraps at 0 and 1, so a plain difference
            // works. Saturation above 0.3 excludes greys, whose hue means nothing.
            counts.teal += std::abs (pixel.getHue() - tealHue) < 0.04f && pixel.getSaturation() > 0.3f ? 1 : 0;
            // Light grey is bright (above 0.6) and nearly colourless (saturation below 0.15), as
            // white art or text on a tab that is not in front.
            counts.lightGrey += pixel.getBrightness() > 0.6f && pixel.getSaturation() < 0.15f ? 1 : 0;
        }
    return counts;
}
} // namespace

TEST (DialogDrawing, TheFrontTabIsTealWhetherItShowsAPictureOrText)
{
    GuiModel model;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setSize (300, 60);
    const char* const tabs[] = { "MIDI", "HW", "Mixer" }; // two names that stand for pictures, one text
    for (auto* tab : tabs)
        bar.addTab (tab, juce::Colour (0xff303030), -1);

    for (int front = 0; front < bar.getNumTabs(); ++front)
    {
        // No change message is sent. The snapshot taken right after shows the new front tab.
        bar.setCurrentTabIndex (front, false);
        const auto image = snapshotOf (bar);
        for (int i = 0; i < bar.getNumTabs(); ++i)
        {
            // Insetting each tab by 6 pixels keeps its edges and outline out of the counts.
            const auto counts = countPixels (image, bar.getTabButton (i)->getBounds().reduced (6));
            const auto where = juce::String (tabs[i]) + " with " + tabs[front] + " in front";
            if (i == front)
            {
                EXPECT_GT (counts.teal, 40) << where;
                EXPECT_EQ (counts.lightGrey, 0) << where << ": all of it tinted";
            }
            else
            {
                EXPECT_EQ (counts.teal, 0) << where;
                EXPECT_GT (counts.lightGrey, 40) << where;
            }
        }
    }
}

TEST (DialogDrawing, ComboBoxBodyShadesAndArrows)
{
    GuiModel model;
    juce::ComboBox box;
    box.setSize (200, 30);
    box.addItem ("one", 1);
    const auto image = snapshotOf (box);
    // The arrow button is what the box's text label leaves on its right.
    ASSERT_EQ (box.getNumChildComponents(), 1);
    // The text label's right edge is where the arrow button starts. Both arrows are probed on the
    // button's centre column.
    const int buttonX = box.getChildComponent (0)->getRight(), buttonW = box.getWidth() - buttonX;
    ASSERT_GT (buttonW, 10);

    struct
    {
        juce::Point<int> at;
        juce::uint32 colour;
        const char* what;
    } cases[] = {
        { { 100, 15 }, 0xffddd9d6, "body" },
        { { 100, 2 }, 0xff8a8782, "top shade at its dark edge" },
        { { 100, 27 }, 0xff8a8782, "bottom shade at its dark edge" },
        { { buttonX + buttonW / 2, 11 }, 0xff000000, "up arrow" },
        { { buttonX + buttonW / 2, 19 }, 0xff000000, "down arrow" },
        { { buttonX + buttonW / 2, 15 }, 0xffddd9d6, "between the arrows" },
    };
    // Tolerance 24 per channel allows for shading and antialiasing around each probe point.
    for (auto& c : cases)
        EXPECT_TRUE (near (image.getPixelAt (c.at.x, c.at.y), juce::Colour (c.colour), 24))
            << c.what << ": " << image.getPixelAt (c.at.x, c.at.y).toDisplayString (true);
}

TEST (DialogDrawing, FileChooserHeaderIsABoldTitleOverTheInstructions)
{
    GuiModel model;
    auto& lookAndFeel = *VornLookAndFeel::getInstance();
    // The header has exactly two attributes for three pieces of text (title, blank line,
    // instructions), so the blank line shares a run with the title or the instructions.
    const auto header = lookAndFeel.createFileChooserHeaderText ("Open", "Choose a tune");
    EXPECT_EQ (header.getText(), "Open\n\nChoose a tune");
    ASSERT_EQ (header.getNumAttributes(), 2);
    const auto& title = header.getAttribute (0);
    const auto& instructions = header.getAttribute (1);
    EXPECT_TRUE (title.font.isBold());
    EXPECT_FLOAT_EQ (title.font.getHeight(), 20.0f);
    EXPECT_FALSE (instructions.font.isBold());
    EXPECT_FLOAT_EQ (instructions.font.getHeight(), 17.0f);
    for (auto* attribute : { &title, &instructions })
        EXPECT_EQ (attribute->colour.getARGB(),
                   lookAndFeel.findColour (juce::FileChooserDialogBox::titleTextColourId).getARGB());
    EXPECT_EQ (header.getJustification(), juce::Justification::centred);
}
} // namespace cornavox::test
