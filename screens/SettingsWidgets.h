#pragma once

#include "screens/ScreenWidgets.h"

/** The widgets that the hardware and preferences screens share: untitled
    group boxes with a faint outline, text buttons with the default colours,
    and their two kinds of label. Message thread only. */
namespace SettingsWidgets
{
/** An untitled group box ("new group"), outline 0x66ffffff, text white. */
std::unique_ptr<VornGroupComponent> group();

/** A text button of textLabel, listened to by listener, with its on colour
    when given (the look-and-feel's otherwise), bound to key unless it is empty. */
std::unique_ptr<VornTextButton> button (VornParameterManager& manager, const juce::String& name,
                                        const juce::String& textLabel, const juce::String& key,
                                        std::optional<juce::Colour> on, juce::Button::Listener* listener);

/** A row label: framework font of height 20, font style 0, centred left, its caption. */
inline ScreenWidgets::LabelStyle rowLabel()
{
    return { 0, false, 20.0f, juce::Justification::centredLeft };
}

/** A title: framework font of height, font style 1, centred, its caption. */
inline ScreenWidgets::LabelStyle titleLabel (float height)
{
    return { 1, false, height, juce::Justification::centred };
}
} // namespace SettingsWidgets
