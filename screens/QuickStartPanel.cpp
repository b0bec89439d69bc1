/*
 * Builds the knob tutorial page once: the title, five instructions, the continue button and a live
 * knob go into FirstRunPage's children in this order, which is also their stacking order. The knob
 * is bound to VOLUME, so turning it writes the parameter while this panel's slider callback stays
 * empty. Only the continue button is handled: it hides the page and asks the frame to show its
 * hint panel.
 */
#include "screens/QuickStartPanel.h"

#include "screens/VnMainFrame.h"
#include "ui/VornLabel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

QuickStartPanel::QuickStartPanel (VornParameterManager& m, VnMainFrame& mainFrame)
    : FirstRunPage (Logo::none, width, height)
    , frame (mainFrame)
{
    using namespace ScreenWidgets;
    // Each instruction is an unbound caption label, 30 pixels high, with the same settings as
    // ScreenWidgets::title (30.0f, justification).
    auto instruction = [&] (const char* textLabel, juce::Justification justification, juce::Rectangle<int> bounds) {
        children.add (label (m, "new VornLabel", textLabel, {}, { 0, false, 30.0f, justification }), bounds);
    };

    children.add (pageTitle (m, "new VornLabel", "_try_our_rotary_knob"), { 32, 32, 1008, 80 });
    instruction ("_knob_down_slow_decrease", juce::Justification::centred, { 344, 414, 376, 32 });
    instruction ("_knob_right_fast_increase", juce::Justification::centredLeft, { 616, 278, 336, 32 });
    instruction ("_knob_center", juce::Justification::centred, { 104, 504, 840, 32 });
    // Raw pointers are kept only for buttonClicked and the getters; the children list owns the
    // widgets.
    continueButton = &children.add (FirstRunPage::continueButton (m, "continueButton"), { 824, 544, 136, 48 });
    knob = &children.add (ScreenWidgets::knob (m, "volumeSlider_B", "VOLUME", juce::Slider::RotaryHorizontalDrag,
                                               juce::Colour (0xff00ffff), this, juce::Colour (0xffffffff)),
                          { 472, 246, 104, 104 });
    instruction ("_knob_up_slow_increase", juce::Justification::centred, { 344, 150, 376, 32 });
    instruction ("_knob_left_fast_decrease", juce::Justification::centredRight, { 80, 278, 336, 32 });
    // Lays the children out now, since all of them were added after the base class was built.
    resized();
}

QuickStartPanel::~QuickStartPanel() = default;

void QuickStartPanel::buttonClicked (juce::Button* button)
{
    // Clicks from any other button are ignored.
    if (button != continueButton)
        return;
    setVisible (false);
    frame.showHintPanel();
}
