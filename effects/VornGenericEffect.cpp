/*
 * Holds what every effect shares: the manager, the PRESET_MODIFIED flag, rate and block size, and
 * a table of the element's number and list attributes set by describeElement. The XML helpers look
 * attributes up by name in that table, so describeElement must run before any read or check;
 * reading falls back to parameter defaults and writing keeps numbers at 20 significant digits.
 */
#include "effects/VornGenericEffect.h"

#include "base/NumberText.h"
#include "params/AttributeChecks.h"
#include "platform/XmlFiles.h"

#include <charconv>
#include <cstring>

VornGenericEffect::VornGenericEffect (VornParameterManager& engineManager, double initialSampleRate)
    : manager (engineManager)
    , presetModified (engineManager.requireParameter<VornBoolParameter> ("PRESET_MODIFIED"))
    , sampleRate (initialSampleRate)
{
}

void VornGenericEffect::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void VornGenericEffect::setBlockSize (int newBlockSize)
{
    blockSize = newBlockSize;
}

void VornGenericEffect::markPresetModified()
{
    presetModified.setValue (true, false);
}

void VornGenericEffect::describeElement (const char* tag, std::initializer_list<NumberAttribute> numbers,
                                         std::initializer_list<ListAttribute> lists)
{
    elementTag = tag;
    // assign replaces any earlier description.
    numberAttributes.assign (numbers);
    listAttributes.assign (lists);
}

Message VornGenericEffect::refusalOf (const juce::XmlElement& element) const
{
    // Returns an empty message for another effect's element or when every listed attribute passes;
    // otherwise the first failing number, then list, named within the tag.
    if (!isOwnElement (element))
        return {};
    for (auto& number : numberAttributes)
        if (auto reason = AttributeChecks::number (element, number.name, *number.parameter); !reason.isEmpty())
            return AttributeChecks::within (elementTag, reason);
    for (auto& list : listAttributes)
        if (auto reason = AttributeChecks::wholeNumber (element, list.name); !reason.isEmpty())
            return AttributeChecks::within (elementTag, reason);
    return {};
}

const VornGenericEffect::NumberAttribute* VornGenericEffect::findNumber (const char* name) const
{
    for (auto& number : numberAttributes)
        if (std::strcmp (number.name, name) == 0)
            return &number;
    jassertfalse; // every attribute read is listed in describeElement
    return nullptr;
}

double VornGenericEffect::numberOf (const juce::XmlElement& element, const char* name) const
{
    const auto* number = findNumber (name);
    // An unlisted name yields 0 after the assertion.
    if (number == nullptr)
        return 0.0;
    const double fallback = number->parameter->getDefaultValue();
    const double value = XmlFiles::readNumberAttribute (element, name, fallback).value_or (fallback);
    // A missing or unreadable attribute gives the default; single-precision parameters are rounded
    // through float.
    return number->singlePrecision ? (double)NumberText::toFloat (value) : value;
}

void VornGenericEffect::readQuantised (const juce::XmlElement& element, const char* name) const
{
    if (const auto* number = findNumber (name))
        number->parameter->setValueQuantised (numberOf (element, name), true);
}

void VornGenericEffect::readFlag (const juce::XmlElement& element, const char* attribute, VornBoolParameter& parameter,
                                  bool defaultValue)
{
    // A missing attribute gives defaultValue.
    parameter.setValue (element.getBoolAttribute (attribute, defaultValue), true);
}

void VornGenericEffect::readSelection (const juce::XmlElement& element, const char* name, int defaultValue,
                                       bool quiet) const
{
    // An unlisted name selects nothing and only asserts.
    for (auto& list : listAttributes)
        if (std::strcmp (list.name, name) == 0)
        {
            // A number beyond int selects nothing, as any unknown id does.
            list.list->selectId (XmlFiles::readIntAttribute (element, name, defaultValue).value_or (-1), quiet);
            return;
        }
    jassertfalse; // every attribute read is listed in describeElement
}

void VornGenericEffect::writeNumber (juce::XmlElement& element, const char* attribute, double value)
{
    char buffer[64];
    // Twenty significant digits in general format reproduce any double exactly: 0.395 is written
    // as 0.39500000000000001776. The 64-byte buffer holds the longest such text.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 20);
    element.setAttribute (attribute, juce::String (buffer, (size_t)(result.ptr - buffer)));
}

void VornGenericEffect::writeFlag (juce::XmlElement& element, const char* attribute, bool value)
{
    element.setAttribute (attribute, value ? 1 : 0);
}

void VornGenericEffect::setHidden (std::initializer_list<VornParameter*> parameters, bool hidden)
{
    for (auto* parameter : parameters)
        parameter->setHidden (hidden);
}

void VornGenericEffect::fillPresetList (VornStringEnumParameter& list, std::initializer_list<const char*> namedLabels)
{
    // Named items take ids from 1 in the given order; customItem is added last and selected
    // quietly, then the list version is bumped.
    int id = 1;
    for (auto* label : namedLabels)
        list.addItem (id++, label);
    list.addItem (customItem, "_custom");
    list.selectId (customItem, true);
    list.bumpListVersion();
}
