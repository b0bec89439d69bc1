#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the text and image buttons do alike with a bound bool parameter. */
namespace BoundButtons
{
/** Toggle state := the bool value, without notification (nothing when unbound). */
void showValue (juce::Button& button, const ParameterBinding& binding);

/** A press on a bound button begins the parameter's gesture. */
void beginGesture (const ParameterBinding& binding);

/** A click on a bound button inverts the value, ending the gesture and
    calling the owner once; the toggle state follows with the change message. */
void invert (const ParameterBinding& binding);

/** When the enabled flag differs from the last seen one: remember it and
    enable or disable the button. */
void followEnabledFlag (juce::Button& button, const VornParameter& parameter, bool& seenEnabled);
} // namespace BoundButtons
