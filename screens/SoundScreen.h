#pragma once

#include "screens/ScreenWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the sound screens share: a fixed layout of bound widgets (their
    children, in the order of creation, each with its bounds) over a picture
    composed once from the instrument drawings and painted unscaled.

    The screen listens to its knobs and buttons; knob moves need nothing of
    it, since the knobs write their parameters themselves. Message thread only.
*/
class SoundScreen : public juce::Component, public juce::Button::Listener, public juce::Slider::Listener
{
public:
    ~SoundScreen() override;

    /** Child number (from 1, the order of creation and stacking). */
    juce::Component& getChild (int number) const { return children[number - 1]; }

    /** How often the background picture was composed: once for the screen's life. */
    int getBackgroundCompositions() const noexcept { return backgroundCompositions; }

    void sliderValueChanged (juce::Slider*) override { }
    void resized() override { children.layOut(); }

protected:
    SoundScreen();

    /** Makes the background picture width x height, transparent, and lets draw
        compose it. */
    void composeBackground (int width, int height, const std::function<void (juce::Graphics&)>& draw);

    /** Draws the background picture at (0, 0), unscaled. */
    void paintBackground (juce::Graphics& g) const;

    // Declared before the children, so that they go first.
    juce::Image background;
    ScreenChildren children { *this };

private:
    int backgroundCompositions = 0;

    JUCE_DECLARE_NON_COPYABLE (SoundScreen)
};
