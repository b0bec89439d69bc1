/*
 * Holds one folder's preset elements as owned pointers, with index-based access, name lookup,
 * replacement and removal; an index out of range gives nullptr or -1 and changes nothing.
 * parseList builds folders by moving children out of a parsed root, so each element ends up owned
 * by one folder. mergeFrom joins another folder into this one and moves presets of a repeated name
 * into a store folder. writeList writes one preset back out as a list, and the static helpers read
 * a preset's name and marks and compare names.
 */
#include "engine/PresetGroup.h"

#include "OwnMessageBuilders.h"

#include "platform/SafeFileWriter.h"
#include "platform/XmlFiles.h"

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <wctype.h>

namespace
{
const char* const presetTag = "PRESET";
const char* const listGroupTag = "LIST_GROUP";

/** Upper case by Unicode rules: the "C" locale a process starts in maps ASCII
    only, which would sort "é" and "É" apart. */
juce::juce_wchar toUpper (juce::juce_wchar c)
{
    if (c < 0x80)
        return juce::CharacterFunctions::toUpperCase (c);

    static const locale_t unicode = newlocale (LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t> (nullptr));
    // Where the system lacks that locale, newlocale gives null and JUCE's own conversion is used
    // instead.
    if (unicode == static_cast<locale_t> (nullptr))
        return juce::CharacterFunctions::toUpperCase (c);
    return static_cast<juce::juce_wchar> (towupper_l (static_cast<wint_t> (c), unicode));
}
} // namespace

PresetGroup::PresetGroup (const juce::String& folderName, bool isFactoryFolder, int folderOrder)
    : name (folderName)
    , factory (isFactoryFolder)
    , order (folderOrder)
{
}

void PresetGroup::setFactory (bool isFactoryFolder, int newOrder) noexcept
{
    factory = isFactoryFolder;
    order = newOrder;
}

juce::XmlElement* PresetGroup::getPreset (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, size()) ? presets[static_cast<size_t> (index)].get() : nullptr;
}

int PresetGroup::indexOfName (const juce::String& presetName, int from) const
{
    for (int i = juce::jmax (0, from); i < size(); ++i)
        if (nameOf (*presets[static_cast<size_t> (i)]) == presetName)
            return i;
    return -1;
}

int PresetGroup::indexOf (const juce::XmlElement* preset) const noexcept
{
    for (int i = 0; i < size(); ++i)
        if (presets[static_cast<size_t> (i)].get() == preset)
            return i;
    return -1;
}

void PresetGroup::addPreset (std::unique_ptr<juce::XmlElement> preset)
{
    // A null preset is ignored, so every entry stays non-null outside mergeFrom's own pass.
    if (preset != nullptr)
        presets.push_back (std::move (preset));
}

std::unique_ptr<juce::XmlElement> PresetGroup::replacePreset (int index, std::unique_ptr<juce::XmlElement> preset)
{
    if (!juce::isPositiveAndBelow (index, size()) || preset == nullptr)
        return nullptr;
    std::swap (presets[static_cast<size_t> (index)], preset);
    return preset;
}

std::unique_ptr<juce::XmlElement> PresetGroup::removePreset (int index)
{
    if (!juce::isPositiveAndBelow (index, size()))
        return nullptr;
    auto preset = std::move (presets[static_cast<size_t> (index)]);
    presets.erase (presets.begin() + index);
    return preset;
}

int PresetGroup::mergeFrom (PresetGroup& other, PresetGroup& store)
{
    for (auto& preset : other.presets)
        presets.push_back (std::move (preset));
    other.presets.clear();

    // The walk compares each preset only with the others of its name, and those
    // are put aside only from the front (the preset being looked at) or the back
    // (the last duplicate): the positions grouped by name, in order, and a front
    // and a back per name do it in one pass.
    const auto count = presets.size();
    // Each distinct name gets an id in order of first appearance; emplace keeps an existing entry,
    // so ids.size() is used only for a new name. For A, B, A the ids are 0, 1, 0.
    std::unordered_map<juce::String, size_t> ids;
    ids.reserve (count);
    std::vector<size_t> nameId (count);
    for (size_t i = 0; i < count; ++i)
        nameId[i] = ids.emplace (nameOf (*presets[i]), ids.size()).first->second;

    // This is a counting sort by id. After the prefix sum, front[id] is where a name's positions
    // start in byName and front[id + 1] where they end. For A, B, A the counts 0, 2, 1 become 0,
    // 2, 3.
    std::vector<size_t> front (ids.size() + 1, 0);
    for (auto id : nameId)
        ++front[id + 1];
    std::partial_sum (front.begin(), front.end(), front.begin());
    // byName lists positions grouped by name, ascending within a name because i rises. For A, B, A
    // it is 0, 2, 1. back starts as each name's end.
    std::vector<size_t> back (front.begin() + 1, front.end()), byName (count);
    {
        // The copy leaves front holding the starts, which the walk needs.
        auto next = front;
        for (size_t i = 0; i < count; ++i)
            byName[next[nameId[i]]++] = i;
    }

    std::vector<bool> putAside (count, false);
    std::vector<size_t> storeOrder;
    for (size_t i = 0; i < count; ++i)
    {
        if (putAside[i])
            continue;

        const auto id = nameId[i];
        // The walk goes by ascending position, and only a bucket's front or back is put aside, so
        // an unvisited i is its name's front. Moving past it leaves [front, back) as the later
        // presets of that name still kept.
        ++front[id]; // i itself
        if (front[id] == back[id])
            continue;

        // A read-only preset gives way to a later one of its name; otherwise the
        // last later one gives way.
        const auto loser = isReadOnly (*presets[i]) ? i : byName[--back[id]];
        putAside[loser] = true;
        storeOrder.push_back (loser);
    }

    // Presets reach store in the order they were put aside, each leaving a null slot behind.
    for (auto index : storeOrder)
        store.addPreset (std::move (presets[index]));

    // The kept presets are gathered in their original order, skipping the nulls just left.
    std::vector<std::unique_ptr<juce::XmlElement>> kept;
    kept.reserve (presets.size() - storeOrder.size());
    for (auto& preset : presets)
        if (preset != nullptr)
            kept.push_back (std::move (preset));
    presets = std::move (kept);
    return static_cast<int> (storeOrder.size());
}

