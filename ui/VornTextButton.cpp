/*
 * Gives a text button a translated caption and, when bound, ties its toggle state, enabled state,
 * visibility and caption to a bool parameter. The translation follower and the binding both
 * deliver change messages to changeListenerCallback, which refreshes the button. Presses begin the
 * gesture and clicks invert the value through the binding helpers.
 */
#include "ui/VornTextButton.h"

#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "ui/BoundButtons.h"

VornTextButton::VornTextButton (const juce::String& componentName, const juce::String& label)
    : juce::TextButton (componentName)
    , textLabel (label)
{
    initialise();
}

VornTextButton::~VornTextButton() = default;

void VornTextButton::initialise()
{
    // Released first, so calling initialise again returns a used button to the unbound start
    // state.
    binding.release();
    seenEnabled = true;
    requestedVisible = true;
    translation.follow();
    setButtonText (Translation::translate (textLabel));

    const bool menu = getName().contains ("ButtonMenu");
    // The base setter is named directly because this class's setColour drops every id but
    // buttonOnColourId.
    juce::TextButton::setColour (buttonColourId, juce::Colour (menu ? 0xffb1b6b1 : 0xff2d2d2d));
    juce::TextButton::setColour (textColourOnId, juce::Colour (menu ? 0xff000000 : 0xffcdc8c3));
    juce::TextButton::setColour (textColourOffId, juce::Colour (menu ? 0xff544c42 : 0xffcdc8c3));
}

void VornTextButton::setTextLabel (const juce::String& label)
{
    textLabel = label;
    if (!binding.isBound())
        setButtonText (Translation::translate (textLabel));
}

void VornTextButton::setParameter (const juce::String& key, VornParameterManager& manager)
{
    auto* parameter = binding.bind (key, manager);
    // Null: the text label and enabled state are left as they were.
    if (parameter == nullptr)
        return;

    // From here the caption comes from the parameter, replacing the label given before.
    textLabel = parameter->getLabel();
    seenEnabled = parameter->isEnabled();
    setEnabled (seenEnabled);
    refresh();
    binding.applyRequestedVisibility (*this, requestedVisible);
}

void VornTextButton::setMinimumHorizontalScale (float scale)
{
    minimumHorizontalScale = scale;
    repaint();
}

void VornTextButton::setColour (int colourId, juce::Colour colour)
{
    if (colourId == buttonOnColourId)
        juce::TextButton::setColour (colourId, colour);
}

void VornTextButton::setVisible (bool shouldBeVisible)
{
    requestedVisible = shouldBeVisible;
    binding.applyRequestedVisibility (*this, requestedVisible);
}

void VornTextButton::refresh()
{
    setButtonText (Translation::translate (textLabel));
    BoundButtons::showValue (*this, binding);
}

void VornTextButton::mouseDown (const juce::MouseEvent& e)
{
    BoundButtons::beginGesture (binding);
    juce::TextButton::mouseDown (e);
}

void VornTextButton::mouseUp (const juce::MouseEvent& e)
{
    juce::TextButton::mouseUp (e);
}

void VornTextButton::clicked()
{
    BoundButtons::invert (binding);
}

void VornTextButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A language change only re-translates and skips the parameter steps below, which need a bound
    // parameter.
    if (TranslationFollower::isSource (source))
    {
        refresh();
        return;
    }
    if (!binding.isSource (source))
        return;

    auto* parameter = binding.get();
    if (binding.hiddenFlagChanged())
        binding.applyRequestedVisibility (*this, requestedVisible);
    // Visibility is re-applied only when the hidden flag changed; the enabled flag and caption are
    // read again at every message.
    BoundButtons::followEnabledFlag (*this, *parameter, seenEnabled);
    textLabel = parameter->getLabel();
    refresh();
}
