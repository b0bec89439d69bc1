#pragma once

#include "engine/PresetGroup.h"

/** The presets that user presets replace ("UNUSED_FACTORY_PRESET"): factory
    presets put aside by merging or by saving over them, and user duplicates
    that merging put aside. Each is kept with the folder it was replaced in, so
    deleting the user's version brings back the very preset it replaced. Never
    listed, never written to a file.
*/
class ReplacedFactoryStore
{
public:
    /** Merges other into folder (PresetGroup::mergeFrom); what is put aside comes here. */
    void merge (PresetGroup& folder, PresetGroup& other);

    /** Keeps a preset replaced in the folder of that name. */
    void add (const juce::String& folderName, std::unique_ptr<juce::XmlElement> preset);

    /** Takes out what presetName replaced in folderName: a read-only preset
        first, else the first put aside; nullptr when there is none. */
    std::unique_ptr<juce::XmlElement> take (const juce::String& folderName, const juce::String& presetName);

    /** Whether take would give a preset. */
    bool holds (const juce::String& folderName, const juce::String& presetName) const;

    int size() const noexcept { return presets.size(); }
    const juce::XmlElement* getPreset (int index) const noexcept { return presets.getPreset (index); }

private:
    int find (const juce::String& folderName, const juce::String& presetName) const;

    PresetGroup presets { "UNUSED_FACTORY_PRESET", false, 0 };
    juce::StringArray folders; ///< the folder name of each preset, in step
};
