/*
 * A group box whose title is a translation label: construction translates it and starts following
 * Translation, and each change message from Translation translates the stored label again, so the
 * title tracks the current language.
 */
#include "ui/VornGroupComponent.h"

#include "params/Translation.h"

VornGroupComponent::VornGroupComponent (const juce::String& componentName, const juce::String& label)
    : juce::GroupComponent (componentName, {})
    , textLabel (label)
{
    setTextLabelPosition (juce::Justification::left);
    initialise();
}

VornGroupComponent::~VornGroupComponent() = default;

void VornGroupComponent::initialise()
{
    translation.follow();
    setText (Translation::translate (textLabel));
}

void VornGroupComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only Translation's messages retranslate; any other broadcaster is ignored.
    if (TranslationFollower::isSource (source))
        setText (Translation::translate (textLabel));
}
