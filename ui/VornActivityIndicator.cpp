/*
 * Paints a lamp whose colour follows a bound double parameter, and repaints when that parameter
 * broadcasts a change.
 */
#include "ui/VornActivityIndicator.h"

#include "params/VornDoubleParameter.h"

VornActivityIndicator::VornActivityIndicator (const juce::String& componentName)
    : juce::Component (componentName)
{
    setInterceptsMouseClicks (false, false);
}

VornActivityIndicator::~VornActivityIndicator() = default;

void VornActivityIndicator::setParameter (const juce::String& key, VornParameterManager& manager)
{
    binding.bind (key, manager);
    repaint();
}

juce::Colour VornActivityIndicator::colourFor (double value) noexcept
{
    // The comparisons are exact: only 0, 1 and 3 have their own colours, and 2, 0.5 or any other
    // value falls through to the last.
    if (value == 0.0)
        return juce::Colour (0xcc000000);
    if (value == 1.0)
        return juce::Colour (0xff90ee90);
    if (value == 3.0)
        return juce::Colour (0xffffff00);
    return juce::Colour (0xffff0000);
}

void VornActivityIndicator::paint (juce::Graphics& g)
{
    auto* level = binding.as<VornDoubleParameter>();
    // An unbound lamp, or one bound to a parameter that is not a double, paints nothing.
    if (level == nullptr)
        return;
    g.setColour (colourFor (level->getValue()));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.4f * static_cast<float> (getWidth()));
}

void VornActivityIndicator::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (binding.isSource (source))
        repaint();
}
