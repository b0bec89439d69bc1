#pragma once

#include <juce_core/juce_core.h>

/** The application-wide MIDI settings in the MIDI element of
    "vorn_config.xml": channels, the chanter and keyboard switches, the
    default chanter type, the chanter's reference note, staccato, velocity,
    hold time, the 64 controller and note assignments (MIDI_PARAM children)
    and the program-change list (PC children).

    The MIDI mapper registers these with the configuration file when the
    application-wide MIDI state comes up, so the element is read before any
    engine exists and written with every configuration write.
*/
struct MidiSettings
{
    /** CT: appends the MIDI element to the configuration's root. Parameters
        that do not exist are left out. */
    static void saveSettingsXml (juce::XmlElement& parent);

    /** CT: applies a MIDI element quietly (no owner call). Missing attributes
        take their defaults; values that cannot be read take them too. Older
        files' chanterMidi, channel and controlChannel are understood. */
    static void loadSettingsXml (const juce::XmlElement& element);

    /** CT: registers both with the configuration file (section "MIDI"). */
    static void registerWithConfiguration();
};
