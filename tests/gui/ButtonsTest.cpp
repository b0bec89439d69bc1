// Text and image buttons beyond the common binding rule: labels, colours,
// gestures and images.

#include "GuiFixtures.h"

#include "ui/VornImageButton.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
// Each case builds a button by its name and checks the three colours that name starts with, then
// overwrites them all and checks which ones stay. A newly styled name needs its own row here.
TEST (VornTextButton, ColoursByName)
{
    GuiModel model;
    struct
    {
        const char* name;
        juce::uint32 button, on, off;
    } cases[] = {
        { "homeButtonMenu", 0xffb1b6b1, 0xff000000, 0xff544c42 },
        { "saveButton", 0xff2d2d2d, 0xffcdc8c3, 0xffcdc8c3 },
    };
    for (auto& c : cases)
    {
        // The caption "_save" is translated when the button is built, so getButtonText already
        // returns the shown text and not the key.
        VornTextButton button (c.name, "_save");
        EXPECT_EQ (button.getButtonText(), "SAVE");
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), c.button) << c.name;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), c.on) << c.name;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), c.off) << c.name;

        // Only the "on" colour may be changed by a screen.
        for (int id : { (int)juce::TextButton::buttonColourId, (int)juce::TextButton::textColourOnId,
                        (int)juce::TextButton::textColourOffId })
            button.setColour (id, juce::Colour (0xff010203));
        // buttonOnColourId is the one id left out of the loop above. The checks below expect the
        // two guarded colours to be unchanged and this one to be taken.
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff040506));
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), c.button) << c.name;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), c.on) << c.name;
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xff040506u) << c.name;
    }
}

// Once the bound parameter has a label, that label wins over the button's own text label.
// setTextLabel waits for the next language change to show, and the next value change brings the
// parameter's caption back.
TEST (VornTextButton, TextLabelOfABoundButtonWaitsForTheNextTranslation)
{
    GuiModel model;
    TestParameters parameters;
    VornTextButton button ("flagButton", "_save");
    button.setParameter ("TEST_FLAG", *parameters.manager);
    parameters.flag().setLabel ("_volume");
    // The new caption reaches the button only through the change message, so it must be delivered
    // before the check.
    deliverChanges();
    EXPECT_EQ (button.getButtonText(), "VOLUME") << "a new caption of the parameter";

    button.setTextLabel ("_midi");
    EXPECT_EQ (button.getButtonText(), "VOLUME");
    GuiModel::setLanguage ("français");
    EXPECT_EQ (button.getButtonText(), "MIDI") << "shown at the next language change";
    // This write does not call the owner, but it still sends a change message, and that message
    // rebuilds the caption from the parameter.
    parameters.flag().setValue (true, true);
    deliverChanges();
    EXPECT_EQ (button.getButtonText(), "VOLUME") << "replaced by the caption at the next change";

    // A button with no parameter has no caption to fall back on, so its text label shows at once.
    VornTextButton unbound ("commandButton", "_save");
    unbound.setTextLabel ("_midi");
    EXPECT_EQ (unbound.getButtonText(), "MIDI");
}

// Pressing starts the parameter's gesture without writing. Lifting inside the button is the click,
// which writes the toggled value once.
TEST (VornTextButton, PressBeginsTheGestureAndTheClickEndsIt)
{
    GuiModel model;
    TestParameters parameters;
    juce::Component parent;
    parent.setBounds (0, 0, 300, 100);
    VornTextButton button ("flagButton", "_save");
    button.setBounds (10, 10, 100, 40);
    parent.addAndMakeVisible (button);
    button.setParameter ("TEST_FLAG", *parameters.manager);

    int listenerCalls = 0;
    button.onClick = [&] { ++listenerCalls; };

    // (50, 30) lies inside the button's 100 by 40 area, so lifting there counts as a click.
    Finger finger (button, { 50, 30 });
    finger.press();
    EXPECT_TRUE (parameters.flag().isGestureActive());
    EXPECT_EQ (parameters.owner.calls, 0);
    finger.lift(); // the click
    EXPECT_EQ (button.getToggleState(), false) << "the toggle follows the change message";
    // The end of the gesture, the written value and the toggle all appear only after this
    // delivery. By then the owner and onClick have each been called once.
    deliverChanges();
    EXPECT_FALSE (parameters.flag().isGestureActive());
    EXPECT_TRUE (parameters.flag().getValue());
    EXPECT_EQ (parameters.owner.calls, 1);
    EXPECT_EQ (listenerCalls, 1);
    EXPECT_TRUE (button.getToggleState());

    // Unbound: only the listeners hear the click.
    button.setParameter ("", *parameters.manager);
    // With the binding dropped, the click still reaches onClick, so listenerCalls goes to 2 while
    // the owner's calls stay at 1.
    button.triggerClick();
    deliverChanges();
    EXPECT_EQ (listenerCalls, 2);
    EXPECT_EQ (parameters.owner.calls, 1);
}

TEST (VornImageButton, DrawsTheDownImageWhileOnWithItsOverlayBrightened)
{
    GuiModel model;
    TestParameters parameters;
    juce::Image off (juce::Image::ARGB, 10, 10, true), on (juce::Image::ARGB, 10, 10, true);
    off.clear (off.getBounds(), juce::Colour (0xff000080));
    on.clear (on.getBounds(), juce::Colour (0xff008000));

    VornImageButton button ("lampButton");
    // The third image, the one drawn while the button is on, is the only one given an overlay
    // colour.
    button.setImages (off, 1.0f, {}, off, 1.0f, {}, on, 1.0f, juce::Colour (0x40800000));
    button.setSize (20, 20);
    button.setParameter ("TEST_FLAG", *parameters.manager);
    // The size is set before binding and checked after, so neither setImages nor setParameter may
    // change it.
    EXPECT_EQ (button.getWidth(), 20) << "never resized to its image";

    // (10, 10) is the centre of the 20 by 20 button. A blue value above 100 there shows that the
    // off image is drawn.
    auto blueAtCentre = [&] { return snapshotOf (button).getPixelAt (10, 10).getBlue(); };
    EXPECT_GT (blueAtCentre(), 100);

    parameters.flag().setValue (true, true);
    deliverChanges();
    const auto centre = snapshotOf (button).getPixelAt (10, 10);
    EXPECT_LT (centre.getBlue(), 50);
    // The expected colour repeats the drawing: the overlay is brightened by 1.3 and laid over the
    // down image. The tolerance of 3 per channel absorbs rounding in the blend.
    const auto brightened = juce::Colour (0x40800000).brighter (1.3f);
    const auto expected = juce::Colour (0xff008000).overlaidWith (brightened);
    EXPECT_NEAR (centre.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (centre.getGreen(), expected.getGreen(), 3);
}
} // namespace cornavox::test
