#pragma once

#include "screens/ScreenWidgets.h"
#include "ui/FixedBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the sound screens share: a fixed layout of bound widgets (their
    children, in the order of creation, each with its bounds) over a picture
    composed from the instrument drawings once per scale and copied at paint.

    The screen listens to its knobs and buttons; knob moves need nothing of
    it, since the knobs write their parameters themselves. Message thread only.
*/
class SoundScreen : public juce::Component, public juce::Button::Listener, public juce::Slider::Listener
{
public:
    ~SoundScreen() override;

    /** Child number (from 1, the order of creation and stacking). */
    juce::Component& getChild (int number) const { return children[number - 1]; }

    /** How often the background picture was composed: once for the screen's
        life at each scale it is painted at. */
    int getBackgroundCompositions() const noexcept { return background.getCompositions(); }

    void sliderValueChanged (juce::Slider*) override { }
    void resized() override { children.layOut(); }

protected:
    SoundScreen();

    /** The background picture: width x height at (0, 0), transparent, that
        draw composes in design units when it is first painted at a scale. */
    void composeBackground (int width, int height, std::function<void (juce::Graphics&)> draw);

    /** Draws the background picture at (0, 0). */
    void paintBackground (juce::Graphics& g);

    // Declared before the children, so that they go first.
    FixedBackground background;
    ScreenChildren children { *this };

private:
    JUCE_DECLARE_NON_COPYABLE (SoundScreen)
};
