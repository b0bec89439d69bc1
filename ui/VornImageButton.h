#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** An image button, optionally bound by key to a bool parameter: bound, it
    shows the value as its toggle state (the down image while on), follows the
    enabled and hidden flags, and a click inverts the value, calling the
    owner once. Visibility is the remembered request, as for VornTextButton.
    Its images are drawn scaled to the button, proportions kept. */
class VornImageButton : public juce::ImageButton, public juce::ChangeListener
{
public:
    explicit VornImageButton (const juce::String& componentName = {});
    ~VornImageButton() override;

    /** The three images with their opacities and overlay colours; the down
        overlay is brightened by 1.3. Every pixel takes clicks. */
    void setImages (const juce::Image& normalImage, float normalOpacity, juce::Colour normalOverlay,
                    const juce::Image& overImage, float overOpacity, juce::Colour overOverlay,
                    const juce::Image& downImage, float downOpacity, juce::Colour downOverlay);

    /** The binding rule: release, empty key stops, look up, listen, show. */
    void setParameter (const juce::String& key, VornParameterManager& manager);
    VornParameter* getParameter() const noexcept { return binding.get(); }

    /** Records the request; shown only while it is true and the parameter is not hidden. */
    void setVisible (bool shouldBeVisible) override;
    bool isVisibilityRequested() const noexcept { return requestedVisible; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    bool seenEnabled = true;
    bool requestedVisible = true;
    ParameterBinding binding { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornImageButton)
};
