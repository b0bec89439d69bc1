#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>
#include <limits>

class VornDoubleParameter;

/** Checks of the numbers an element read from a file holds, made before
    anything of it is applied: an element holding one that is not wholly a
    number, or lies outside the range of what it sets, is refused whole
    instead of being clamped into the sound.

    Each check gives a message naming the attribute and quoting its value
    (`NAME "text" why`) for the first value of the attribute called name
    that fails (every value is checked when an element repeats an
    attribute), or no message when each passes or there is none.
*/
struct AttributeChecks
{
    /** Text as a refusal quotes it: cut to 40 characters. */
    static juce::String quoted (const juce::String& text);

    /** check (name, the value cut as quoted) for each value of the attribute called name. */
    static Message first (const juce::XmlElement& element, const char* name,
                          const std::function<Message (const juce::String& name, const juce::String& text)>& check);

    /** Unless each is wholly a finite decimal number from low to high. */
    static Message number (const juce::XmlElement& element, const char* name, double low, double high);

    /** The same within the range of the parameter the attribute sets. */
    static Message number (const juce::XmlElement& element, const char* name, const VornDoubleParameter& parameter);

    /** Unless each is a whole number from low to high, read as the framework
        reads integers (XmlFiles::parseInt). */
    static Message wholeNumber (const juce::XmlElement& element, const char* name,
                                int low = std::numeric_limits<int>::min(), int high = std::numeric_limits<int>::max());

    /** The first reason that is a message, or no message. */
    static Message firstOf (std::initializer_list<Message> reasons);

    /** reason after the tag of the element holding it ("DELAY TIME ..."), or no message. */
    static Message within (const juce::String& tag, const Message& reason);
};
