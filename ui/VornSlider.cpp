/*
 * Runs a touch knob bound to a numerical parameter. Change messages from the parameter come in
 * through changeListenerCallback, which re-reads the range or flags and shows the value with
 * write-back suppressed. User input goes out through valueChanged, the drag handlers and
 * setParameterValue. A press enlarges the knob, starts the hold timer and, in knob style, a
 * gesture; endKnobPress undoes this once, reached either by the timer or by the last release.
 */
#include "ui/VornSlider.h"

#include "params/VornNumericalParameter.h"
#include "ui/TextFit.h"

#include <cmath>

namespace
{
/** Overlay sectors, clockwise from 12 o'clock: left, top, right, bottom. */
constexpr float quarter = 0.7853975f;
// Each pair is a start and end angle, clockwise from 12 o'clock as addCentredArc takes them; each
// sector spans two quarters.
constexpr std::array<std::pair<float, float>, 4> sectorAngles { {
    { -3.0f * quarter, -quarter },
    { -quarter, quarter },
    { quarter, 3.0f * quarter },
    { 3.0f * quarter, 5.0f * quarter },
} };
enum Sector
{
    leftSector = 0,
    topSector,
    rightSector,
    bottomSector
};
// Pixels from the centre to each sector's inner edge, leaving a hole in the middle.
constexpr float innerRadius = 30.0f;
} // namespace

VornSlider::VornSlider (const juce::String& componentName)
    : juce::Slider (componentName)
{
    setSliderStyle (juce::Slider::RotaryHorizontalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
}

VornSlider::~VornSlider()
{
    stopTimer();
}

void VornSlider::setParameter (const juce::String& key, VornParameterManager& manager)
{
    if (key.isEmpty())
        return;

    // Null when the bound parameter is not numerical; readRange then does nothing.
    parameter = dynamic_cast<VornNumericalParameter*> (binding.bind (key, manager));
    readRange();
}

void VornSlider::readRange()
{
    if (parameter == nullptr)
        return;

    // setValue calls valueChanged right away, which would otherwise write the value just read back
    // to the parameter.
    writeBackSuppressed = true;
    setRange (parameter->getDisplayMinimum(), parameter->getDisplayMaximum(), parameter->getDisplayInterval());
    setValue (parameter->getDisplayValue(), juce::sendNotificationAsync);
    rangeVersionSeen = parameter->getRangeVersion();
    binding.followHiddenFlag (*this);
    seenEnabled = parameter->isEnabled();
    writeBackSuppressed = false;
}

void VornSlider::valueChanged()
{
    if (!writeBackSuppressed && parameter != nullptr)
        parameter->setDisplayValue (getValue(), false);
}

void VornSlider::showParameterValue()
{
    setValue (parameter->getDisplayValue(), juce::sendNotificationAsync);
}

void VornSlider::setParameterValue (double v)
{
    if (parameter == nullptr)
        return;
    parameter->setDisplayValue (v, false);
    showParameterValue();
}

void VornSlider::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (!binding.isSource (source) || parameter == nullptr)
        return;

    // At most one of these three updates runs per message, checked in this order.
    if (binding.hiddenFlagChanged())
        binding.followHiddenFlag (*this);
    else if (parameter->getRangeVersion() != rangeVersionSeen)
        readRange();
    else if (parameter->isEnabled() != seenEnabled)
    {
        // The value is shown again and the new flag recorded, since presses, drags and
        // double-clicks are gated by it.
        showParameterValue();
        seenEnabled = parameter->isEnabled();
    }

    // While the user holds the knob, the drag owns the value.
    if (pressActive)
        return;

    writeBackSuppressed = true;
    showParameterValue();
    writeBackSuppressed = false;
}

