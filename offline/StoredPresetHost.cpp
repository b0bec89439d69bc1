/*
 * Serves preset requests without an engine. The preset XML is a copy of the library's current
 * stored preset, or an empty PRESET element when no library is attached or it holds no such
 * preset; either way FACTORY and READONLY are removed and NAME comes from the PRESET_NAME
 * parameter. Loading moves the library's current id and the name parameter, then publishes.
 * Program numbers are only an in-memory map from preset name to number. Until attach is called,
 * createPresetXml gives the bare element and loading does nothing.
 */
#include "offline/StoredPresetHost.h"

#include "engine/PresetLibrary.h"
#include "params/VornParameterManager.h"
#include "params/VornStringParameter.h"

StoredPresetHost::StoredPresetHost (VornParameterManager& parameters)
    : presetName (parameters.requireParameter<VornStringParameter> ("PRESET_NAME"))
{
}

std::unique_ptr<juce::XmlElement> StoredPresetHost::createPresetXml()
{
    auto* stored = library != nullptr ? library->getPreset (library->getCurrentId()) : nullptr;
    auto preset = stored != nullptr ? std::make_unique<juce::XmlElement> (*stored)
                                    : std::make_unique<juce::XmlElement> ("PRESET");
    preset->removeAttribute ("FACTORY");
    preset->removeAttribute ("READONLY");
    preset->setAttribute ("NAME", presetName.getValue());
    return preset;
}

void StoredPresetHost::loadPresetById (int id)
{
    // An unknown id, or no attached library, leaves the current id, the name and the published
    // preset unchanged.
    if (library == nullptr || library->getPreset (id) == nullptr)
        return;
    library->setCurrentId (id);
    // The name parameter is updated before publishing, so it already holds the new preset's name
    // when publishing runs.
    presetName.setValue (library->getPresetName (id), true);
    library->publishCurrentPreset();
}

int StoredPresetHost::getProgramNumberForPreset (const juce::String& name)
{
    auto found = programs.find (name);
    return found != programs.end() ? found->second : -1;
}

void StoredPresetHost::setProgramNumberForPreset (const juce::String& name, int number)
{
    // Every other name holding this number is erased first, so a number maps to at most one name.
    // For example, {"A":3} followed by set("B",3) leaves {"B":3}. operator[] then overwrites any
    // number the name already had.
    for (auto i = programs.begin(); i != programs.end();)
        i = i->second == number ? programs.erase (i) : std::next (i);
    programs[name] = number;
}

void StoredPresetHost::assignProgramToCurrentPreset (int number)
{
    setProgramNumberForPreset (presetName.getValue(), number);
}
