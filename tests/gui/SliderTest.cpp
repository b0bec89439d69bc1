// The knob: drags that lock an axis, the hold, several fingers, a press
// across a change of the enabled flag, and the press overlay.

#include "GuiFixtures.h"

#include "ui/VornSlider.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
// The knob's centre is (200, 200) inside the 400 x 400 parent, which leaves room for it to grow
// when pressed.
const juce::Rectangle<int> knobBounds (150, 150, 100, 100);

class Knob : public ::testing::Test
{
protected:
    // The fixture binds the knob to TEST_LEVEL and delivers pending changes. It then zeroes the
    // owner's call count, so each test counts only the calls that it causes.
    Knob()
    {
        parent.setBounds (0, 0, 400, 400);
        knob.setBounds (knobBounds);
        parent.addAndMakeVisible (knob);
        knob.setParameter ("TEST_LEVEL", *parameters.manager);
        deliverChanges();
        parameters.owner.calls = 0;
    }

    void setLevel (double value)
    {
        // The change is delivered straight away so that the knob has seen it before the test goes
        // on.
        parameters.level().setValue (value, true);
        deliverChanges();
    }

    double level() const { return parameters.level().getValue(); }

    GuiModel model;
    TestParameters parameters;
    juce::Component parent;
    VornSlider knob { "levelSlider_B" };
    // The finger starts at the knob's centre; the tests' moves are offsets from that press point.
    Finger finger { knob, knobBounds.getCentre() };
};

struct DragCase
{
    const char* name;
    double start;
    std::vector<juce::Point<int>> moves; // from the press
    // An axis locks once the finger is more than ten pixels from the press. (7, 7) is about 9.9
    // pixels away and locks nothing; (8, 8) is about 11.3 and locks vertical.
    int axis;
    // The value moves 100 per 150 pixels sideways and ten times finer vertically, counted from the
    // point of the lock. For example, 20 plus (86 − 11) × 100 / 150 = 70, and 50 + (41 − 11) × 10
    // / 150 = 48 downwards.
    double value;

    // A friend, found through its argument alone: no name of the namespace that another file could meet.
    friend std::ostream& operator<< (std::ostream& out, const DragCase& c) { return out << c.name; }
};

// Range 0..100, fine-drag factor 10.
const DragCase dragCases[] = {
    { "ten pixels lock nothing", 50, { { 10, 0 }, { 0, -10 }, { 7, 7 } }, VornSlider::noAxis, 50 },
    { "sideways locks past ten pixels", 50, { { 11, 0 } }, VornSlider::horizontalAxis, 50 },
    { "seventy-five pixels past the lock", 20, { { 11, 0 }, { 86, 0 } }, VornSlider::horizontalAxis, 70 },
    { "a hundred and fifty pixels are the range", 0, { { 11, 0 }, { 161, 0 } }, VornSlider::horizontalAxis, 100 },
    { "clamped at the maximum", 50, { { 11, 0 }, { 161, 0 } }, VornSlider::horizontalAxis, 100 },
    { "leftwards decreases", 50, { { -11, 0 }, { -41, 0 } }, VornSlider::horizontalAxis, 30 },
    { "upwards fine", 50, { { 0, -11 }, { 0, -161 } }, VornSlider::verticalAxis, 60 },
    { "downwards fine", 50, { { 0, 11 }, { 0, 41 } }, VornSlider::verticalAxis, 48 },
    { "diagonal locks vertical", 50, { { 8, 8 }, { 8, -22 } }, VornSlider::verticalAxis, 52 },
    { "the locked axis stays", 50, { { 11, 0 }, { 11, 100 } }, VornSlider::horizontalAxis, 50 },
};

class KnobDrag : public Knob, public ::testing::WithParamInterface<DragCase>
{
};
} // namespace

TEST_P (KnobDrag, LocksAnAxisAndMovesTheValue)
{
    const auto& c = GetParam();
    setLevel (c.start);

    finger.press();
    // A press enlarges the knob by pressGrowth on every side and opens a gesture on the parameter.
    EXPECT_EQ (knob.getBounds(), knobBounds.expanded (VornSlider::pressGrowth));
    EXPECT_TRUE (parameters.level().isGestureActive());
    for (auto move : c.moves)
        finger.dragBy (move.x, move.y);
    EXPECT_EQ (knob.getAxisLock(), c.axis);
    EXPECT_DOUBLE_EQ (level(), c.value);
    EXPECT_DOUBLE_EQ (knob.getValue(), c.value);
    // The owner is called only when the final value differs from the start, so the ten-pixel and
    // locked-axis cases expect no call.
    EXPECT_EQ (parameters.owner.calls, level() != c.start ? 1 : 0) << "each new value calls the owner once";

    finger.lift();
    EXPECT_EQ (knob.getBounds(), knobBounds);
    EXPECT_FALSE (parameters.level().isGestureActive());
}

