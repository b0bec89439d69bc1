#pragma once

#include "engine/PresetGroup.h"
#include "engine/PresetHost.h"
#include "engine/ReplacedFactoryStore.h"
#include "params/VornParameterOwner.h"
#include "platform/UnreadableFileKeeper.h"

#include <unordered_map>

class LibraryCollection;
class VornBoolParameter;
class VornParameterManager;
class VornStringEnumParameter;
class VornStringParameter;

/** The engine's preset folders and the commands on them.

    Every library's preset lists are read at start-up and merged into folders
    by name (a user preset beats a factory preset of the same name; the factory
    one waits in the replaced-factory store). Changes are written to the user
    list "vorn_preset.PST" in the library folder, which holds every preset that
    is not read-only, and are published through the four preset list
    parameters. A preset is named by its id: (folder index + 1) x 1000 + preset
    index + 1; (folder index + 1) x 1000 names the folder itself. A folder holds
    at most 999 listed presets.

    The engine owns one library, builds it after its parameter manager, and
    calls loadPresetLists, then rebuildPresetParameters, once at start-up.
    Whatever needs the engine goes through PresetHost. The library takes over
    PRESET_LIST, PRESET_LIST_PLUG, PRESET_FOLDER_CHOOSER_LIST and
    PRESET_CHOOSER_LIST as their owner.

    Everything here runs on the message thread (CT).
*/
class PresetLibrary : public VornParameterOwner
{
public:
    /** The most presets a folder lists; ids would collide beyond. */
    static constexpr int maxPresetsPerFolder = 999;

    /** CT: takes the preset parameters of parameters; the user list goes to
        libraryFolder/"vorn_preset.PST". No preset is current until the
        engine's load makes one so. */
    PresetLibrary (PresetHost& host, VornParameterManager& parameters, const juce::File& libraryFolder);
    ~PresetLibrary() override;

    //==============================================================================
    /** What all preset lists read at start-up may hold together, in bytes
        (thousands of times a real library's lists), so that no library can
        stall the start or swamp the memory. */
    static constexpr juce::int64 maximumTotalListBytes = 16 * 1024 * 1024;

    /** How loadPresetLists reports the lists it cannot read: with the
        warnings a window shows, or (a listing that names them itself) only
        in getLoadProblems. */
    enum class ListWarnings
    {
        shown,
        keptOnly
    };

    /** CT: reads every preset list of every library, in collection order (an
        archive's lists as factory lists, a folder's as user lists), merges the
        folders by name and sorts them. An unreadable user list is reported, and
        its file is copied aside before the first save replaces it; the other
        lists that cannot be read (cut short, damaged) are named in one warning.

        Sizes are judged before any list is read: the user's own list is always
        read (up to PresetGroup::maximumUserListBytes; a larger one is refused
        unread and takes nothing of what the others may hold); the others,
        smallest first, while each holds at most PresetGroup::maximumListBytes
        and all lists read stay within maximumTotalListBytes together. The
        lists left out are never read, and one warning names them all (with
        keptOnly, none of these warnings is shown). */
    void loadPresetLists (const LibraryCollection& libraries, ListWarnings warnings = ListWarnings::shown);

    /** CT: what loadPresetLists could not read, one line each (lists that are
        missing, too large, left out or not documents). */
    const std::vector<Message>& getLoadProblems() const noexcept { return loadProblems; }

    /** CT: writes the user list; on failure the old file stays and a warning is
        shown. Nothing is written where LibraryLock::mayWrite says no. */
    Status savePresetLists();

    /** CT: from now on every command that would change the user list (save,
        save as, delete, a program-change list's import) is refused before
        anything changes, with a warning that names what was not done followed
        by reason. A window whose library another Cornavox holds saves nothing
        into it. */
    void refuseChanges (const Message& reason);

    /** CT: user folders first, by name ignoring case; then factory folders by the
        order their lists were read. */
    void sortPresetGroups();

    /** CT: refills the four list parameters (user folders by name, then factory
        folders by name, each folder's presets by name) and selects the current
        preset quietly. */
    void rebuildPresetParameters();

    //==============================================================================
    /** CT: the id of the first preset (folder order, then preset order) named
        exactly name, or -1. */
    int findPresetId (const juce::String& presetName) const;

    /** CT: the stored preset of an id, or nullptr when there is none. */
    const juce::XmlElement* getPreset (int id) const;

    /** CT: a preset's name ("DEFAULT" when it has none); empty for an unknown id. */
    juce::String getPresetName (int id) const;
    /** CT: the name of folder id / 1000 - 1; empty for an unknown folder. */
    juce::String getPresetFolderName (int id) const;
    /** CT: the presets a folder lists (at most maxPresetsPerFolder); 0 for an unknown folder. */
    int getPresetCount (int folderIndex) const;
    /** CT: a preset's "READONLY" and "FACTORY" marks; false for an unknown id. */
    bool isPresetReadOnly (int id) const;
    bool isFactoryPreset (int id) const;

    /** CT: the folders in folder-index order, for the preset dialogs. */
    int getNumFolders() const noexcept { return static_cast<int> (folders.size()); }
    const PresetGroup* getFolder (int folderIndex) const;
    /** CT: the replaced-factory store (never listed, never written). */
    const ReplacedFactoryStore& getStore() const noexcept { return store; }

    //==============================================================================
    /** CT: the current position: folder and preset index from 0, and its id;
        -1, -1 and 0 while no preset is current. */
    int getCurrentFolderIndex() const noexcept { return currentFolder; }
    int getCurrentPresetIndex() const noexcept { return currentPreset; }
    int getCurrentId() const noexcept { return idOf (currentFolder, currentPreset); }

