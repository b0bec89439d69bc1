#include "params/AttributeChecks.h"

#include "params/VornDoubleParameter.h"
#include "platform/XmlFiles.h"

#include <charconv>

namespace
{
/** A range's end as the refusal shows it: the shortest form of up to 15 digits. */
juce::String end (double value)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 15);
    return juce::String (text, static_cast<size_t> (result.ptr - text));
}
} // namespace

juce::String AttributeChecks::quoted (const juce::String& text)
{
    return "\"" + text.substring (0, 40) + "\"";
}

juce::String AttributeChecks::first (const juce::XmlElement& element, const char* name,
                                     const std::function<juce::String (const juce::String&)>& check)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i) == name)
            if (auto why = check (element.getAttributeValue (i)); why.isNotEmpty())
                return juce::String (name) + " " + quoted (element.getAttributeValue (i)) + " " + why;
    return {};
}

juce::String AttributeChecks::number (const juce::XmlElement& element, const char* name, double low, double high)
{
    return first (element, name,
                  [&] (const juce::String& text)
                  {
                      const auto value = XmlFiles::parseNumber (text);
                      return value.has_value() && *value >= low && *value <= high
                          ? juce::String()
                          : "is not a number from " + end (low) + " to " + end (high);
                  });
}

juce::String AttributeChecks::number (const juce::XmlElement& element, const char* name,
                                      const VornDoubleParameter& parameter)
{
    return number (element, name, parameter.getMinimum(), parameter.getMaximum());
}

juce::String AttributeChecks::wholeNumber (const juce::XmlElement& element, const char* name, int low, int high)
{
    return first (element, name,
                  [&] (const juce::String& text)
                  {
                      const auto value = XmlFiles::parseInt (text);
                      if (!value.has_value())
                          return juce::String ("is too large a number");
                      if (*value < low || *value > high)
                          return "is not a whole number from " + juce::String (low) + " to " + juce::String (high);
                      return juce::String();
                  });
}

juce::String AttributeChecks::firstOf (std::initializer_list<juce::String> reasons)
{
    for (auto& reason : reasons)
        if (reason.isNotEmpty())
            return reason;
    return {};
}

juce::String AttributeChecks::within (const juce::String& tag, const juce::String& reason)
{
    return reason.isEmpty() ? reason : tag + " " + reason;
}