void VornSlider::mouseDown (const juce::MouseEvent& e)
{
    // Only the first finger counts; the enabled flag gates new presses.
    if (++pressCount > 1 || !seenEnabled)
        return;

    // The increment above runs for every press, disabled or not, so each mouseUp's decrement stays
    // balanced.
    startTimer (holdMilliseconds);
    pressActive = true;
    pressSource = e.source.getIndex();
    axisLock = noAxis;
    toFront (false);

    if (isKnobStyle())
    {
        if (parameter != nullptr)
            parameter->beginGesture();
        // Grows by pressGrowth on each side around the same centre: a 100 by 100 knob at (200,
        // 200) becomes 200 by 200 at (150, 150).
        setBounds (getX() - pressGrowth, getY() - pressGrowth, getWidth() + 2 * pressGrowth,
                   getHeight() + 2 * pressGrowth);
        knobShrunk = false;
        // After setBounds, so the sector paths fit the enlarged size.
        buildQuadrants();
        startValue = getValue();
    }

    juce::Slider::mouseDown (e);
}

void VornSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Drags belong to the press that was taken, from the finger that made it.
    if (!seenEnabled || !pressActive || e.source.getIndex() != pressSource)
        return;

    const auto offset = e.getOffsetFromDragStart();
    // Distance from the press, truncated to whole pixels: an offset of (6, 8) gives 10, which is
    // not beyond the lock.
    const bool beyondLock = static_cast<int> (std::hypot (offset.x, offset.y)) > lockDistance;

    // Moving away from the press is no hold, whatever the style.
    if (beyondLock && isTimerRunning())
        stopTimer();

    // Other styles let the framework slider drag (only while the component is enabled), then copy
    // its value to the parameter.
    if (!isKnobStyle())
    {
        if (isEnabled())
            juce::Slider::mouseDrag (e);
        if (parameter != nullptr)
            parameter->setDisplayValue (getValue(), false);
        return;
    }

    if (axisLock == noAxis && beyondLock)
    {
        // The value is measured from where the lock happened, so the first ten pixels of travel do
        // not make it jump.
        lockPoint = e.getPosition();
        // The larger offset component chooses the axis; a tie goes vertical.
        axisLock = std::abs (offset.x) > std::abs (offset.y) ? horizontalAxis : verticalAxis;
        repaint();
    }

    const double minimum = getMinimum();
    const double maximum = getMaximum();
    const auto fromLock = e.getPosition() - lockPoint;
    double v = getValue();
    // Screen y grows downward, hence the minus below: with range 0..100, fine factor 4 and the
    // finger 60 pixels above the lock point, v = start + (60 / 150) / 4 * 100 = start + 10; 75
    // pixels to the right gives start + 50.
    if (axisLock == horizontalAxis)
        v = startValue + fromLock.x / fullRangePixels * (maximum - minimum);
    else if (axisLock == verticalAxis)
    {
        const double fine
            = parameter != nullptr && parameter->getFineDragFactor() > 0.0 ? parameter->getFineDragFactor() : 1.0;
        v = startValue - (fromLock.y / fullRangePixels) / fine * (maximum - minimum);
    }
    setParameterValue (juce::jlimit (minimum, maximum, v));
}

void VornSlider::mouseUp (const juce::MouseEvent& e)
{
    // Stopped on every release, so a second finger lifting also ends the first finger's hold.
    stopTimer();
    pressCount = juce::jmax (0, pressCount - 1);
    if (pressCount > 0)
        return;

    // A release always ends the press, even when the parameter was disabled
    // meanwhile: the flag only gates what starts a change.
    pressActive = false;
    endKnobPress();
    juce::Slider::mouseUp (e);
}

void VornSlider::endKnobPress()
{
    pressActive = false;
    // Already shrunk, either after the hold timer or in a non-knob style where the press never
    // enlarged it: nothing to undo and no second endGesture.
    if (knobShrunk)
        return;

    stopTimer();
    if (parameter != nullptr)
        parameter->endGesture();
    setBounds (getX() + pressGrowth, getY() + pressGrowth, getWidth() - 2 * pressGrowth, getHeight() - 2 * pressGrowth);
    knobShrunk = true;
}

