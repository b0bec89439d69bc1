#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** What the preset library needs of the engine that owns it: the current sound
    as a preset, loading a stored preset, the pending preset request, and the
    program-change list that the MIDI mapper keeps. The engine (VornSource)
    implements it; every call comes from a preset command on the message thread.
*/
class PresetHost
{
public:
    virtual ~PresetHost() = default;

    /** CT: a new PRESET element of the current state, named after PRESET_NAME. */
    virtual std::unique_ptr<juce::XmlElement> createPresetXml() = 0;

    /** CT: loads the stored preset of this id at once: makes it the library's
        current preset (PresetLibrary::setCurrentId), applies it, and publishes it
        (PresetLibrary::publishCurrentPreset). Given only ids of existing presets. */
    virtual void loadPresetById (int id) = 0;

    /** CT: asks for the preset of this id to be loaded later (the engine's
        pending preset id, which its timer loads). */
    virtual void requestPreset (int id) = 0;

    /** CT: the program number (1..128) given to the preset of this name, or -1. */
    virtual int getProgramNumberForPreset (const juce::String& presetName) = 0;

    /** CT: gives the preset of this name the program number, taking it from any
        other preset, and replacing the name's earlier number. */
    virtual void setProgramNumberForPreset (const juce::String& presetName, int number) = 0;

    /** CT: gives the preset named by PRESET_NAME the program number (and shows it
        in PRESET_PC_VALUE). */
    virtual void assignProgramToCurrentPreset (int number) = 0;

    /** CT: writes the configuration file that holds the program-change list. */
    virtual void saveProgramChanges() = 0;
};
