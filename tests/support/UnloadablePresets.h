#pragma once

#include <juce_core/juce_core.h>

namespace cornavox::test
{
/** A preset of the user's that cannot be loaded, and the warning that says why. */
struct UnloadablePreset
{
    const char* name;
    const char* attribute; ///< set on the preset, or (onNote) on its first chanter NOTE
    const char* value;
    bool onNote;
    const char* title; ///< the warning's title
    const char* text; ///< how the warning's text begins, in English
};

/** Refused before anything is applied, refused once the chanter it tunes is
    in (the fundamental out of range), and failed half way (a sample the
    chanter lacks). */
inline constexpr UnloadablePreset unloadablePresets[] = {
    { "Too loud", "GAIN", "-1e30", false, "Preset refused",
      "\"Too loud\": GAIN \"-1e30\" is not a number from 0 to 10" },
    { "Too high", "GLOBALPITCH", "9", false, "Preset refused",
      "\"Too high\": GLOBALPITCH \"9\" tunes the chanter's fundamental (464.211 Hz) outside 1 to 3000 Hz" },
    { "Unplayable", "SAMPLE", "Nowhere", true, "Note or instrument not found", "Instrument:Test Chanter note:Nowhere" },
};

/** Writes the user's preset list into the test library's folder: one folder
    "Mine", listed before the test library's own ("Test Pipes" is then 2001,
    "Archive Pipes" 3001), holding the copy of "Test Pipes" that preset
    describes (1001). False when it cannot. */
inline bool writeUnloadablePreset (const juce::File& library, const UnloadablePreset& preset)
{
    auto testList = juce::parseXML (library.getChildFile ("TestPipes/TestPresets.PST"));
    auto* stored = testList != nullptr ? testList->getChildByName ("PRESET") : nullptr;
    if (stored == nullptr)
        return false;

    auto copy = std::make_unique<juce::XmlElement> (*stored);
    copy->setAttribute ("NAME", preset.name);
    auto* target = copy.get();
    if (preset.onNote)
    {
        auto* chanter = copy->getChildByAttribute ("ISCHANTER", "1");
        target = chanter != nullptr ? chanter->getChildByName ("NOTE") : nullptr;
        if (target == nullptr)
            return false;
    }
    target->setAttribute (preset.attribute, preset.value);

    juce::XmlElement list ("VORN_PRESET_LIST");
    auto* folder = list.createNewChildElement ("LIST_GROUP");
    folder->setAttribute ("NAME", "Mine");
    folder->addChildElement (copy.release());
    return list.writeTo (library.getChildFile ("vorn_preset.PST"));
}

/** Makes every preset of the test library in library refused, each for a
    chanter tuned out of range (GLOBALPITCH "9"): the user's "Too high" in
    "Mine" (1001), "Test Pipes" in "Test" (2001); the archive, whose
    "Archive Pipes" would load, is taken away. False when it cannot. */
inline bool refuseEveryPreset (const juce::File& library)
{
    const auto testPresets = library.getChildFile ("TestPipes/TestPresets.PST");
    auto list = juce::parseXML (testPresets);
    if (list == nullptr || !writeUnloadablePreset (library, unloadablePresets[1]))
        return false;
    int presets = 0;
    for (auto* preset : list->getChildWithTagNameIterator ("PRESET"))
    {
        preset->setAttribute ("GLOBALPITCH", "9");
        ++presets;
    }
    return presets > 0 && list->writeTo (testPresets) && library.getChildFile ("TestArchive.VNL").deleteFile();
}
} // namespace cornavox::test
