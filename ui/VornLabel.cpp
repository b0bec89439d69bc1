/*
 * A label that shows its translated caption or its bound parameter's value, rewriting its text
 * through refresh on every change message from the parameter or Translation. setParameter reads
 * the parameter's caption label and type once, refresh then chooses the text, and initialise
 * returns the label to its unbound state.
 */
#include "ui/VornLabel.h"

#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornParameter.h"
#include "ui/VornLookAndFeel.h"

VornLabel::VornLabel (const juce::String& componentName, const juce::String& textLabel)
    : juce::Label (componentName, {})
    , captionLabel (textLabel)
{
    initialise();
}

VornLabel::~VornLabel() = default;

void VornLabel::initialise()
{
    // Releasing first lets initialise run on a label that was already bound: it comes back unbound
    // with every flag reset.
    binding.release();
    fontStyle = 0;
    showValue = false;
    stringValue = false;
    boolValue = false;
    translation.follow();
    juce::Label::setText (Translation::translate (captionLabel), juce::dontSendNotification);
    if (getName().contains ("Title"))
        setColour (juce::Label::textColourId, juce::Colour (0xff8a817a));
}

void VornLabel::setParameter (const juce::String& key, VornParameterManager& manager)
{
    auto* parameter = binding.bind (key, manager);
    if (parameter == nullptr)
        return;

    // Caption label and type are read only here, so a later change of the parameter's label
    // reaches the text only after a new binding.
    captionLabel = parameter->getLabel();
    stringValue = parameter->getType() == VornParameter::stringType;
    boolValue = parameter->getType() == VornParameter::boolType;
    refresh();
}

void VornLabel::setShowParameterValue (bool shouldShowValue)
{
    if (showValue == shouldShowValue)
        return;
    showValue = shouldShowValue;
    refresh();
}

void VornLabel::setFontStyle (int style)
{
    fontStyle = style;
    const auto current = getFont();
    // Height and style flags carry over; only the typeface changes, falling back to the framework
    // font when the style has no embedded one.
    setFont (VornLookAndFeel::getFont (style, current.getHeight(), current.getStyleFlags()));
    if (style == 3)
        setColour (juce::Label::textColourId, juce::Colour (0xff87d0d0));
}

void VornLabel::setColour (int, juce::Colour colour)
{
    juce::Label::setColour (juce::Label::textColourId, colour);
}

void VornLabel::refresh()
{
    auto* parameter = binding.get();
    // A label that keeps its place is never hidden by the flag; its text is emptied below instead.
    if (parameter != nullptr && !placeKeptWhileHidden)
        binding.followHiddenFlag (*this);

    juce::String text;
    if (parameter != nullptr && placeKeptWhileHidden && parameter->isHidden())
        text = {};
    else if (!showValue || parameter == nullptr)
        text = Translation::translate (captionLabel);
    else if (stringValue)
        text = Translation::translate (parameter->getValueText());
    else if (boolValue)
    {
        auto* flag = dynamic_cast<VornBoolParameter*> (parameter);
        // A false bool shows an empty text; a parameter typed bool that is not a VornBoolParameter
        // also shows nothing.
        text = flag != nullptr && flag->getValue() ? Translation::translate (parameter->getLabel()) : juce::String();
    }
    else
        text = parameter->getValueText();

    // No notification is sent, since the text comes from the parameter or caption rather than from
    // an edit.
    juce::Label::setText (text, juce::dontSendNotification);
}

void VornLabel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}
