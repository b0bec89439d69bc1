#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>
#include <limits>

class VornDoubleParameter;

/** Checks of the numbers an element read from a file holds, made before
    anything of it is applied: an element holding one that is not wholly a
    number, or lies outside the range of what it sets, is refused whole
    instead of being clamped into the sound.

    Each check gives `NAME "text" why` for the first value of the attribute
    called name that fails (every value is checked when an element repeats an
    attribute), or empty when each passes or there is none.
*/
struct AttributeChecks
{
    /** Text as a refusal quotes it: in double quotes, cut to 40 characters. */
    static juce::String quoted (const juce::String& text);

    /** why = check (text) for each value of the attribute called name. */
    static juce::String first (const juce::XmlElement& element, const char* name,
                               const std::function<juce::String (const juce::String& text)>& check);

    /** Unless each is wholly a finite decimal number from low to high. */
    static juce::String number (const juce::XmlElement& element, const char* name, double low, double high);

    /** The same within the range of the parameter the attribute sets. */
    static juce::String number (const juce::XmlElement& element, const char* name,
                                const VornDoubleParameter& parameter);

    /** Unless each is a whole number from low to high, read as the framework
        reads integers (XmlFiles::parseInt). */
    static juce::String wholeNumber (const juce::XmlElement& element, const char* name,
                                     int low = std::numeric_limits<int>::min(),
                                     int high = std::numeric_limits<int>::max());

    /** The first reason that is not empty, or empty. */
    static juce::String firstOf (std::initializer_list<juce::String> reasons);

    /** reason after the tag of the element holding it ("DELAY TIME ..."), or empty. */
    static juce::String within (const juce::String& tag, const juce::String& reason);
};
