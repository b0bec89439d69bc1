#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** One preset folder: a name, where it came from, and its PRESET elements in
    file order, then in order of addition.

    Preset-list files (".PST") hold a root VORN_PRESET_LIST whose PRESET children
    belong to the folder named by the root's "NAME" (default "USER"), and
    LIST_GROUP children, each a folder of its own ("NAME", default "USER").
    A preset element carries two marks: "FACTORY" = "1" for a preset that came
    from a factory list or replaced one, "READONLY" = "1" for one that cannot be
    deleted and is never written to the user list.

    The folder stores whole elements: what a preset holds besides its name and
    marks belongs to the engine, the voices and the effects.
*/
class PresetGroup
{
public:
    /** A preset list file larger than this is refused (imports and every
        library's lists, the user's own included). Real lists hold kilobytes;
        reading a list takes about five times its size in memory, and on a
        busy machine a second for every 10 MiB or so. */
    static constexpr juce::int64 maximumListBytes = 8 * 1024 * 1024;

    /** The user's own list ("vorn_preset.PST") is refused above this too
        (some 3,700 presets), though always read first within it: a larger
        list held up the first frame, and the quit that takes it down, for
        seconds. */
    static constexpr juce::int64 maximumUserListBytes = maximumListBytes;

    /** The folder of presets that nothing names a folder for: a list's
        without a "NAME", a save's outside any folder. */
    static constexpr const char* defaultFolderName = "USER";

    using List = std::vector<std::unique_ptr<PresetGroup>>;

    /** An empty folder. order: the count of factory lists read when this
        folder's list was parsed (0 for user folders). */
    PresetGroup (const juce::String& name, bool factory, int order);

    const juce::String& getName() const noexcept { return name; }
    bool isFactory() const noexcept { return factory; }
    int getOrder() const noexcept { return order; }
    void setFactory (bool isFactoryFolder, int newOrder) noexcept;

    /** The number of presets. */
    int size() const noexcept { return static_cast<int> (presets.size()); }
    /** The preset at index, or nullptr out of range. */
    juce::XmlElement* getPreset (int index) const noexcept;
    /** The index of the first preset named exactly name, from index from on; -1 when none. */
    int indexOfName (const juce::String& presetName, int from = 0) const;
    /** The index of this very element, or -1. */
    int indexOf (const juce::XmlElement* preset) const noexcept;

    /** Appends a preset; the folder owns it. */
    void addPreset (std::unique_ptr<juce::XmlElement> preset);
    /** Puts a preset in place of the one at index and returns the old one. */
    std::unique_ptr<juce::XmlElement> replacePreset (int index, std::unique_ptr<juce::XmlElement> preset);
    /** Takes the preset at index out of the folder (nullptr out of range). */
    std::unique_ptr<juce::XmlElement> removePreset (int index);

    /** Moves every preset of other to the end of this folder, then removes
        duplicate names (exact, a missing name counting as "DEFAULT"): walking
        from the first preset, a later preset of the same name (the last one)
        goes to store, unless the earlier one is read-only, in which case the
        earlier one goes to store and its position is examined again. So a user
        preset survives a factory preset of the same name, whichever came first.
        Returns the number of presets moved to store. Linear in the presets
        (one pass with a queue per name). */
    int mergeFrom (PresetGroup& other, PresetGroup& store);

    /** Takes every preset out of the folder, in order. */
    std::vector<std::unique_ptr<juce::XmlElement>> takeAll();

    /** The folders of a parsed list, its presets taken out of root (which
        keeps none of its children). The root's PRESET children go to a folder
        made with factory and (when factory) the raised factoryListCount as
        order, appended after the LIST_GROUP folders and only when it holds a
        preset; LIST_GROUP folders are never factory, order 0. Presets of a
        factory list are marked "FACTORY" and "READONLY". Other children are
        skipped. A root without child elements gives no folder. */
    static List parseList (juce::XmlElement& root, bool factory, int& factoryListCount);

    /** The first folder of a preset-list file read as a user list, or nullptr
        when the file is missing, too large, not a document or holds no preset;
        error then says why. */
    static std::unique_ptr<PresetGroup> readFirstGroupFromFile (const juce::File& file, Message& error);

    /** Writes one preset as a preset-list file (root "NAME" = the preset's name)
        through a temporary file. A failure keeps any old file. */
    Status writeList (const juce::File& file, int presetIndex) const;

    //==============================================================================
    /** A preset's name: its "NAME", or "DEFAULT" when it has none. */
    static juce::String nameOf (const juce::XmlElement& preset);
    /** Its "READONLY" and "FACTORY" marks, false when absent. */
    static bool isReadOnly (const juce::XmlElement& preset);
    static bool isFactoryPreset (const juce::XmlElement& preset);

    /** Orders names ignoring case (character by character after conversion to
        upper case, accented letters included, whatever the process locale):
        negative, 0 or positive. */
    static int compareNames (const juce::String& a, const juce::String& b);

private:
    juce::String name;
    bool factory;
    int order;
    std::vector<std::unique_ptr<juce::XmlElement>> presets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetGroup)
};
