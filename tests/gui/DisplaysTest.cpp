// The level meter, the beat display and the activity lamp, probed at known
// pixels of their snapshots, with the engine's own parameters.

#include "GuiFixtures.h"

#include "params/VornStringEnumParameter.h"
#include "ui/BeatDisplay.h"
#include "ui/LevelMeter.h"
#include "ui/VornActivityIndicator.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
// Snapshots the level meter, the beat display and the activity lamp after setting the engine's
// parameters. Pixels are then compared at positions worked out from each component's size. A
// parameter change reaches a display only after deliverChanges(), so every snapshot follows one.
// The constants are exact ARGB values the displays are expected to paint: cyan, yellow and red for
// lit segments and lamp states, and dark, a translucent black, for unlit ones. argbAt compares
// them exactly, so a change of palette must be made here too.
constexpr juce::uint32 cyan = 0xff3edef2, yellow = 0xffffff00, red = 0xffff0000, dark = 0xcc000000;

juce::uint32 argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}
} // namespace

TEST (LevelMeter, LightsTheLowestSegmentsOfEachColumn)
{
    GuiEngine rig;
    LevelMeter meter (rig.parameters());
    meter.setSize (40, 126); // pitch 10: columns 14 wide at x 3 and 23, segments 5 high from y 4

    struct
    {
        double left, right;
    } cases[] = { { 7, 0 }, { 0, 3 }, { 12, 11 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + " / " + juce::String (c.right));
        // Both ranges are set to 0..12 in steps of 1 before each value, so the level equals the
        // number of lit segments checked below.
        rig.get<VornDoubleParameter> ("LEVEL_LEFT").setRange (0, 12, 1);
        rig.get<VornDoubleParameter> ("LEVEL_RIGHT").setRange (0, 12, 1);
        rig.get<VornDoubleParameter> ("LEVEL_LEFT").setValue (c.left, true);
        rig.get<VornDoubleParameter> ("LEVEL_RIGHT").setValue (c.right, true);
        deliverChanges();
        const auto image = snapshotOf (meter);

        for (int channel = 0; channel < 2; ++channel)
        {
            const int lit = static_cast<int> (channel == 0 ? c.left : c.right);
            const int x0 = 3 + channel * 20;
            for (int k = 0; k < LevelMeter::numSegments; ++k)
            {
                // Segment k counts from the bottom: segment 0 is at y 4 + 11 * 10 = 114, segment
                // 11 at y 4.
                const int y = 4 + (11 - k) * 10;
                // A level of n lights segments 0 to n-1. For example, left 7 lights 0-6 in cyan
                // and leaves 7-11 dark. Right 11 lights 0-9 cyan and 10 yellow, and leaves 11
                // dark.
                const auto expected = k >= lit ? dark : k == 11 ? red : k == 10 ? yellow : cyan;
                EXPECT_EQ (argbAt (image, x0 + 1, y + 2), expected) << "channel " << channel << " segment " << k;
                EXPECT_EQ (argbAt (image, x0 + 12, y + 2), expected) << "channel " << channel << " segment " << k;
                // Segments are 5 high at a pitch of 10, so y + 7 lies in the gap below a segment,
                // which must stay transparent.
                EXPECT_EQ (image.getPixelAt (x0 + 6, y + 7).getAlpha(), 0) << "gap under segment " << k;
            }
            EXPECT_EQ (image.getPixelAt (x0 + 15, 60).getAlpha(), 0) << "right of column " << channel;
        }
    }
}

// One beat-display case: the measure id to select, whether the metronome is on, the current beat,
// the ball count expected, and how many balls from the left should be red.
struct BeatCase
{
    int measureId;
    bool on;
    double beat;
    int balls;
    int red;
};

