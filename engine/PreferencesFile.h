#pragma once

#include "platform/Alerts.h"
#include "platform/UnreadableFileKeeper.h"

#include <juce_core/juce_core.h>

#include <memory>

class VornSource;

/** The engine's preferences: the settings that survive a restart but belong to
    no preset, kept in <library>/local/vorn_prefs.xml.

    The root VORN_CONFIG holds, in this order, the attributes LastPresetName,
    Volume, OverrideA3, La440, Tempered, A3, recordAutoOnOff, recordLastFile,
    presetLastImportExport, midiLastImportExport and background; then the
    children DEVICESETUP (kept as read, for the audio device manager),
    MUSICREADER (the tune player's) and METRONOME (the metronome's). Also read:
    hint_number, and LastPreset (the last preset's id, when LastPresetName is
    empty). On a first start, without the file, the attributes are taken from
    <library>/vorn_config.xml.

    presetLastImportExport and midiLastImportExport hold the file last chosen
    in the presets' and the program-change list's choosers, or nothing: a
    start never fills them in, and a folder read there (which no chooser
    keeps) is read as nothing.

    LastPresetName is the preset the user left: a start that cannot find or
    load it (its list unreadable, the preset refused) plays another (the
    first of the library that loads) but keeps writing that name back, until
    a preset is put in force by a load (chosen by the user, a program change,
    a step, a save). While no preset of the library loads, the name the file
    held is written back as it was (none when it held none).

    Reading never fails: missing values keep what is in force, values that are
    not numbers (or flags) are ignored, and an unreadable file applies nothing;
    it is reported, and copied aside as vorn_prefs.unreadable.xml before it is
    first replaced. Writing goes through a temporary file, so a crash mid-save
    leaves the old file or the new one.
*/
class PreferencesFile
{
public:
    /** CT: the engine (which must outlive it) provides the parameters and parts it reads and writes. */
    explicit PreferencesFile (VornSource& engine);
    ~PreferencesFile();

    /** ANY: <library>/local/vorn_prefs.xml, and <library>/vorn_config.xml read in its absence. */
    juce::File getFile() const;
    juce::File getFallbackFile() const;

    /** CT: reads the file (the fallback's attributes when it does not exist) and
        applies it with loadPreferences; the result is loadPreferences'. */
    bool read();

    /** CT: applies a preferences element: the tune player's and metronome's
        children, the kept device setup, the attributes, then puts the start
        preset in force (VornSource::loadStartPreset): the last preset, or
        the current one when the element names none that exists (as without
        an element). False for no element or no last preset found.
        withChildren false takes the attributes only. */
    bool loadPreferences (const juce::XmlElement* preferences, bool withChildren = true);

    /** CT: a preset was put in force by a load: from now on LastPresetName is
        PRESET_NAME (the preset loadPreferences could not put in force is
        forgotten). */
    void presetApplied() { keptPresetName.clear(); }

    /** CT: a new VORN_CONFIG element of the preferences in force. */
    std::unique_ptr<juce::XmlElement> createPreferencesXml() const;

    /** CT: rewrites the file (an empty folder in its place is removed first).
        A failure keeps the old file and is returned; it is shown once, until a
        write succeeds again. Nothing while read-only, or where
        LibraryLock::mayWrite says no. */
    Status write();

    /** CT: the kept DEVICESETUP element (nullptr when none), written back with every save. */
    const juce::XmlElement* getDeviceSetup() const noexcept { return deviceSetup.get(); }

    /** CT: replaces the kept DEVICESETUP element (a copy is kept; nullptr removes it). */
    void setDeviceSetup (const juce::XmlElement* element);

    /** CT: with readOnly, write does nothing (tools that must not change the user's preferences). */
    void setReadOnly (bool readOnly) noexcept { writingDisabled = readOnly; }
    bool isReadOnly() const noexcept { return writingDisabled; }

    /** CT: why the last read or write failed; no message when it succeeded. */
    const Message& getLastError() const noexcept { return lastError; }

private:
    void applyAttributes (const juce::XmlElement& preferences);
    void applyTuning (const juce::XmlElement& preferences);
    bool loadLastPreset (const juce::XmlElement& preferences);

    VornSource& engine;
    std::unique_ptr<juce::XmlElement> deviceSetup;
    UnreadableFileKeeper unreadable { "vorn_prefs.unreadable.xml" };
    Message lastError;
    juce::String keptPresetName; ///< the last preset named by the preferences while not in force
    Alerts::RepeatedFailure writeFailure;
    bool writingDisabled = false;
};
