/*
 * Checks the main window's frame from outside: how the window scales and places it, where each
 * header child sits and in which z-order, how screens switch, what the header's buttons do to the
 * engine, and which area the level meter repaints. Each frame test builds a FrameRig, which holds
 * the frame, the engine and their parameters, and finds children by name. Clicks and parameter
 * changes are checked only after deliverChanges or pumpMessagesUntil has run the message loop.
 */
#include "screens/VnMainFrame.h"
#include "ShellFixtures.h"
#include "app/MainAppWindow.h"
#include "engine/PresetLibrary.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "screens/PresetChooserPanel.h"

#include <gtest/gtest.h>

namespace cornavox::test
{

namespace
{
/** The names of the header's second row, hidden on the home screen. */
const char* const secondRow[] = { "group1_st11",         "group3_st12",         "presetLabel_ecran",  "group2_st12",
                                  "volumeSlider3_B",     "volumeSlider_G",      "selectPresetButton", "saveImgButton",
                                  "volumeLabel_rot_deg", "midiPanicButton_red", "levelMeter" };

/** Records the areas a component is asked to repaint, instead of painting. */
struct RepaintRecorder final : juce::CachedComponentImage
{
    // Nothing is drawn, so the test sees only which areas were asked to repaint.
    void paint (juce::Graphics&) override { }
    bool invalidateAll() override
    {
        // A full invalidation is recorded as a square far larger than the frame (1 << 20 pixels a
        // side), so it can never lie inside the meter's bounds and fails the containment check.
        areas.add ({ 0, 0, 1 << 20, 1 << 20 });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override { }

    // Every area asked for since the last clear; the meter test empties it once set up and then
    // checks the bounds of their union.
    juce::RectangleList<int> areas;
};
} // namespace

TEST (MainAppWindow, ScalesTheFrameEvenlyAndCentresItAndLeavesItAtZeroSize)
{
    // Expected scales are the smaller of width / 1024 and height / 640, taken as 1 within 0.001;
    // for a scaled frame the position is the centring gap in unscaled units. At 1920 x 1080 the
    // scale is 1080 / 640 = 1.6875, the scaled width 1728 leaves 192 pixels, half is 96, and 96 /
    // 1.6875 gives 56; at 1280 x 1280 the scale is 1.25 and (1280 - 800) / 2 / 1.25 = 192.
    struct Case
    {
        int width, height;
        float scale;
        juce::Point<int> position;
    } cases[] = {
        { 1024, 640, 1.0f, { 0, 0 } }, // the window's own size
        { 1023, 640, 1.0f, { 0, 0 } }, // within 0.001 of 1: not scaled
        { 1022, 640, 1022.0f / 1024.0f, { 0, 0 } },
        { 1920, 1080, 1.6875f, { 56, 0 } }, // full screen: the height limits
        { 2048, 1280, 2.0f, { 0, 0 } },
        { 3000, 640, 1.0f, { 0, 0 } }, // much wider than tall: not centred
        { 1280, 1280, 1.25f, { 0, 192 } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        juce::Component frame;
        // The frame starts away from the origin, so the expected positions show that placeFrame
        // sets the position rather than keeping it.
        frame.setBounds (7, 7, VnMainFrame::width, VnMainFrame::height);
        MainAppWindow::placeFrame (frame, c.width, c.height);
        EXPECT_FLOAT_EQ (frame.getTransform().mat00, c.scale);
        EXPECT_FLOAT_EQ (frame.getTransform().mat11, c.scale);
        // At scale 1 the transform must be a pure translation; otherwise it carries the scale.
        EXPECT_EQ (frame.getTransform().isOnlyTranslation(), c.scale == 1.0f);
        EXPECT_EQ (frame.getPosition(), c.position);
        // The bounds keep the frame's unscaled width; only the transform enlarges it on screen.
        EXPECT_EQ (frame.getBounds().getWidth(), VnMainFrame::width);
    }

    // No width or height: the frame keeps what it had (no division by a zero scale).
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (0, 640), juce::Point<int> (1920, 0) })
    {
        juce::Component frame;
        frame.setSize (VnMainFrame::width, VnMainFrame::height);
        // A first placement at full screen gives a known transform (1.6875, at 56, 0) that a call
        // with a zero width or height must leave in place.
        MainAppWindow::placeFrame (frame, 1920, 1080);
        MainAppWindow::placeFrame (frame, size.x, size.y);
        EXPECT_FLOAT_EQ (frame.getTransform().mat00, 1.6875f);
        EXPECT_EQ (frame.getPosition(), juce::Point<int> (56, 0));
    }
}

TEST (VnMainFrame, HeaderChildrenAtTheirPlacesInTheirOrder)
{
    FrameRig rig;
    auto& frame = *rig.frame;
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 1024, 612));

    struct Place
    {
        const char* name;
        juce::Rectangle<int> bounds;
    } places[] = {
        { "group1_st11", { 8, 49, 608, 58 } },
        { "group3_st12", { 816, 49, 128, 59 } },
        { "homeButtonMenu", { 121, 10, 97, 32 } },
        { "harmonyButtonMenu", { 221, 10, 97, 32 } },
        { "effectsButtonMenu", { 320, 10, 97, 32 } },
        { "playerButtonMenu", { 420, 10, 97, 32 } },
        { "group2_st12", { 623, 49, 188, 58 } },
        { "volumeSlider3_B", { 852, 58, 42, 42 } },
        { "volumeSlider_G", { 758, 58, 42, 42 } },
        { "selectPresetButton", { 22, 58, 98, 40 } },
        { "volumeLabel_rot_deg", { 820, 53, 18, 51 } },
        { "midiPanicButton_red", { 949, 45, 68, 38 } },
        { "levelMeter", { 900, 56, 42, 46 } },
        { "fineTuningButtonMenu", { 520, 10, 97, 32 } },
        { "midiButtonMenu", { 620, 10, 97, 32 } },
        { "aboutButtonMenu", { 920, 10, 97, 32 } },
        { "midiChanterButtonMenu", { 720, 10, 97, 32 } },
        { "saveImgButton", { 560, 56, 47, 41 } },
        { "resetButton", { 505, 56, 47, 41 } },
        { "gainLabel", { 952, 82, 64, 24 } },
        { "logoLabel2", { 53, 11, 67, 16 } },
        { "volumeLabel", { 52, 26, 67, 16 } },
        { "logoLabel1", { 5, 8, 67, 40 } },
        { "presetLabel_ecran", { 138, 56, 360, 41 } },
        { "dronesLabel_rot_deg", { 626, 53, 18, 51 } },
    };
    // Starting below every index lets the first child pass; each later child needs a higher index,
    // since JUCE keeps children back to front.
    int lastIndex = -1;
    for (auto& place : places)
    {
        SCOPED_TRACE (place.name);
        auto& child = rig.child (place.name);
        EXPECT_EQ (child.getBounds(), place.bounds);
        const int index = frame.getIndexOfChildComponent (&child);
        EXPECT_GT (index, lastIndex); // made in this order, back to front
        lastIndex = index;
    }

    // The hardware screen's menu button is a second "playerButtonMenu"; the
    // two drone switches come last.
    int players = 0, droneSwitches = 0;
    for (auto* child : frame.getChildren())
    {
        // Two children share the name playerButtonMenu; the header's sits at x 420 and the
        // hardware screen's at x 819, so the x tells them apart.
        players += child->getName() == "playerButtonMenu" && child->getX() == 819 ? 1 : 0;
        // Both drone switches share the name new button, which is how they are counted.
        droneSwitches += child->getName() == "new button" ? 1 : 0;
    }
    EXPECT_EQ (players, 1);
    EXPECT_EQ (droneSwitches, 2);

    // The logo's grey.
    for (auto* name : { "logoLabel1", "logoLabel2", "volumeLabel" })
        EXPECT_EQ (rig.child (name).findColour (juce::Label::textColourId), juce::Colour (0xff707070)) << name;
}