std::vector<std::unique_ptr<juce::XmlElement>> PresetGroup::takeAll()
{
    return std::exchange (presets, {});
}

PresetGroup::List PresetGroup::parseList (juce::XmlElement& root, bool factory, int& factoryListCount)
{
    List result;
    // Text nodes alone count as no content: such a root gives no folder and leaves
    // factoryListCount unchanged.
    bool hasChildElement = false;
    for (auto* child : root.getChildIterator())
        hasChildElement = hasChildElement || !child->isTextElement();
    if (!hasChildElement)
        return result;

    if (factory)
        ++factoryListCount;

    // Presets of a factory list are marked whether they sit at the root or in a LIST_GROUP; only
    // the root folder is itself made factory.
    auto mark = [factory] (std::unique_ptr<juce::XmlElement> preset)
    {
        if (factory)
        {
            preset->setAttribute ("FACTORY", "1");
            preset->setAttribute ("READONLY", "1");
        }
        return preset;
    };

    // Each child is taken out from the front, which costs nothing, and lives
    // on as a preset or goes at once: a list read is never held twice.
    auto takeFirstChild = [] (juce::XmlElement& parent)
    {
        // Passing false detaches the child without deleting it, so the unique_ptr becomes its only
        // owner; a null result ends the loops.
        auto* child = parent.getFirstChildElement();
        if (child != nullptr)
            parent.removeChildElement (child, false);
        return std::unique_ptr<juce::XmlElement> (child);
    };

    auto rootFolder = std::make_unique<PresetGroup> (root.getStringAttribute ("NAME", defaultFolderName), factory,
                                                     factory ? factoryListCount : 0);
    // Children of any other tag, and non-PRESET children of a LIST_GROUP, are destroyed when their
    // pointer leaves scope.
    while (auto child = takeFirstChild (root))
    {
        if (child->getTagName() == presetTag)
        {
            rootFolder->addPreset (mark (std::move (child)));
        }
        else if (child->getTagName() == listGroupTag)
        {
            auto folder
                = std::make_unique<PresetGroup> (child->getStringAttribute ("NAME", defaultFolderName), false, 0);
            while (auto preset = takeFirstChild (*child))
                if (preset->getTagName() == presetTag)
                    folder->addPreset (mark (std::move (preset)));
            // A LIST_GROUP folder is kept even when it holds no preset.
            result.push_back (std::move (folder));
        }
    }

    if (rootFolder->size() > 0)
        result.push_back (std::move (rootFolder));
    return result;
}

std::unique_ptr<PresetGroup> PresetGroup::readFirstGroupFromFile (const juce::File& file, Message& error)
{
    auto root = XmlFiles::read (file, error, maximumListBytes);
    if (root == nullptr)
        return nullptr;

    // With factory false the counter is never raised.
    int unusedCount = 0;
    auto folders = parseList (*root, false, unusedCount);
    if (folders.empty())
    {
        error = Messages::noPresetInList (file.getFullPathName());
        return nullptr;
    }
    // LIST_GROUP folders come before the root folder, so the first folder is the first LIST_GROUP
    // when there is one.
    return std::move (folders.front());
}

Status PresetGroup::writeList (const juce::File& file, int presetIndex) const
{
    auto* preset = getPreset (presetIndex);
    if (preset == nullptr)
        return Status::fail (Messages::noPresetToExport());

    // An empty folder where the file goes is cleared away; anything else in the
    // way makes the write fail and stays.
    SafeFileWriter::removeEmptyFolder (file);

    juce::XmlElement root ("VORN_PRESET_LIST");
    root.setAttribute ("NAME", nameOf (*preset));
    // A copy goes into the document, so the folder's preset is untouched whatever the write does.
    root.addChildElement (new juce::XmlElement (*preset));
    return XmlFiles::write (file, root);
}

juce::String PresetGroup::nameOf (const juce::XmlElement& preset)
{
    static const juce::String defaultName ("DEFAULT");
    return preset.getStringAttribute ("NAME", defaultName);
}

bool PresetGroup::isReadOnly (const juce::XmlElement& preset)
{
    return preset.getBoolAttribute ("READONLY", false);
}

bool PresetGroup::isFactoryPreset (const juce::XmlElement& preset)
{
    return preset.getBoolAttribute ("FACTORY", false);
}

// The terminating zero is compared like a character, so a prefix sorts first: "AB" before "ABC".
// "été" and "ÉTÉ" compare equal when the locale exists.
int PresetGroup::compareNames (const juce::String& a, const juce::String& b)
{
    auto s1 = a.getCharPointer();
    auto s2 = b.getCharPointer();
    for (;;)
    {
        auto c1 = toUpper (s1.getAndAdvance());
        auto c2 = toUpper (s2.getAndAdvance());
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
        if (c1 == 0)
            return 0;
    }
}
