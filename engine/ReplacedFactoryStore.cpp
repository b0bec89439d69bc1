/*
 * Keeps put-aside presets in a PresetGroup alongside a StringArray of folder names, with index i
 * of both describing the same preset. add appends to both, take removes from both at the index
 * find chose, and merge sends whatever PresetGroup::mergeFrom sets aside through add.
 */
#include "engine/ReplacedFactoryStore.h"

void ReplacedFactoryStore::merge (PresetGroup& folder, PresetGroup& other)
{
    // A temporary group, named after the folder, collects what mergeFrom sets aside.
    PresetGroup putAside (folder.getName(), false, 0);
    folder.mergeFrom (other, putAside);
    for (auto& preset : putAside.takeAll())
        add (folder.getName(), std::move (preset));
}

void ReplacedFactoryStore::add (const juce::String& folderName, std::unique_ptr<juce::XmlElement> preset)
{
    if (preset == nullptr)
        return;
    presets.addPreset (std::move (preset));
    // Both arrays grow together, which keeps their indices aligned.
    folders.add (folderName);
}

std::unique_ptr<juce::XmlElement> ReplacedFactoryStore::take (const juce::String& folderName,
                                                              const juce::String& presetName)
{
    auto index = find (folderName, presetName);
    if (index < 0)
        return nullptr;
    // The entry is removed from both arrays at the same index, so later indices stay paired.
    folders.remove (index);
    return presets.removePreset (index);
}

bool ReplacedFactoryStore::holds (const juce::String& folderName, const juce::String& presetName) const
{
    return find (folderName, presetName) >= 0;
}

int ReplacedFactoryStore::find (const juce::String& folderName, const juce::String& presetName) const
{
    int fallback = -1;
    for (int i = 0; i < presets.size(); ++i)
    {
        auto& preset = *presets.getPreset (i);
        if (folders[i] != folderName || PresetGroup::nameOf (preset) != presetName)
            continue;
        // A read-only match wins at once. Otherwise the earliest matching entry is used.
        if (PresetGroup::isReadOnly (preset))
            return i;
        if (fallback < 0)
            fallback = i;
    }
    return fallback;
}
