#include "params/VornParameter.h"

VornParameter::VornParameter (const juce::String& k, const juce::String& l, const juce::String& g)
    : key (k)
    , label (l)
    , group (g)
{
}

VornParameter::~VornParameter() = default;

juce::String VornParameter::getLabel() const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return label;
}

void VornParameter::notifyOwner()
{
    if (auto* o = owner.load())
        o->parameterChanged (this);
}

void VornParameter::reportChange (bool quiet)
{
    if (!quiet)
        notifyOwner();
    postChange();
}

void VornParameter::setEnabled (bool shouldBeEnabled)
{
    if (enabled.exchange (shouldBeEnabled) != shouldBeEnabled)
        postChange();
}

void VornParameter::setHidden (bool shouldBeHidden)
{
    if (hidden.exchange (shouldBeHidden) != shouldBeHidden)
        postChange();
}

void VornParameter::setLabel (const juce::String& newLabel)
{
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        label = newLabel;
    }
    postChange();
}

juce::String VornParameter::getValueText() const
{
    return {};
}
float VornParameter::getNormalisedValue() const
{
    return 0.0f;
}
juce::String VornParameter::getTextForNormalisedValue (double) const
{
    return {};
}
void VornParameter::setNormalisedValue (double) { }
void VornParameter::beginGesture()
{
    gesture.store (true);
}
void VornParameter::endGesture()
{
    gesture.store (false);
}
void VornParameter::setFromMidi (int) { }
void VornParameter::changeListenerCallback (juce::ChangeBroadcaster*) { }
