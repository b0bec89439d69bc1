/*
 * Builds refusal messages for the numeric attributes of an XML element. first visits every
 * attribute with a matching name and returns the first non-empty message its check gives; an empty
 * Message means every value passed. number and wholeNumber supply inclusive range checks on top of
 * first. firstOf picks the first failure among several checks, and within prefixes a failure with
 * the element's tag.
 */
#include "params/AttributeChecks.h"

#include "params/VornDoubleParameter.h"
#include "platform/XmlFiles.h"

#include "OwnMessageBuilders.h"

namespace
{
/** A range's end as the refusal shows it, as a file would write it: the
    shortest form of up to 15 digits. */
Message::Decimal end (double value)
{
    // The bounds are shown in the shortest decimal form of at most 15 significant digits, as the
    // file would hold them.
    return Message::Decimal::shortest (value, 15);
}
} // namespace

juce::String AttributeChecks::quoted (const juce::String& text)
{
    // The cut counts juce::String characters: a 50-character value is quoted as its first 40, and
    // shorter text is returned whole.
    return text.substring (0, 40);
}

Message AttributeChecks::first (const juce::XmlElement& element, const char* name,
                                const std::function<Message (const juce::String&, const juce::String&)>& check)
{
    // Names are compared exactly, letter case included. Every attribute is visited, so each copy
    // of a repeated attribute is checked in order, and the first failing copy ends the loop.
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i) == name)
            if (auto why = check (name, element.getAttributeValue (i)); !why.isEmpty())
                return why;
    return {};
}

Message AttributeChecks::number (const juce::XmlElement& element, const char* name, double low, double high)
{
    return first (element, name,
                  [&] (const juce::String& attribute, const juce::String& text)
                  {
                      const auto value = XmlFiles::parseNumber (text);
                      // Both bounds are inclusive: with low 0 and high 1, "1" passes and "1.5" is
                      // refused. Text that parseNumber gives no value for is refused with the same
                      // range message.
                      return value.has_value() && *value >= low && *value <= high
                          ? Message()
                          : Messages::attributeNotNumberRange (attribute, quoted (text), end (low), end (high));
                  });
}

Message AttributeChecks::number (const juce::XmlElement& element, const char* name,
                                 const VornDoubleParameter& parameter)
{
    return number (element, name, parameter.getMinimum(), parameter.getMaximum());
}

Message AttributeChecks::wholeNumber (const juce::XmlElement& element, const char* name, int low, int high)
{
    return first (element, name,
                  [&] (const juce::String& attribute, const juce::String& text)
                  {
                      const auto value = XmlFiles::parseInt (text);
                      // Any text that parseInt gives no value for is reported with the too-large
                      // message, whatever made it unreadable.
                      if (!value.has_value())
                          return Messages::attributeTooLarge (attribute, quoted (text));
                      // The range is inclusive. With the default limits of the whole int range,
                      // only unreadable text can be refused.
                      if (*value < low || *value > high)
                          return Messages::attributeNotWholeNumberRange (attribute, quoted (text), low, high);
                      return Message();
                  });
}

Message AttributeChecks::firstOf (std::initializer_list<Message> reasons)
{
    // The order of the list decides which reason wins. Every argument has already been evaluated
    // by the time this runs, so every check in the list has been made.
    for (auto& reason : reasons)
        if (!reason.isEmpty())
            return reason;
    return {};
}

Message AttributeChecks::within (const juce::String& tag, const Message& reason)
{
    // An empty reason stays empty, so a passing check still passes after being wrapped.
    return reason.isEmpty() ? reason : Messages::elementReason (tag, reason);
}