TEST (VnMainFrame, ScreensSwitchByVisibilityAndTheHeaderRowHidesOnHome)
{
    FrameRig rig;
    auto& frame = *rig.frame;
    // Lists each toggled TextButton as name@x, so the two playerButtonMenu buttons read
    // differently and each check expects exactly one toggled button.
    auto toggled = [&]
    {
        juce::StringArray names;
        for (auto* child : frame.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getToggleState())
                names.add (button->getName() + "@" + juce::String (button->getX()));
        return names.joinIntoString (", ");
    };
    auto rowVisible = [&] (bool expected)
    {
        for (auto* name : secondRow)
            EXPECT_EQ (rig.child (name).isVisible(), expected) << name;
    };

    EXPECT_EQ (frame.getScreen(), VnMainFrame::homeScreen);
    EXPECT_EQ (toggled(), "homeButtonMenu@121");
    EXPECT_TRUE (frame.getScreenComponent (0).isVisible());
    // The home screen starts at y 49, where the hidden second row would be; every other screen
    // starts at 114, below that row.
    EXPECT_EQ (frame.getScreenComponent (0).getPosition(), juce::Point<int> (0, 49));
    rowVisible (false);

    for (int n = 1; n < VnMainFrame::numScreens; ++n)
        EXPECT_EQ (frame.getScreenComponent (n).getPosition(), juce::Point<int> (0, 114)) << n;

    // setScreen takes effect at once: the checks that follow need no message delivery.
    frame.setScreen (VnMainFrame::playerScreen);
    EXPECT_EQ (toggled(), "playerButtonMenu@420");
    EXPECT_FALSE (frame.getScreenComponent (0).isVisible());
    EXPECT_TRUE (frame.getScreenComponent (3).isVisible());
    rowVisible (true);

    // A click on the screen's own button changes nothing.
    dynamic_cast<juce::Button&> (rig.child ("playerButtonMenu")).triggerClick();
    // The click is checked only after pending changes are delivered, so a screen change it caused
    // would have shown.
    deliverChanges();
    EXPECT_EQ (frame.getScreen(), VnMainFrame::playerScreen);
    EXPECT_EQ (toggled(), "playerButtonMenu@420");

    // The hardware screen by its button; back home hides the row again.
    for (auto* child : frame.getChildren())
        if (child->getName() == "playerButtonMenu" && child->getX() == 819)
            dynamic_cast<juce::Button*> (child)->triggerClick();
    // The hardware screen's button was found by its x of 819 among the two of that name.
    deliverChanges();
    EXPECT_EQ (frame.getScreen(), VnMainFrame::hardwareScreen);
    EXPECT_EQ (toggled(), "playerButtonMenu@819");
    EXPECT_FALSE (frame.getScreenComponent (3).isVisible());

    frame.setScreen (VnMainFrame::homeScreen);
    rowVisible (false);

    // A button whose parameter is hidden stays hidden when the row shows.
    auto& drones = rig.parameter<VornBoolParameter> ("DRONE_ON");
    // With DRONE_ON hidden, both drone switches must stay hidden even when the harmony screen
    // shows the second row; the flag is cleared again at the end.
    drones.setHidden (true);
    deliverChanges();
    frame.setScreen (VnMainFrame::harmonyScreen);
    rowVisible (true);
    int shownDroneButtons = 0;
    for (auto* child : frame.getChildren())
        shownDroneButtons += dynamic_cast<juce::TextButton*> (child) != nullptr && child->getName() == "new button"
                && child->isVisible()
            ? 1
            : 0;
    EXPECT_EQ (shownDroneButtons, 0);
    drones.setHidden (false);
    deliverChanges();
}

