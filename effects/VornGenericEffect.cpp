#include "effects/VornGenericEffect.h"

#include "platform/XmlFiles.h"

#include <charconv>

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

void VornGenericEffect::readQuantised (const juce::XmlElement& element, const char* attribute,
                                       VornDoubleParameter& parameter, double defaultValue, bool singlePrecision)
{
    double value = element.getDoubleAttribute (attribute, defaultValue);
    if (singlePrecision)
        value = (double)(float)value;
    parameter.setValueQuantised (value, true);
}

void VornGenericEffect::readFlag (const juce::XmlElement& element, const char* attribute, VornBoolParameter& parameter,
                                  bool defaultValue)
{
    parameter.setValue (element.getBoolAttribute (attribute, defaultValue), true);
}

void VornGenericEffect::readSelection (const juce::XmlElement& element, const char* attribute,
                                       VornStringEnumParameter& list, int defaultValue, bool quiet)
{
    // A number beyond int selects nothing, as any unknown id does.
    list.selectId (XmlFiles::readIntAttribute (element, attribute, defaultValue).value_or (-1), quiet);
}

void VornGenericEffect::writeNumber (juce::XmlElement& element, const char* attribute, double value)
{
    char buffer[64];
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
    int id = 1;
    for (auto* label : namedLabels)
        list.addItem (id++, label);
    list.addItem (customItem, "_custom");
    list.selectId (customItem, true);
    list.bumpListVersion();
}
