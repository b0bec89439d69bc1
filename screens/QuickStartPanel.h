#pragma once

#include "screens/FirstRunPage.h"

class VnMainFrame;
class VornParameterManager;
class VornSlider;

/** The first-run page that teaches the touch knob: one live knob on the
    output volume (VOLUME, changed for good) with five short instructions
    around it. Continue hides the page and lets the frame show the what's-new
    page in the current language while it has news.

    1018 x 650 at the frame's (0, 0), beneath the setup pages; the frame shows
    it at start-up while NEED_INIT is true. Message thread only.
*/
class QuickStartPanel final : public FirstRunPage, public juce::Slider::Listener
{
public:
    static constexpr int width = 1018, height = 650;

    QuickStartPanel (VornParameterManager& manager, VnMainFrame& frame);
    ~QuickStartPanel() override;

    VornSlider& getKnob() const noexcept { return *knob; }
    juce::Button& getContinueButton() const noexcept { return *continueButton; }

    void buttonClicked (juce::Button* button) override;
    /** The knob writes its parameter itself. */
    void sliderValueChanged (juce::Slider*) override { }

private:
    VnMainFrame& frame;
    VornSlider* knob = nullptr;
    juce::Button* continueButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickStartPanel)
};