TEST (VnMainFrame, HeaderCommandsReachTheEngine)
{
    FrameRig rig;
    auto& frame = *rig.frame;
    frame.setScreen (VnMainFrame::harmonyScreen);
    auto& library = rig.engine->getPresetLibrary();
    // Reload and save act on the current preset, so one must be loaded before they are tried.
    ASSERT_GT (library.getCurrentId(), 0);

    // The instruments button opens the preset chooser in front of everything, to load.
    auto& chooser = frame.getPresetChooser();
    EXPECT_FALSE (chooser.isVisible());
    dynamic_cast<juce::Button&> (rig.child ("selectPresetButton")).triggerClick();
    deliverChanges();
    EXPECT_TRUE (chooser.isVisible());
    // The chooser must be the last child, the one JUCE draws in front of all others.
    EXPECT_EQ (frame.getIndexOfChildComponent (&chooser), frame.getNumChildComponents() - 1);
    EXPECT_EQ (chooser.getMode(), PresetChooserPanel::loadPreset);
    chooser.setVisible (false);
    // Opened from code, the chooser takes the mode it is given.
    frame.showPresetChooser (PresetChooserPanel::copyEffects);
    EXPECT_EQ (chooser.getMode(), PresetChooserPanel::copyEffects);
    chooser.setVisible (false);

    // Reload: the current preset loads again, dropping the changes.
    auto& gain = rig.parameter<VornDoubleParameter> ("GAIN");
    const double storedGain = gain.getValue();
    gain.setValue (storedGain + 0.5, false);
    // The change must mark the preset as modified, so the flag's clearing below shows that the
    // reload ran.
    ASSERT_TRUE (rig.parameter<VornBoolParameter> ("PRESET_MODIFIED").getValue());
    const int current = library.getCurrentId();
    dynamic_cast<juce::Button&> (rig.child ("resetButton")).triggerClick();
    // The reload completes through the message loop, so it is pumped until the gain has its stored
    // value again.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return gain.getValue() == storedGain; }));
    EXPECT_FALSE (rig.parameter<VornBoolParameter> ("PRESET_MODIFIED").getValue());
    EXPECT_EQ (library.getCurrentId(), current);

    // Save: stored over the current preset, into the user's list, without a question.
    RecordedAlerts alerts;
    auto userList = rig.engine->getLibraryFolder().getChildFile ("vorn_preset.PST");
    // The user's list is deleted first, so its reappearance can only come from this save.
    userList.deleteFile();
    dynamic_cast<juce::Button&> (rig.child ("saveImgButton")).triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return userList.existsAsFile(); })); // a question would have been answered no
    // The alerts are recorded from before the click, so any warning the save raised appears here.
    EXPECT_TRUE (alerts.warnings.isEmpty());

    // Panic: the drones stop at the next block.
    auto& drones = rig.parameter<VornBoolParameter> ("DRONE_ON");
    drones.setValueNotifying (true);
    // The engine is prepared at the block's own size of 256 samples before the block is rendered.
    rig.engine->prepareToPlay (256, 48000.0);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::AudioSourceChannelInfo block (&buffer, 0, 256);
    dynamic_cast<juce::Button&> (rig.child ("midiPanicButton_red")).triggerClick();
    deliverChanges();
    // The panic takes effect in the engine's next block, so one block is rendered before the drone
    // switch is expected to read off.
    rig.engine->getNextAudioBlock (block);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !drones.getValue(); }));
    rig.engine->releaseResources();
}

