#pragma once

#include "screens/ScreenWidgets.h"
#include "ui/FixedBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

class KorvelControl;
class VornParameterManager;
class VornSlider;
class VornSource;
class VornTextButton;

/** The sensor chanter's calibration page: the selected sensor's switch-on and
    switch-off thresholds with its signal drawn as a running graph against
    them, calibration files (".KRP") saved, loaded and uploaded to the device,
    the glissando threshold and rate, and the live sensors on a picture of the
    chanter.

    While calibrating (from a "CALIBRATE" click that switches it on to one
    that switches it off) a 100 ms timer repaints the graph rectangle alone.
    The curves are drawn from copies of the sensor control's histories, which
    the audio thread keeps filling. Message thread only.
*/
class KorvelControlPanel : public juce::Component,
                           public juce::Timer,
                           public juce::Button::Listener,
                           public juce::Slider::Listener
{
public:
    static constexpr int panelWidth = 976, panelHeight = 430;
    /** The graph: values 0 (bottom) to 1024 (top). */
    static constexpr int graphX = 456, graphY = 26, graphWidth = 500, graphHeight = 208;
    static constexpr int timerMilliseconds = 100;

    KorvelControlPanel (VornParameterManager& manager, VornSource& engine);
    ~KorvelControlPanel() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    void buttonClicked (juce::Button* button) override;
    /** Slider moves are the bound parameters' business. */
    void sliderValueChanged (juce::Slider*) override { }
    /** Repaints the graph rectangle alone. */
    void timerCallback() override;

    /** The graph's row of a sensor value: 0 on its bottom edge, 1024 on its top. */
    static int rowOf (int value) noexcept { return static_cast<int> (234.0 - value * 0.203125); }

    static juce::Rectangle<int> graphArea() noexcept { return { graphX, graphY, graphWidth, graphHeight }; }

    /** The children by the names the panel gives them (the first of a shared name). */
    juce::Component* findChild (const juce::String& componentName) const;

private:
    void paintCurve (juce::Graphics& g, const std::vector<int>& values, float step, juce::Colour colour) const;
    juce::File chooseFile (bool save);

    KorvelControl& korvel;
    FixedBackground background;
    ScreenChildren children { *this };

    VornTextButton *calibrateButton = nullptr, *saveButton = nullptr, *loadButton = nullptr, *uploadButton = nullptr,
                   *slowButton = nullptr;
    VornSlider *onThresholdSlider = nullptr, *offThresholdSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvelControlPanel)
};
