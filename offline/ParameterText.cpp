/*
 * Sets a parameter from a command-line text by the parameter's concrete class, which apply finds
 * with dynamic_cast. Each branch parses and range-checks the text before calling a setter, so a
 * refused text returns a failed Result and changes nothing. Any class that no branch handles is
 * refused whole.
 */
#include "offline/ParameterText.h"

#include "offline/OfflineCommand.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornStringParameter.h"
#include "platform/XmlFiles.h"

namespace
{
bool parseInteger (const juce::String& text, int& value)
{
    const auto trimmed = text.trim();
    // The sign is set aside only to check the digits; getIntValue reads the number from the
    // trimmed text.
    const auto digits = trimmed.startsWithChar ('-') || trimmed.startsWithChar ('+') ? trimmed.substring (1) : trimmed;
    // Nine digits at most: every such number fits an int.
    if (digits.isEmpty() || !digits.containsOnly ("0123456789") || digits.length() > 9)
        return false;
    // The text is trimmed first, so " 64 " gives 64.
    value = trimmed.getIntValue();
    return true;
}

bool parseSwitch (const juce::String& text, bool& value)
{
    // Case and surrounding spaces are ignored, so "YES" or " On " counts as on.
    const auto word = text.trim().toLowerCase();
    for (auto* on : { "1", "true", "on", "yes" })
        if (word == on)
            return value = true;
    for (auto* off : { "0", "false", "off", "no" })
        if (word == off)
        {
            value = false;
            return true;
        }
    // Any other word, such as "2", is refused and value is left as it was.
    return false;
}
} // namespace

juce::Result ParameterText::apply (VornParameter& parameter, const juce::String& text)
{
    auto refuse = [&] (const char* expected) {
        return juce::Result::fail (parameter.getKey() + " takes " + expected + ", not \"" + offline::shown (text)
                                   + "\"");
    };

    if (auto* d = dynamic_cast<VornDoubleParameter*> (&parameter))
    {
        double value = 0.0;
        if (!parseNumber (text, value))
            return refuse ("a number");
        d->setValue (value, false);
    }
    else if (auto* b = dynamic_cast<VornBoolParameter*> (&parameter))
    {
        bool value = false;
        if (!parseSwitch (text, value))
            return refuse ("1 or 0");
        b->setValue (value, false);
    }
    else if (auto* n = dynamic_cast<VornNoteParameter*> (&parameter))
    {
        int value = 0;
        // Both bounds are inclusive.
        if (!parseInteger (text, value) || value < VornNoteParameter::lowest || value > VornNoteParameter::highest)
            return refuse ("a note number from -2 to 127");
        n->setValue (value, false);
    }
    else if (auto* s = dynamic_cast<VornStringParameter*> (&parameter))
    {
        // Any text is taken as it stands, untrimmed and unchecked.
        s->setValue (text, false);
    }
    else if (auto* e = dynamic_cast<VornEnumParameter*> (&parameter))
    {
        int id = 0;
        // The text is an item's id, not its position; indexOfId gives a negative result when no
        // item has that id.
        if (!parseInteger (text, id) || e->indexOfId (id) < 0)
            return refuse ("the id of one of its items");
        e->selectId (id, false);
    }
    else
    {
        return juce::Result::fail (parameter.getKey() + " cannot be set from the command line");
    }
    return juce::Result::ok();
}

bool ParameterText::parseNumber (const juce::String& text, double& value)
{
    // Wholly a number: "1-2" or "0.5.5" is none, rather than the 1 or the 0.5 it starts with.
    const auto number = XmlFiles::parseNumber (text);
    // On failure value is left untouched.
    if (!number.has_value())
        return false;
    value = *number;
    return true;
}