TEST (VnMainFrame, TheMeterShowsTheLevelsAndRepaintsOnlyItsOwnBounds)
{
    FrameRig rig;
    auto& frame = *rig.frame;
    frame.setScreen (VnMainFrame::harmonyScreen);
    // The meter's bounds in the frame, the same as levelMeter's place in the header test.
    const juce::Rectangle<int> meter (900, 56, 42, 46);

    auto& left = rig.parameter<VornDoubleParameter> ("LEVEL_LEFT");
    auto& right = rig.parameter<VornDoubleParameter> ("LEVEL_RIGHT");
    // Taken before any level rises, this snapshot is the dark meter each lit snapshot is compared
    // with.
    auto dark = frame.createComponentSnapshot (meter);

    frame.setVisible (true); // as in the window: repaints reach a visible frame only
    auto* recorder = new RepaintRecorder();
    // The frame takes ownership of the recorder; setting nullptr below deletes it and restores
    // normal painting.
    frame.setCachedComponentImage (recorder);
    deliverChanges();
    recorder->areas.clear(); // only what the levels cause from here
    left.setValue (7.0, true);
    right.setValue (7.0, true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !recorder->areas.isEmpty(); }));
    // The union of every recorded area must lie inside the meter, so a repaint of the whole frame
    // or of a neighbour fails.
    EXPECT_TRUE (meter.contains (recorder->areas.getBounds())) << recorder->areas.getBounds().toString();
    frame.setCachedComponentImage (nullptr);

    // Lit at both scales the window uses: brighter than the dark meter in the lower half.
    for (float scale : { 1.0f, 1.6875f })
    {
        SCOPED_TRACE (scale);
        auto lit = frame.createComponentSnapshot (meter, true, scale);
        // At scale 1.6875 the snapshot is larger (the 42-pixel width becomes about 71), so the
        // dark one is stretched to compare pixel for pixel.
        auto darkScaled = dark.rescaled (lit.getWidth(), lit.getHeight());
        // Counts lower-half pixels brighter than the dark meter by more than 0.25 on JUCE's 0 to 1
        // brightness scale.
        int brighter = 0;
        for (int y = lit.getHeight() / 2; y < lit.getHeight(); ++y)
            for (int x = 0; x < lit.getWidth(); ++x)
                brighter
                    += lit.getPixelAt (x, y).getBrightness() > darkScaled.getPixelAt (x, y).getBrightness() + 0.25f;
        // At scale 1 the image is 42 x 46, so more than 193 pixels must be brighter, all from the
        // 23 lower rows of 966 pixels: over a fifth of the lower half.
        EXPECT_GT (brighter, lit.getWidth() * lit.getHeight() / 10);
    }
    // The levels go back to zero before the rig ends.
    left.setValue (0.0, true);
    right.setValue (0.0, true);
}
} // namespace cornavox::test
