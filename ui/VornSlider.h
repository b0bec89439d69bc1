#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VornNumericalParameter;

/** The knob: a slider bound by key to a numerical parameter, in the
    parameter's display units.

    In its own style (juce::Slider::RotaryHorizontalDrag, set at construction)
    it is made for touch: a press enlarges it by 50 pixels on every side and
    shows an overlay of four sectors; the first move of more than 10 pixels
    locks the axis: sideways changes the value coarsely (150 pixels for the
    whole range), up and down finely (divided by the parameter's fine-drag
    factor, upward increasing). Holding still for 3 seconds or double-clicking
    sets the middle of the range. Further fingers pressing while one holds
    change nothing; the knob shrinks back when the last one lifts.

    In any other style it is the framework's slider that writes its value to
    the parameter; there too, moving more than 10 pixels from the press
    cancels the 3-second hold.

    Values from the parameter are shown without being written back, except
    while a press is active, when the user's drag owns the value. While the
    parameter is disabled the knob looks the same but ignores new presses,
    drags and double-clicks; a release always ends the press.
*/
class VornSlider : public juce::Slider, public juce::ChangeListener, public juce::Timer
{
public:
    /** Pixels a press enlarges the knob by on every side. */
    static constexpr int pressGrowth = 50;
    /** Distance from the press (in pixels) beyond which the axis locks and the hold ends. */
    static constexpr int lockDistance = 10;
    /** Pixels of sideways travel for the whole range. */
    static constexpr double fullRangePixels = 150.0;
    /** How long a still press lasts before it sets the middle of the range. */
    static constexpr int holdMilliseconds = 3000;

    enum Axis
    {
        noAxis = 0,
        horizontalAxis = 1, ///< coarse
        verticalAxis = 2 ///< fine
    };

    explicit VornSlider (const juce::String& componentName);
    ~VornSlider() override;

    /** Binds the parameter of key in manager (an empty key does nothing); an
        earlier binding is released first. */
    void setParameter (const juce::String& key, VornParameterManager& manager);
    VornNumericalParameter* getParameter() const noexcept { return parameter; }

    /** Reads range, value, range version, hidden and enabled flags without
        writing back; write-back is allowed afterwards. */
    void readRange();

    /** Ends an enlarged press: shrinks the knob back and ends the gesture. */
    void endKnobPress();

    bool isPressActive() const noexcept { return pressActive; }
    bool isKnobEnlarged() const noexcept { return !knobShrunk; }
    int getAxisLock() const noexcept { return axisLock; }
    int getPressCount() const noexcept { return pressCount; }

    void valueChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    /** The hold has lasted: the middle of the range, then the press ends. */
    void timerCallback() override;

private:
    bool isKnobStyle() const noexcept { return getSliderStyle() == juce::Slider::RotaryHorizontalDrag; }
    /** Sets the parameter to v (owner told), then shows its display value. */
    void setParameterValue (double v);
    void showParameterValue();
    void buildQuadrants();
    void paintOverlay (juce::Graphics& g);

    ParameterBinding binding { *this };
    VornNumericalParameter* parameter = nullptr;
    int rangeVersionSeen = 0;
    bool seenEnabled = true;
    bool writeBackSuppressed = true;
    bool pressActive = false;
    bool knobShrunk = true;
    int pressCount = 0;
    int axisLock = noAxis;
    int pressSource = -1;
    juce::Point<int> lockPoint;
    double startValue = 0.0;
    /** Left, top, right and bottom sectors of the overlay. */
    std::array<juce::Path, 4> quadrants;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornSlider)
};