    /** CT: makes id the current position (the engine's preset load); the id
        need not name an existing preset (0: none is current). */
    void setCurrentId (int id) noexcept;

    /** CT: whether the current position names a stored preset. None does
        while no preset of the library has loaded (each one tried was
        refused): the sound then is no preset's, and nothing is saved or
        deleted as if it were. */
    bool hasCurrentPreset() const { return getPreset (getCurrentId()) != nullptr; }

    /** CT: publishes the current preset: PRESET_FOLDER, PRESET_FACTORY and
        PRESET_USER with owner call, its id selected in PRESET_LIST and
        PRESET_CHOOSER_LIST, and PRESET_NAME hidden while no preset is current
        (its value is then the engine's name before any preset, which names
        none). The engine calls it at the end of a preset load. */
    void publishCurrentPreset();

    /** CT: asks the engine to load the current preset again (dropping unsaved
        changes); nothing while no preset is current. */
    void reloadCurrentPreset();

    /** CT: whether the current sound may be stored as a preset: not while no
        preset is current, which one warning ("Preset not saved") then says. */
    bool maySaveCurrentSound() const;

    //==============================================================================
    /** CT: deletes the current preset after an OK/cancel question (read-only
        presets are refused, and a warning says that none is current when
        none is). A user version of a factory preset gives way to the
        factory preset it replaced. With reload, the restored factory preset or
        else the first listed preset is loaded. */
    void deletePreset (bool reload);

    /** CT: request the previous or next preset of PRESET_LIST, wrapping around
        and stepping over folder headers. */
    void selectPreviousPreset();
    void selectNextPreset();

    /** CT: stores the current state under PRESET_NAME in the current folder,
        without a question. False when refused (maySaveCurrentSound). */
    bool saveCurrentPreset();

    /** CT: stores the current state (or, with fromImport, the kept import
        element) under name in the folder of folderIndex, or in a new folder
        named folderName when folderIndex is -1. With rename, the current preset
        is deleted and its program number passes to the new name. The current
        state is refused while no preset is current (maySaveCurrentSound); an
        import is not. Every question
        is asked before anything changes; false when refused or cancelled
        (nothing changed). True once the preset is stored, even when writing the
        user list then fails (that is reported). */
    bool savePresetAs (const juce::String& name, int folderIndex, const juce::String& folderName, bool rename,
                       bool confirmed, bool fromImport);

    /** CT: writes the current preset as stored (not the unsaved state) as a
        one-preset list file. A failure keeps any old file and is reported. */
    Status exportCurrentPreset (const juce::File& file);

    /** CT: reads a one-preset list file and keeps its preset for savePresetAs.
        The id of an existing preset of the same name, -1 when there is none, or
        -2 when the file holds no single preset: the kept element stays then,
        and a warning says why (the file unreadable, no preset, or several). */
    int readPresetForImport (const juce::File& file);

    /** CT: the kept import element's name, empty when none is kept. */
    juce::String getImportedPresetName() const;

    /** CT: refills PRESET_CHOOSER_LIST with every preset of PRESET_LIST, or only
        those of the folder selected in PRESET_FOLDER_CHOOSER_LIST. */
    void fillPresetChooser (bool folderOnly);

    /** CT: writes every listed preset once, folder by folder in folder order and
        by name ignoring case within a folder, with its program number. A
        failure keeps any old file and is reported. */
    Status exportProgramChangeList (const juce::File& file);

    /** CT: gives the presets named in the file their program numbers, then
        writes the configuration. An unreadable file assigns nothing and is
        reported. */
    Status importProgramChangeList (const juce::File& file);

    /** The id of a folder and preset index. */
    static int idOf (int folderIndex, int presetIndex) noexcept { return (folderIndex + 1) * 1000 + presetIndex + 1; }

    /** A picture name reduced to its bare file name: presets name pictures inside the library only. */
    static juce::String bareImageName (const juce::String& image);

    /** The owner call of PRESET_FOLDER_CHOOSER_LIST: fillPresetChooser (true). */
    void parameterChanged (VornParameter* parameter) override;

private:
    struct Position
    {
        int folder = -1, preset = -1;
    };

    Position positionOf (int id) const;
    PresetGroup* folderAt (int folderIndex) const;
    int folderIndexOf (const PresetGroup* folder) const;
    using FoldersByName = std::unordered_map<juce::String, PresetGroup*>;
    void appendOrMerge (std::unique_ptr<PresetGroup> folder, FoldersByName& byName);

    /** Takes the current preset out of its folder (a factory preset it replaced
        comes back in its place). True when it was restored in place. */
    bool removeCurrentPreset();
    /** Whether removeCurrentPreset would shorten the current folder. */
    bool removalShortensFolder() const;

    void stepPreset (int direction);
    /** Whether changes are refused; if so, shows the refusal titled title. */
    bool refuses (const Message& title) const;
    void warn (const juce::String& titleLabel, const juce::String& textLabel) const;
    void reportFailure (const Status& result) const;

    PresetHost& host;
    const juce::File userListFile;
    PresetGroup::List folders;
    ReplacedFactoryStore store;
    int currentFolder = -1, currentPreset = -1;
    int factoryListCount = 0;
    std::unique_ptr<juce::XmlElement> importedPreset;
    UnreadableFileKeeper unreadableUserList;
    std::vector<Message> loadProblems;
    Message refusal;

    VornStringEnumParameter &presetList, &presetListPlug, &folderChooserList, &presetChooserList;
    VornStringParameter &presetName, &presetFolder;
    VornBoolParameter &presetFactory, &presetUser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibrary)
};
