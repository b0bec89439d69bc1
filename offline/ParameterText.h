#pragma once

#include <juce_core/juce_core.h>

class VornParameter;

/** Sets a parameter from the text of a command-line option, as a user change
    (the owner is called). Values are internal values: a double in its own
    units (VOLUME 0..1, not decibels), a note or controller number, 1/0 (or
    true/false, on/off, yes/no) for a switch, the item id of a list, or the
    text itself. */
struct ParameterText
{
    /** CT: fails, changing nothing, on a value that the parameter cannot take. */
    static juce::Result apply (VornParameter& parameter, const juce::String& text);

    /** A finite number written wholly in decimal (a minus, digits, point,
        exponent; XmlFiles::parseNumber), spaces around it aside; false for
        anything else. */
    static bool parseNumber (const juce::String& text, double& value);
};