TEST (BeatDisplay, OneBallPerBeatRedUpToTheCurrentBeat)
{
    GuiEngine rig;
    auto& measure = rig.get<VornStringEnumParameter> ("METRONOME_MEASURE");
    auto& on = rig.get<VornBoolParameter> ("METRONOME_ON");
    auto& beat = rig.get<VornDoubleParameter> ("METRONOME_BEAT");
    BeatDisplay display (rig.parameters());
    display.setSize (400, 30);

    // Beat 16 in a six-ball measure, like a metronome that is off, leaves no ball red. Beat 0 with
    // four balls shows all four red.
    const BeatCase cases[] = {
        { 3, true, 2, 3, 2 }, { 5, true, 4, 6, 4 }, { 5, true, 16, 6, 0 }, { 5, false, 4, 6, 0 }, { 4, true, 0, 4, 4 },
        { 1, true, 1, 1, 1 }, { 2, true, 1, 2, 1 }, { 99, true, 1, 2, 1 }, // an unknown measure keeps the ball count
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.measureId) + (c.on ? " on, beat " : " off, beat ") + juce::String (c.beat));
        measure.selectId (c.measureId, true);
        on.setValue (c.on, true);
        beat.setValue (c.beat, true);
        deliverChanges();
        EXPECT_EQ (display.getBeatsPerMeasure(), c.balls);

        // size = min(30, (400 - 25) / 6) = 30, pitch 35, the row centred.
        const auto image = snapshotOf (display);
        // Balls are 30 wide at a pitch of 35, so the row spans balls * 35 - 5 pixels. Centring it
        // in 400 gives first = (400 - balls * 35 + 5) / 2. For example, six balls: (400 - 210 + 5)
        // / 2 = 97.
        const int first = (400 - c.balls * 35 + 5) / 2;
        EXPECT_EQ (image.getPixelAt (first - 3, 15).getAlpha(), 0);
        // The last ball ends at first + balls * 35 - 5. This probe lies 3 pixels past it and must
        // be transparent, as must the one 3 pixels left of the first ball.
        EXPECT_EQ (image.getPixelAt (first + c.balls * 35 - 2, 15).getAlpha(), 0);
        for (int i = 0; i < c.balls; ++i)
        {
            // +15 is each ball's centre, half of its 30-pixel size.
            const auto centre = image.getPixelAt (first + i * 35 + 15, 15);
            const bool isRed = centre.getRed() > 150 && centre.getGreen() < 100;
            const bool isBlack = centre.getRed() < 100 && centre.getAlpha() > 200;
            EXPECT_TRUE (i < c.red ? isRed : isBlack) << "ball " << i << " " << centre.toDisplayString (true);
        }
    }
}

TEST (BeatDisplay, DrawsNothingBeforeAMeasure)
{
    GuiModel model;
    // The three metronome parameters are added here, but no measure is selected. The display
    // reports 0 beats per measure.
    auto manager = VornParameterManager::createWith (
        [] (VornParameterManager& m)
        {
            m.add<VornDoubleParameter> ("METRONOME_BEAT", "_metronome_beat", "_metronome", 0.0, 16.0, 1.0, 1.0, 0, 1.0,
                                        "");
            m.add<VornStringEnumParameter> ("METRONOME_MEASURE", "_metronome_measure", "_metronome", true);
            m.add<VornBoolParameter> ("METRONOME_ON", "_metronome_on", "_metronome", true);
        });
    BeatDisplay display (*manager);
    display.setSize (400, 30);
    EXPECT_EQ (display.getBeatsPerMeasure(), 0);
    const auto image = snapshotOf (display);
    // Every seventh column of the middle row, where balls would be drawn, must be transparent.
    for (int x = 0; x < 400; x += 7)
        ASSERT_EQ (image.getPixelAt (x, 15).getAlpha(), 0) << x;
}

TEST (VornActivityIndicator, ColourFollowsTheValue)
{
    GuiEngine rig;
    VornActivityIndicator lamp ("lamp");
    lamp.setParameter ("LEVEL_LEFT", rig.parameters());
    lamp.setSize (40, 20);
    auto& value = rig.get<VornDoubleParameter> ("LEVEL_LEFT");

    // The colour is not a ramp by magnitude: 3 is yellow while 2 is red. 0 gives the unlit dark
    // colour, and 7 stays red.
    const std::pair<double, juce::uint32> cases[]
        = { { 0, dark }, { 1, 0xff90ee90 }, { 3, yellow }, { 2, red }, { 7, red } };
    for (auto [v, colour] : cases)
    {
        value.setValue (v, true);
        deliverChanges();
        const auto image = snapshotOf (lamp);
        EXPECT_EQ (argbAt (image, 20, 10), colour) << v;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner (16 pixels) at " << v;
    }
}
} // namespace cornavox::test
