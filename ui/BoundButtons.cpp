/*
 * Shared steps of the buttons bound through a ParameterBinding; each does nothing when the binding
 * holds no parameter of the type it needs.
 */
#include "ui/BoundButtons.h"

#include "params/VornBoolParameter.h"

namespace BoundButtons
{
void showValue (juce::Button& button, const ParameterBinding& binding)
{
    if (auto* flag = binding.as<VornBoolParameter>())
        button.setToggleState (flag->getValue(), juce::dontSendNotification);
}

void beginGesture (const ParameterBinding& binding)
{
    if (auto* parameter = binding.get())
        parameter->beginGesture();
}

void invert (const ParameterBinding& binding)
{
    if (auto* flag = binding.as<VornBoolParameter>())
        flag->setValueNotifying (!flag->getValue());
}

void followEnabledFlag (juce::Button& button, const VornParameter& parameter, bool& seenEnabled)
{
    // seenEnabled is the caller's cached flag, so setEnabled runs only on a change; its starting
    // value decides whether the first call touches the button.
    if (parameter.isEnabled() == seenEnabled)
        return;
    seenEnabled = parameter.isEnabled();
    button.setEnabled (seenEnabled);
}
} // namespace BoundButtons
