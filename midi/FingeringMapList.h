#pragma once

#include "midi/FingeringMapping.h"
#include "base/Message.h"
#include "platform/PublishedObject.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

class VornBoolParameter;
class VornDoubleParameter;
class VornNoteParameter;
class VornParameter;
class VornParameterManager;
class VornStringEnumParameter;

/** The sensor chanter's fingering map: the entries in list order (sorted by
    note, then absolute pitch, then closed holes), their lines in the list
    parameter SENSOR_MAPPING (item n = entry n-1), the editing of the selected
    entry through SENSOR_NOTE, SENSOR_PITCH, FINGERING_n and SENSOR_IGNORE_n,
    and the map files of the library folder (SENSOR_MAPPING_LIST, ids 2, 3, ...).

    The map is edited on the message thread and read by the audio thread as an
    immutable snapshot, replaced whole after every change, so lookups there
    never wait or allocate. Its owner (KorvelControl) owns the parameters and
    passes their changes on.
*/
class FingeringMapList
{
public:
    /** Asked to sound an edited entry: a note-on for key when withNote, then
        the pitch (offset from the wheel's centre). CT. */
    using PreviewRequest = std::function<void (bool withNote, int key, int pitch)>;

    /** CT: takes the map parameters and lists the map files of libraryFolder. */
    FingeringMapList (VornParameterManager& manager, const juce::File& libraryFolder, PreviewRequest preview);

    /** CT: the parameters whose changes parameterChanged takes. */
    std::vector<VornParameter*> getParameters() const;
    /** CT: applies a user edit of one of getParameters(). */
    void parameterChanged (VornParameter* parameter);

    /** The entry a fingering sounds: its list index (-1 when none matches), note and pitch. */
    struct Match
    {
        int index = -1;
        int note = 0;
        int pitch = 0;
    };

    /** ANY: the list index of the matching entry with the fewest wildcards, or -1. */
    int bestMappingFor (int fingering) const noexcept;
    /** ANY: the best entry for fingering, read from one snapshot of the map. */
    Match bestMatchFor (int fingering) const noexcept;
    /** ANY: the best entries for two fingerings, read from one snapshot of the
        map, so that a map replaced meanwhile is never mixed with the one before. */
    std::pair<Match, Match> bestMatchesFor (int first, int second) const noexcept;
    /** ANY: a copy of entry index without its label; id 0 when there is none. */
    FingeringMapping entryAt (int index) const noexcept;
    /** ANY: selects entry index in SENSOR_MAPPING quietly. */
    void selectEntryQuietly (int index) noexcept;
    /** ANY: shows the selected entry in SENSOR_NOTE, SENSOR_PITCH,
        SENSOR_IGNORE_n and, withFingering, FINGERING_n (all quietly). */
    void applySelectedMapping (bool withFingering) noexcept;

    /** CT: relabels, sorts and refills SENSOR_MAPPING; with keepSelection the
        entry selected before stays selected (quietly). */
    void rebuildMappingList (bool keepSelection);
    /** CT: selects the entry with this id (owner call when the selection
        changes: shown and previewed); unknown ids change nothing. */
    void selectMappingById (int id);
    /** CT: selects again the entry selected before the current one, when
        there was one (id above 0); two calls in a row come back. */
    void selectPreviousMapping();
    /** CT: the entries in list order. */
    const std::vector<FingeringMapping>& getMappings() const noexcept { return mappings; }

    /** CT: a new entry (note 0, pitch 0) for fingering (all holes significant), selected. */
    void addMappingFor (int fingering);
    /** CT: a copy of the selected entry, selected; nothing without a selection. */
    void duplicateMapping();
    /** CT: deletes the selected entry and selects the first. */
    void deleteMapping();

    /** CT */
    const juce::File& getLibraryFolder() const noexcept { return libraryFolder; }
    /** CT: refills SENSOR_MAPPING_LIST with every "*.KRM" file (any case) of
        the library folder and its subfolders (through LibraryScan: regular
        files inside the folder only), keeping the selected name. */
    void listMappingFiles();
    /** CT: replaces the map with the listed file of this name (or the library
        folder's file of that name). A missing, unreadable or outside file
        changes nothing and gives the reason. */
    Status loadMappingFile (const juce::String& name);
    /** CT: writes the map; a new name is listed and selected (and so loaded). */
    Status saveMappingFile (const juce::File& file);
    /** CT: the name of the map file selected in SENSOR_MAPPING_LIST, or empty. */
    juce::String getSelectedFileName() const;
    /** CT: the file the selected item of SENSOR_MAPPING_LIST stands for (it
        may lie in a subfolder), or an empty File when none is selected. */
    juce::File getSelectedFile() const;
    /** CT: selects the listed file of exactly this name quietly and loads it;
        false (nothing changes) when the list holds no such name. */
    bool selectAndLoadFile (const juce::String& name);

    /** CT: sends the device the 256-entry fingering table (computeDeviceTables),
        one system exclusive message per 5 ms (about 1.3 s, blocking); nothing
        without a MIDI output. */
    void sendFingeringTable (int baseKey);

    /** The key and pitch the device table gives each of the 256 fingerings:
        baseKey + the note of the entry that matches best (kept within 0..127
        as the device's 7 bits keep it) and that entry's pitch; key 0 and
        pitch 0 where no entry matches. sendFingeringTable sends these. */
    struct DeviceTables
    {
        std::array<int, 256> keys {}, pitches {};
    };
    /** CT */
    DeviceTables computeDeviceTables (int baseKey) const;

    /** CT: a developer's diagnostic: writes the device tables as C++ array
        text to file, and returns an analysis of the map (fingerings no entry
        matches, entries no fingering reaches) for the standard output. */
    Status exportFingeringTables (const juce::File& file, int baseKey, juce::String& analysis) const;

    /** Pause after each message of the table transfer, in milliseconds. */
    static constexpr int tableMessageMilliseconds = 5;

private:
    using Snapshot = std::vector<FingeringMapping>;

    static Match matchIn (const Snapshot& list, int fingering) noexcept;
    void publishMappings();
    /** loadMappingFile for a choice of the user's or a preset's: a file that
        cannot be loaded is skipped with a warning. */
    void loadChosenMappingFile (const juce::String& name);
    int selectedIndex() const noexcept;
    FingeringMapping* selectedEntry();
    void appendAndSelect (FingeringMapping entry);
    juce::File mappingFileNamed (const juce::String& name) const;

    VornStringEnumParameter &sensorMapping, &mappingList;
    VornNoteParameter &sensorNote, &fondamental;
    VornDoubleParameter& sensorPitch;
    std::array<VornBoolParameter*, 9> fingerings {}, ignores {};
    const juce::File libraryFolder;
    const PreviewRequest preview;

    juce::Array<juce::File> listedFiles; // index = item id - 2
    std::vector<FingeringMapping> mappings;
    PublishedObject<Snapshot> published { std::make_unique<Snapshot>() };
    std::atomic<int> selectedMappingId { -1 }, previousMappingId { -1 };

    JUCE_DECLARE_NON_COPYABLE (FingeringMapList)
};