// Each instance is named after its case's name through testNameOf.
INSTANTIATE_TEST_SUITE_P (Drags, KnobDrag, ::testing::ValuesIn (dragCases),
                          [] (const auto& info) { return testNameOf (info.param.name); });

TEST_F (Knob, HoldingStillSetsTheMiddle)
{
    setLevel (20);
    finger.press();
    // Ten pixels do not end the hold, so the hold timer is still running.
    finger.dragBy (10, 0);
    ASSERT_TRUE (knob.isTimerRunning());
    EXPECT_EQ (knob.getTimerInterval(), VornSlider::holdMilliseconds);

    // The callback is invoked directly instead of waiting out the interval.
    knob.timerCallback(); // three seconds have passed
    // The middle of the range 0..100 is 50.
    EXPECT_DOUBLE_EQ (level(), 50);
    EXPECT_EQ (parameters.owner.calls, 1);
    EXPECT_EQ (knob.getBounds(), knobBounds) << "the hold ends the press";
    EXPECT_FALSE (knob.isPressActive());
    EXPECT_FALSE (knob.isTimerRunning());

    // Once the hold has ended the press, later drags and the lift leave the value alone.
    finger.dragBy (60, 0);
    finger.lift();
    EXPECT_DOUBLE_EQ (level(), 50) << "the rest of that press changes nothing";
    EXPECT_EQ (knob.getBounds(), knobBounds);
}

TEST_F (Knob, DoubleClickSetsTheMiddle)
{
    setLevel (90);
    finger.press();
    finger.lift();
    // A double-click sets the middle (90 becomes 50) and leaves the knob at its normal size.
    finger.doubleClick();
    EXPECT_DOUBLE_EQ (level(), 50);
    EXPECT_EQ (knob.getBounds(), knobBounds);
}

TEST_F (Knob, MovingAwayCancelsTheHoldInEveryStyle)
{
    for (auto style : { juce::Slider::RotaryHorizontalDrag, juce::Slider::LinearHorizontal,
                        juce::Slider::LinearVertical, juce::Slider::Rotary })
    {
        SCOPED_TRACE (style);
        knob.setSliderStyle (style);
        finger.press();
        // (6, 8) lies exactly ten pixels from the press; the next offset, (−8, 8), lies about 11.3
        // pixels away.
        finger.dragBy (6, 8);
        EXPECT_TRUE (knob.isTimerRunning()) << "ten pixels keep the hold";
        finger.dragBy (-8, 8);
        EXPECT_FALSE (knob.isTimerRunning()) << "eleven pixels end it";
        finger.lift();
        EXPECT_EQ (knob.getBounds(), knobBounds);
    }
}

TEST_F (Knob, SecondFingerChangesNothing)
{
    Finger second (knob, knobBounds.getCentre() + juce::Point<int> (30, 0));
    finger.press();
    // Two fingers are counted as two presses, but the knob grows only once and only the first
    // finger drags.
    second.press();
    EXPECT_EQ (knob.getPressCount(), 2);
    EXPECT_EQ (knob.getBounds(), knobBounds.expanded (VornSlider::pressGrowth)) << "enlarged once";
    EXPECT_DOUBLE_EQ (level(), 50);

    second.lift();
    EXPECT_TRUE (knob.isPressActive());
    EXPECT_TRUE (knob.isKnobEnlarged()) << "one finger still holds it";

    finger.lift();
    EXPECT_FALSE (knob.isPressActive());
    EXPECT_EQ (knob.getBounds(), knobBounds);
    EXPECT_EQ (parameters.owner.calls, 0);
}

TEST_F (Knob, ChangesArrivingDuringAPressWaitForTheNextMessageAfterIt)
{
    finger.press();
    // A parameter change made during the press leaves the knob at the dragged value, and the knob
    // still shows 50 after the lift.
    setLevel (80);
    EXPECT_DOUBLE_EQ (knob.getValue(), 50) << "the drag owns the value";
    finger.lift();
    EXPECT_DOUBLE_EQ (knob.getValue(), 50);
    // The next change after the press is shown, and parameter-side changes never call the owner.
    setLevel (81);
    EXPECT_DOUBLE_EQ (knob.getValue(), 81);
    EXPECT_EQ (parameters.owner.calls, 0);
}

