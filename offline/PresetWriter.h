#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Writes preset lists for the libraries the developer tool makes: a
    VORN_PRESET_LIST holding presets whose VOICE elements name instruments and
    samples of the same library. */
struct PresetWriter
{
    /** One NOTE of a VOICE. */
    struct Note
    {
        juce::String instrument, sample;
        double pitch = 1.0; ///< the note's natural-scale pitch factor
        double gain = 1.0;
        double pan = 0.0;
        bool activeAtStart = false;
    };

    /** A new preset list whose root presets go to the folder listName. */
    static std::unique_ptr<juce::XmlElement> createList (const juce::String& listName);

    /** Appends a preset (version 3) to list and returns it. */
    static juce::XmlElement& addPreset (juce::XmlElement& list, const juce::String& presetName);

    /** Appends a VOICE: the chanter (mono, fundamental index given) or the drones
        (polyphonic). Each note is named after its sample. */
    static void addVoice (juce::XmlElement& preset, bool chanter, int fundamental, const std::vector<Note>& notes);
};
