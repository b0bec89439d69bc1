/*
 * An image button that can be bound through a ParameterBinding to a parameter. Binding shows the
 * value and enabled flag. A mouse press begins a gesture and the click inverts the value, both
 * through BoundButtons. Each change message from the bound parameter shows the value and enabled
 * flag again and reapplies visibility when the hidden flag moved. Visibility is the last request
 * passed to setVisible, applied by the binding against the hidden flag.
 */
#include "ui/VornImageButton.h"

#include "ui/BoundButtons.h"

#include "params/VornParameter.h"

VornImageButton::VornImageButton (const juce::String& componentName)
    : juce::ImageButton (componentName)
{
}

VornImageButton::~VornImageButton() = default;

void VornImageButton::setImages (const juce::Image& normalImage, float normalOpacity, juce::Colour normalOverlay,
                                 const juce::Image& overImage, float overOpacity, juce::Colour overOverlay,
                                 const juce::Image& downImage, float downOpacity, juce::Colour downOverlay)
{
    // The button keeps its size, the images rescale with it with proportions kept, and the
    // trailing alpha threshold of 0 makes every pixel take clicks.
    juce::ImageButton::setImages (false, true, true, normalImage, normalOpacity, normalOverlay, overImage, overOpacity,
                                  overOverlay, downImage, downOpacity, downOverlay.brighter (1.3f), 0.0f);
}

void VornImageButton::setParameter (const juce::String& key, VornParameterManager& manager)
{
    auto* parameter = binding.bind (key, manager);
    // With no parameter bound, the toggle, enabled and visibility state are left as they were.
    if (parameter == nullptr)
        return;

    BoundButtons::showValue (*this, binding);
    // The flag seen here is later passed to followEnabledFlag with each change message.
    seenEnabled = parameter->isEnabled();
    setEnabled (seenEnabled);
    binding.applyRequestedVisibility (*this, requestedVisible);
}

void VornImageButton::setVisible (bool shouldBeVisible)
{
    requestedVisible = shouldBeVisible;
    binding.applyRequestedVisibility (*this, requestedVisible);
}

void VornImageButton::mouseDown (const juce::MouseEvent& e)
{
    // The gesture is begun before the base class handles the press that can end in clicked().
    BoundButtons::beginGesture (binding);
    juce::ImageButton::mouseDown (e);
}

void VornImageButton::mouseUp (const juce::MouseEvent& e)
{
    juce::ImageButton::mouseUp (e);
}

void VornImageButton::clicked()
{
    BoundButtons::invert (binding);
}

void VornImageButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::ImageButton::paintButton (g, highlighted, down);
}

void VornImageButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (!binding.isSource (source))
        return;

    // Visibility is reapplied only when the hidden flag moved, so a value change alone leaves it
    // untouched.
    if (binding.hiddenFlagChanged())
        binding.applyRequestedVisibility (*this, requestedVisible);
    BoundButtons::showValue (*this, binding);
    BoundButtons::followEnabledFlag (*this, *binding.get(), seenEnabled);
}
