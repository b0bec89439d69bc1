/*
 * Builds preset-list XML in three steps: createList makes the VORN_PRESET_LIST root, addPreset
 * appends a PRESET to it and returns that element, and addVoice appends a VOICE with one NOTE per
 * entry to that preset.
 */
#include "offline/PresetWriter.h"

std::unique_ptr<juce::XmlElement> PresetWriter::createList (const juce::String& listName)
{
    auto list = std::make_unique<juce::XmlElement> ("VORN_PRESET_LIST");
    list->setAttribute ("NAME", listName);
    return list;
}

juce::XmlElement& PresetWriter::addPreset (juce::XmlElement& list, const juce::String& presetName)
{
    // The returned reference belongs to list and lives only as long as list does.
    auto* preset = list.createNewChildElement ("PRESET");
    preset->setAttribute ("VERSION", 3);
    preset->setAttribute ("NAME", presetName);
    return *preset;
}

void PresetWriter::addVoice (juce::XmlElement& preset, bool chanter, int fundamental, const std::vector<Note>& notes)
{
    auto* voice = preset.createNewChildElement ("VOICE");
    // One flag sets both attributes: the chanter is mono, the drones polyphonic.
    voice->setAttribute ("ISCHANTER", chanter ? "1" : "0");
    voice->setAttribute ("MONO", chanter ? "1" : "0");
    voice->setAttribute ("FONDAMENTALE", fundamental);

    for (auto& n : notes)
    {
        auto* note = voice->createNewChildElement ("NOTE");
        note->setAttribute ("NAME", n.sample);
        note->setAttribute ("INSTRUMENT", n.instrument);
        note->setAttribute ("SAMPLE", n.sample);
        note->setAttribute ("PITCH", n.pitch);
        // Every note gets TMPPITCH 1.0 and TRANSPOSITION 0, whatever the Note holds.
        note->setAttribute ("TMPPITCH", 1.0);
        note->setAttribute ("GAIN", n.gain);
        note->setAttribute ("PAN", n.pan);
        note->setAttribute ("TRANSPOSITION", 0);
        note->setAttribute ("ACTIVEATSTART", n.activeAtStart ? "1" : "0");
    }
}
