/*
 * Builds the two widgets that the settings screens share: a group box with fixed outline and text
 * colours, and a text button whose caption, optional on colour, listener and optional parameter
 * binding all come from the caller.
 */
#include "screens/SettingsWidgets.h"

#include "ui/VornGroupComponent.h"
#include "ui/VornTextButton.h"

namespace SettingsWidgets
{
std::unique_ptr<VornGroupComponent> group()
{
    auto result = std::make_unique<VornGroupComponent> ("new group", juce::String());
    result->setColour (juce::GroupComponent::outlineColourId, juce::Colour (0x66ffffff));
    result->setColour (juce::GroupComponent::textColourId, juce::Colour (0xffffffff));
    return result;
}

std::unique_ptr<VornTextButton> button (VornParameterManager& manager, const juce::String& name,
                                        const juce::String& textLabel, const juce::String& key,
                                        std::optional<juce::Colour> on, juce::Button::Listener* listener)
{
    auto result = std::make_unique<VornTextButton> (name, juce::String());
    result->setTextLabel (textLabel);
    // Without a colour, the button keeps the buttonOnColourId that its look-and-feel supplies.
    if (on.has_value())
        result->setColour (juce::TextButton::buttonOnColourId, *on);
    result->addListener (listener);
    // An empty key leaves the button unbound, so it acts only through its listener.
    if (key.isNotEmpty())
        result->setParameter (key, manager);
    return result;
}
} // namespace SettingsWidgets