TEST_F (Knob, DisabledKnobKeepsItsLookAndIgnoresTouches)
{
    // The parameter is disabled, while the component itself stays enabled.
    parameters.level().setEnabled (false);
    deliverChanges();
    EXPECT_TRUE (knob.isEnabled()) << "the look stays";

    // While the parameter is disabled, a press does not grow the knob, and neither drags nor a
    // double-click change the value.
    finger.press();
    EXPECT_EQ (knob.getBounds(), knobBounds);
    finger.dragBy (50, 0);
    finger.lift();
    finger.doubleClick();
    EXPECT_DOUBLE_EQ (level(), 50);
    EXPECT_EQ (parameters.owner.calls, 0);
}

// A knob released after its parameter was disabled during the press used to
// stay enlarged, stop following its parameter and grow again at the next press.
TEST_F (Knob, ReleaseAfterTheParameterWasDisabledEndsThePress)
{
    finger.press();
    finger.dragBy (20, 0);
    // The parameter is disabled in the middle of a drag; the lift must still end both the press
    // and the gesture.
    parameters.level().setEnabled (false);
    deliverChanges();
    finger.lift();
    EXPECT_EQ (knob.getBounds(), knobBounds);
    EXPECT_FALSE (knob.isPressActive());
    EXPECT_FALSE (parameters.level().isGestureActive());

    setLevel (30);
    EXPECT_DOUBLE_EQ (knob.getValue(), 30) << "it follows its parameter again";

    // After it is enabled again, a fresh press must enlarge the knob exactly once.
    parameters.level().setEnabled (true);
    deliverChanges();
    finger.press();
    EXPECT_EQ (knob.getBounds(), knobBounds.expanded (VornSlider::pressGrowth)) << "grows by 50 once";
    finger.lift();
    EXPECT_EQ (knob.getBounds(), knobBounds);
}

TEST_F (Knob, IncrementAndDecrementButtonsWriteEachStep)
{
    knob.setSliderStyle (juce::Slider::IncDecButtons);
    // The knob is made 30 pixels high so that the increment and decrement buttons are laid out;
    // the "+" one is then looked up among its children.
    knob.setBounds (knobBounds.withHeight (30));
    juce::Button* plus = nullptr;
    for (auto* child : knob.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "+")
            plus = button;
    ASSERT_NE (plus, nullptr);

    plus->triggerClick();
    deliverChanges();
    plus->triggerClick();
    deliverChanges();
    // Two clicks from 50 give 52, a step of 1, and each click writes the value once, hence the two
    // owner calls.
    EXPECT_DOUBLE_EQ (level(), 52);
    EXPECT_EQ (parameters.owner.calls, 2);
}

TEST_F (Knob, OverlayShowsTheSectorsOfTheLockedAxis)
{
    // In the enlarged 200 x 200 knob: inside the left and the bottom sectors,
    // between the body and the tick ring of a knob without a colour suffix
    // (a glass sphere of radius 50; ticks from radius 84).
    knob.setName ("levelSlider");
    // Both points are in coordinates of the 200 x 200 snapshot of the enlarged knob.
    const juce::Point<int> left (40, 100), bottom (100, 160);
    auto tint = [] (juce::Colour c)
    {
        // Near-transparent pixels count as no sector; otherwise a pixel is red, green, or unknown.
        if (c.getAlpha() < 64)
            return 'n';
        return c.getRed() > 200 && c.getGreen() < 60 ? 'r' : c.getGreen() > 200 && c.getRed() < 60 ? 'g' : '?';
    };

    struct
    {
        juce::Point<int> move;
        char left, bottom;
    } cases[] = { { { 0, 0 }, 'r', 'r' }, { { 11, 0 }, 'g', 'n' }, { { 0, 11 }, 'n', 'g' } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.move.toString());
        finger.press();
        finger.dragBy (c.move.x, c.move.y);
        auto image = snapshotOf (knob);
        EXPECT_EQ (tint (image.getPixelAt (left.x, left.y)), c.left);
        EXPECT_EQ (tint (image.getPixelAt (bottom.x, bottom.y)), c.bottom);
        finger.lift();
    }

    auto idle = snapshotOf (knob);
    // After the lifts the knob is back to 100 x 100.
    EXPECT_EQ (idle.getWidth(), 100);
}
} // namespace cornavox::test