void VornSlider::timerCallback()
{
    stopTimer();
    // Runs in any style; a range of -10 to 30 gives 10.
    setParameterValue ((getMinimum() + getMaximum()) * 0.5);
    endKnobPress();
}

void VornSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!seenEnabled)
        return;

    stopTimer();
    if (isKnobStyle())
        setParameterValue ((getMinimum() + getMaximum()) * 0.5);
    else if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void VornSlider::buildQuadrants()
{
    // Halves are taken in integers before conversion, so a width of 201 gives a centre of 100.
    const float cx = static_cast<float> (getWidth() / 2);
    const float cy = static_cast<float> (getHeight() / 2);

    for (size_t i = 0; i < quadrants.size(); ++i)
    {
        const auto [first, second] = sectorAngles[i];
        auto& shape = quadrants[i];
        shape.clear();
        shape.addCentredArc (cx, cy, innerRadius, innerRadius, 0.0f, first, second, true);
        // Joins the inner arc's end to the outer ellipse, whose radii equal the centre coordinates
        // so it reaches the component's edges; the outer arc then runs back from second to first.
        shape.lineTo (cx + std::sin (second) * cx, cy - std::cos (second) * cy);
        shape.addCentredArc (cx, cy, cx, cy, 0.0f, second, first, false);
        shape.lineTo (cx + std::sin (first) * innerRadius, cy - std::cos (first) * innerRadius);
        shape.closeSubPath();
    }
}

void VornSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
    if (isKnobStyle() && pressActive && !knobShrunk)
        paintOverlay (g);
}

void VornSlider::paintOverlay (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // Before a lock both axes' sectors show; after it only the locked axis's pair.
    const bool sideways = axisLock == noAxis || axisLock == horizontalAxis;
    const bool upDown = axisLock == noAxis || axisLock == verticalAxis;

    const auto sectorColour
        = axisLock == noAxis ? juce::Colour (255, 0, 0).withAlpha (0.5f) : juce::Colour (0, 255, 0).withAlpha (0.5f);
    const juce::PathStrokeType outline (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    auto drawSector = [&] (int sector)
    {
        g.setColour (sectorColour);
        g.strokePath (quadrants[static_cast<size_t> (sector)], outline);
        g.fillPath (quadrants[static_cast<size_t> (sector)]);
    };
    if (sideways)
    {
        drawSector (rightSector);
        drawSector (leftSector);
    }
    if (upDown)
    {
        drawSector (topSector);
        drawSector (bottomSector);
    }

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 25.0f, juce::Font::bold));
    if (sideways)
    {
        TextFit::draw (g, "-", { 15, h / 2 - 20, 60, 30 }, juce::Justification::centredLeft);
        TextFit::draw (g, "+", { w - 75, h / 2 - 20, 60, 30 }, juce::Justification::centredRight);
    }
    if (upDown)
    {
        TextFit::draw (g, juce::String (juce::CharPointer_UTF8 ("\xc2\xb5+")), { w / 2 - 30, 15, 60, 30 },
                       juce::Justification::centredTop);
        TextFit::draw (g, juce::String (juce::CharPointer_UTF8 ("\xc2\xb5-")), { w / 2 - 30, h - 45, 60, 30 },
                       juce::Justification::centredBottom);
    }

    if (parameter == nullptr)
        return;
    const auto text = parameter->getValueText();
    const juce::Font valueFont (juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::bold);
    // The black backing strip is as wide as the value text, rounded up, and centred at the top.
    const int c = static_cast<int> (std::ceil (valueFont.getStringWidthFloat (text)));
    g.setColour (juce::Colour (0xff000000));
    g.fillRect ((w - c) / 2, 0, c, 20);
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (valueFont);
    TextFit::draw (g, text, { 0, 0, w, 30 }, juce::Justification::centredTop);
}
