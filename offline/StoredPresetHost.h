#pragma once

#include "engine/PresetHost.h"

#include <map>

class PresetLibrary;
class VornParameterManager;
class VornStringParameter;

/** A preset host for the developer tool, without an engine: the current sound
    is the stored current preset itself (renamed after PRESET_NAME), and program
    numbers live in memory. */
class StoredPresetHost : public PresetHost
{
public:
    explicit StoredPresetHost (VornParameterManager& parameters);

    void attach (PresetLibrary& presetLibrary) { library = &presetLibrary; }

    std::unique_ptr<juce::XmlElement> createPresetXml() override;
    void loadPresetById (int id) override;
    void requestPreset (int id) override { loadPresetById (id); }
    int getProgramNumberForPreset (const juce::String& presetName) override;
    void setProgramNumberForPreset (const juce::String& presetName, int number) override;
    void assignProgramToCurrentPreset (int number) override;
    void saveProgramChanges() override { }

private:
    VornStringParameter& presetName;
    PresetLibrary* library = nullptr;
    std::map<juce::String, int> programs;
};
