// The frame's header as the look-and-feel draws it from the children's names.

#include "ShellFixtures.h"

#include "ui/VornLookAndFeel.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
// Snapshots the top 114 pixels of the frame, at full width, with the harmony screen showing. It
// then checks one pixel inside each named child against the image that child's name should select
// in the look-and-feel, or against opaque black for the group children. Red, green and blue are
// each compared within 3, and alpha is not compared.
TEST (HeaderDrawing, ChildrenShowThePicturesOfTheirNames)
{
    FrameRig rig;
    rig.frame->setScreen (VnMainFrame::harmonyScreen);
    const auto header = rig.frame->createComponentSnapshot ({ 0, 0, VnMainFrame::width, 114 }, true, 1.0f);
    auto& lookAndFeel = *VornLookAndFeel::getInstance();
    // Reads one pixel of a look-and-feel image, first checking that the image loaded; if the check
    // fails, the message names the image's resource.
    auto picture = [&] (VornLookAndFeel::ImageId id, int x, int y)
    {
        EXPECT_TRUE (lookAndFeel.getImage (id).isValid()) << VornLookAndFeel::imageResourceNames[id];
        return lookAndFeel.getImage (id).getPixelAt (x, y).getARGB();
    };

    struct
    {
        const char* child;
        juce::Point<int> probe; // in the child
        juce::uint32 expected;
    } cases[] = {
        { "harmonyButtonMenu", { 10, 4 }, picture (VornLookAndFeel::menuButtonOn, 10, 4) },
        { "homeButtonMenu", { 11, 4 }, picture (VornLookAndFeel::menuButtonOff, 10, 4) },
        { "midiPanicButton_red", { 34, 5 }, picture (VornLookAndFeel::buttonOnRed, 45, 5) },
        { "selectPresetButton", { 49, 5 }, picture (VornLookAndFeel::buttonIdle, 58, 5) },
        { "group1_st11", { 300, 1 }, 0xff000000 },
        { "group2_st12", { 90, 0 }, 0xff000000 },
    };
    for (auto& c : cases)
    {
        // The probe is given in the child's coordinates, so the child's position is added to place
        // it in the header snapshot.
        const auto at = rig.child (c.child).getPosition() + c.probe;
        const auto pixel = header.getPixelAt (at.x, at.y);
        const juce::Colour expected (c.expected);
        EXPECT_NEAR (pixel.getRed(), expected.getRed(), 3) << c.child;
        EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 3) << c.child;
        EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 3) << c.child;
    }
}
} // namespace cornavox::test
