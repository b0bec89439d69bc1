/*
 * Keeps the preset folders of every library in memory and turns them into the parameters the
 * interface lists. It also carries out the preset commands: delete, step, save or save as, export,
 * import, and the program-change list's import and export. A preset is addressed by an id that
 * packs its folder index and preset index in thousands (positionOf), so an id holds only while the
 * folders and their order stay put. Each change to the folders ends with savePresetLists and
 * rebuildPresetParameters. Loading goes through the host (loadPresetById or requestPreset), which
 * in turn calls setCurrentId and publishCurrentPreset.
 */
#include "engine/PresetLibrary.h"

#include "OwnMessageBuilders.h"

#include "engine/LibraryCollection.h"
#include "engine/ProgramChangeCsv.h"
#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"
#include "platform/Alerts.h"
#include "platform/LibraryLock.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/XmlFiles.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{
const char* const userListName = LibraryCollection::userPresetListName;

bool isUserList (const LibraryEntry& entry, const juce::String& name, const juce::File& userList)
{
    // The path is compared as a juce::File, so the user's list is recognised in whichever library
    // folder holds it; an entry that is not a folder never holds it.
    return entry.isFolder() && juce::File (entry.getPath()).getChildFile (name) == userList;
}

/** One preset list of a library, with the size it announces before it is read. */
struct ListFile
{
    const LibraryEntry* entry;
    juce::String name;
    bool user; ///< the user's own list
    // For the user's list this is its size on disk; for the others, the size the entry announces
    // before reading.
    juce::int64 size;
    bool admitted = false;

    juce::String path() const { return entry->getPath() + "/" + name; }
};

/** What a list will read, judged by the size it announces: nothing for the
    user's own list when it is refused unread for its size, so that a refused
    list leaves the others all the room it would have taken. */
juce::int64 bytesToRead (const ListFile& list)
{
    // An oversized user list is still admitted, but counts for nothing in the total; it is then
    // read with maximumUserListBytes as its limit.
    return list.user && list.size > PresetGroup::maximumUserListBytes ? 0 : list.size;
}

/** Marks the lists to read: the user's own, then the others, smallest first
    (equal sizes in collection order), while each is within its limit and all
    together within what lists may hold. Returns the bytes they are to read. */
juce::int64 admitLists (std::vector<ListFile>& lists)
{
    std::vector<ListFile*> order;
    for (auto& list : lists)
        order.push_back (&list);
    // The user's list comes first, then the rest by ascending size; stable_sort keeps collection
    // order among equal sizes.
    std::stable_sort (order.begin(), order.end(),
                      [] (const ListFile* a, const ListFile* b)
                      { return a->user != b->user ? a->user : a->size < b->size; });

    juce::int64 total = 0;
    for (auto* list : order)
    {
        // Another list must fit alone and within the running total. With a total limit of 8 MiB, a
        // 1 MiB user list and others of 2, 3 and 4 MiB, the totals run 1, 3, 6, and then 10 is too
        // much, so the 4 MiB list is left out. Once one list is refused for the total, every
        // later, no smaller list is refused too.
        list->admitted = list->user
            || (list->size <= PresetGroup::maximumListBytes
                && total + list->size <= PresetLibrary::maximumTotalListBytes);
        if (list->admitted)
            total += bytesToRead (*list);
    }
    return total;
}

/** Why a list was left out, for the warning and the load problems. */
Message whyLeftOut (const ListFile& list)
{
    // A list over the per-list limit is reported as such, even when the total would also refuse
    // it.
    if (list.size > PresetGroup::maximumListBytes)
        return Messages::listTooLarge (list.size);
    return Messages::listsTooLarge (list.size);
}

/** The bytes of a list other than the user's, at most maximumBytes whatever
    it announced; tooLarge tells a list holding more (left out, not read
    further) from one that cannot be opened. */
Status readListBytes (const ListFile& list, juce::int64 maximumBytes, juce::MemoryBlock& bytes, bool& tooLarge)
{
    auto stream = list.entry->createInputStream (list.name, false);
    if (stream == nullptr)
        return Status::fail (Messages::listCannotBeOpened());

    // getTotalLength gives -1 when the length is unknown, which passes the first test. Reading at
    // most one byte past the limit then catches a list that holds more, without reading the rest
    // of it.
    tooLarge = stream->getTotalLength() > maximumBytes
        || stream->readIntoMemoryBlock (bytes, static_cast<ssize_t> (maximumBytes + 1))
            > static_cast<size_t> (maximumBytes);
    return tooLarge ? Status::fail (Messages::listMoreThanAnnounced (list.size)) : Status::ok();
}

/** Indices 0..count-1 of a folder's presets ordered by name, ignoring case, equal names in place. */
std::vector<int> presetsByName (const PresetGroup& folder, int count)
{
    std::vector<int> order (static_cast<size_t> (count));
    std::iota (order.begin(), order.end(), 0);
    // Only the first count presets are ordered, so presets past maxPresetsPerFolder, which no id
    // reaches, stay out of every list built from this.
    std::stable_sort (order.begin(), order.end(),
                      [&folder] (int a, int b)
                      {
                          return PresetGroup::compareNames (PresetGroup::nameOf (*folder.getPreset (a)),
                                                            PresetGroup::nameOf (*folder.getPreset (b)))
                              < 0;
                      });
    return order;
}
} // namespace

PresetLibrary::PresetLibrary (PresetHost& presetHost, VornParameterManager& parameters, const juce::File& libraryFolder)
    : host (presetHost)
    , userListFile (libraryFolder.getChildFile (userListName))
    , unreadableUserList (juce::String (userListName) + ".unreadable")
    , presetList (parameters.requireParameter<VornStringEnumParameter> ("PRESET_LIST"))
    , presetListPlug (parameters.requireParameter<VornStringEnumParameter> ("PRESET_LIST_PLUG"))
    , folderChooserList (parameters.requireParameter<VornStringEnumParameter> ("PRESET_FOLDER_CHOOSER_LIST"))
    , presetChooserList (parameters.requireParameter<VornStringEnumParameter> ("PRESET_CHOOSER_LIST"))
    , presetName (parameters.requireParameter<VornStringParameter> ("PRESET_NAME"))
    , presetFolder (parameters.requireParameter<VornStringParameter> ("PRESET_FOLDER"))
    , presetFactory (parameters.requireParameter<VornBoolParameter> ("PRESET_FACTORY"))
    , presetUser (parameters.requireParameter<VornBoolParameter> ("PRESET_USER"))
{
    // Each of the four list parameters is given this library as owner.
    for (auto* list : { &presetList, &presetListPlug, &folderChooserList, &presetChooserList })
        list->setOwner (this);
}

PresetLibrary::~PresetLibrary()
{
    for (auto* list : { &presetList, &presetListPlug, &folderChooserList, &presetChooserList })
        if (list->getOwner() == this)
            list->setOwner (nullptr);
}

//==============================================================================
void PresetLibrary::loadPresetLists (const LibraryCollection& libraries, ListWarnings warnings)
{
    // The first folder of each name, so that merging stays linear in the folders.
    FoldersByName byName;
    // Folders already present are included, so a later call merges new lists into the folders made
    // earlier.
    for (auto& folder : folders)
        byName.emplace (folder->getName(), folder.get());

    // Sizes are judged before anything is read, so a list left out costs
    // nothing; the user's own list is always read.
    std::vector<ListFile> lists;
    for (int i = 0; i < libraries.size(); ++i)
    {
        auto& entry = libraries[i];
        for (auto& listName : entry.getPresetListNames())
        {
            const bool user = isUserList (entry, listName, userListFile);
            lists.push_back (
                { &entry, listName, user, user ? userListFile.getSize() : entry.getAnnouncedSize (listName) });
        }
    }

    // A list holding more than it announced may not take what the lists still
    // to read were promised.
    auto promised = admitLists (lists);
    juce::int64 used = 0;
    std::vector<Message> leftOut, unreadable;
    for (auto& list : lists)
    {
        if (!list.admitted)
        {
            leftOut.push_back (Messages::fileProblem (list.path(), whyLeftOut (list)));
            continue;
        }

        // The user's list is read wherever a link of it leads, as long as that
        // is a regular file.
        promised -= bytesToRead (list);
        juce::MemoryBlock bytes;
        bool tooLarge = false;
        // A list may read up to the total limit, less what was already read and what later lists
        // were promised, and never past maximumListBytes. With a total limit of 8 MiB and lists of
        // 2 and 3 MiB, the first may read 8 − 0 − 3 = 5 MiB; once it has read 2, the second may
        // read 6. tooLarge stays false for the user's list, so one refused for its size takes the
        // unreadable path below.
        auto read = list.user ? RegularFile::read (userListFile, PresetGroup::maximumUserListBytes, bytes)
                              : readListBytes (list,
                                               juce::jlimit<juce::int64> (0, PresetGroup::maximumListBytes,
                                                                          maximumTotalListBytes - used - promised),
                                               bytes, tooLarge);
        // Bytes count toward used even when the list is then left out as too large.
        used += static_cast<juce::int64> (bytes.getSize());
        if (tooLarge)
        {
            leftOut.push_back (Messages::fileProblem (list.path(), read.getMessage()));
            continue;
        }

        auto error = read.getMessage();
        auto root = read.wasOk() ? XmlFiles::parse (bytes.getData(), bytes.getSize(), error) : nullptr;
        // The bytes are released as soon as the list is parsed, so a list is never held both as
        // bytes and as a document.
        bytes.reset();

        if (root == nullptr)
        {
            loadProblems.push_back (Messages::fileProblem (list.path(), error));
            if (list.user)
            {
                // The mark makes savePresetLists copy the unreadable file aside before first
                // replacing it.
                unreadableUserList.markUnreadable();
                if (warnings == ListWarnings::shown)
                    Alerts::showWarning (Message::interfaceText ("_error"),
                                         Messages::presetListNotRead (userListFile.getFullPathName(), error));
            }
            else
            {
                // The other unreadable lists are reported together after the loop, in one warning.
                unreadable.push_back (loadProblems.back());
            }
            continue;
        }

        // Lists of an entry that is not a folder are parsed as factory lists, and parseList raises
        // factoryListCount for each one with content.
        for (auto& folder : PresetGroup::parseList (*root, !list.entry->isFolder(), factoryListCount))
            appendOrMerge (std::move (folder), byName);
    }

    // Presets the user may miss, from a list cut short or damaged: one
    // warning names every such list, as the user's own list is said.
    if (!unreadable.empty() && warnings == ListWarnings::shown)
        Alerts::showWarning (Message::interfaceText ("_error"),
                             Messages::presetListsNotRead (Alerts::lines (unreadable)));

    if (!leftOut.empty())
    {
        for (auto& line : leftOut)
            loadProblems.push_back (Messages::leftOutLine (line));
        if (warnings == ListWarnings::shown)
            Alerts::showWarning (Messages::presetListsLeftOutTitle(),
                                 Messages::presetListsLeftOut (PresetGroup::maximumListBytes, maximumTotalListBytes,
                                                               Alerts::lines (leftOut)));
    }

    sortPresetGroups();

    // getPresetCount caps a folder at maxPresetsPerFolder, so presets past that get no id; this
    // warning tells of them.
    for (auto& folder : folders)
        if (folder->size() > maxPresetsPerFolder)
            Alerts::showWarning (
                Message::interfaceText ("_error"),
                Messages::folderTooManyPresets (folder->getName(), folder->size(), maxPresetsPerFolder));
}

void PresetLibrary::appendOrMerge (std::unique_ptr<PresetGroup> folder, FoldersByName& byName)
{
    // A folder whose name is already known is merged into the first folder of that name through
    // store, and the incoming folder is destroyed on return.
    if (auto found = byName.find (folder->getName()); found != byName.end())
    {
        auto& existing = *found->second;
        store.merge (existing, *folder);

        // Each factory folder merged in sets the order again, so the last factory list of that
        // name decides where the folder sorts.
        if (folder->isFactory())
            existing.setFactory (true, folder->getOrder());
        return;
    }
    // Registering the name lets later lists of it in the same call merge into this folder.
    byName.emplace (folder->getName(), folder.get());
    folders.push_back (std::move (folder));
}

void PresetLibrary::sortPresetGroups()
{
    // User folders first, by name, equal names in place; then factory folders
    // by order, a later folder before an earlier one of equal order.
    const auto firstFactory = std::stable_partition (folders.begin(), folders.end(),
                                                     [] (const auto& folder) { return !folder->isFactory(); });
    std::stable_sort (folders.begin(), firstFactory,
                      [] (const auto& a, const auto& b)
                      { return PresetGroup::compareNames (a->getName(), b->getName()) < 0; });
    // Reversing before the stable sort puts later folders first among equal orders. Factory
    // folders F (order 1), G (order 2) and H (order 1) become H, G, F, and then H, F, G.
    std::reverse (firstFactory, folders.end());
    std::stable_sort (firstFactory, folders.end(),
                      [] (const auto& a, const auto& b) { return a->getOrder() < b->getOrder(); });
}

Status PresetLibrary::savePresetLists()
{
    juce::XmlElement root ("VORN_PRESET_LIST");
    for (auto& folder : folders)
    {
        // Read-only presets are never written. A folder gets a LIST_GROUP only once one of its
        // presets is written, so a folder of read-only presets leaves no trace; presets go out in
        // folder order.
        juce::XmlElement* group = nullptr;
        for (int i = 0; i < folder->size(); ++i)
        {
            auto& preset = *folder->getPreset (i);
            if (PresetGroup::isReadOnly (preset))
                continue;
            if (group == nullptr)
            {
                group = root.createNewChildElement ("LIST_GROUP");
                group->setAttribute ("NAME", folder->getName());
            }
            group->addChildElement (new juce::XmlElement (preset));
        }
    }

    // When LibraryLock gives no place to write, nothing is written and the save counts as done.
    const auto place = LibraryLock::placeToWrite (userListFile);
    if (!place.has_value())
        return Status::ok();

    SafeFileWriter::removeEmptyFolder (*place);

    // A list that could not be read at start-up is the user's work all the
    // same: it is kept beside the new one, never silently replaced.
    if (auto kept = unreadableUserList.keepBeforeReplacing (*place); kept.failed())
    {
        reportFailure (kept);
        return kept;
    }

    // reportFailure shows a failed write, and the caller still gets the status.
    auto result = XmlFiles::write (*place, root);
    reportFailure (result);
    return result;
}

void PresetLibrary::rebuildPresetParameters()
{
    // Empty folders get no row, so a folder row is always followed by a preset row; stepPreset
    // relies on this.
    std::vector<int> user, factory;
    for (int i = 0; i < getNumFolders(); ++i)
        if (folders[static_cast<size_t> (i)]->size() > 0)
            (folders[static_cast<size_t> (i)]->isFactory() ? factory : user).push_back (i);

    // Both groups are sorted by name here, unlike sortPresetGroups, which orders factory folders
    // by their order. The folders vector is left as it is, so ids keep using folder indices.
    auto byName = [this] (int a, int b)
    { return PresetGroup::compareNames (folderAt (a)->getName(), folderAt (b)->getName()) < 0; };
    std::stable_sort (user.begin(), user.end(), byName);
    std::stable_sort (factory.begin(), factory.end(), byName);

    // Each list is put in force whole: a program change may select a preset meanwhile.
    {
        const VornEnumParameter::Refill refill (presetList);
        presetList.clearItems();
        for (auto* sequence : { &user, &factory })
            for (auto folderIndex : *sequence)
            {
                auto& folder = *folderAt (folderIndex);
                // A folder row takes the id of preset index -1, which positionOf maps to no
                // preset; the rows below it take their presets' ids, ordered by name.
                presetList.addItem (idOf (folderIndex, -1), folder.getName());
                for (auto presetIndex : presetsByName (folder, getPresetCount (folderIndex)))
                    presetList.addItem (idOf (folderIndex, presetIndex),
                                        PresetGroup::nameOf (*folder.getPreset (presetIndex)));
            }
    }
    presetList.bumpListVersion();
    presetList.selectId (getCurrentId(), true);

    {
        const VornEnumParameter::Refill plugRefill (presetListPlug), folderRefill (folderChooserList),
            chooserRefill (presetChooserList);
        presetListPlug.clearItems();
        folderChooserList.clearItems();
        presetChooserList.clearItems();
        for (int i = 0; i < presetList.getNumItems(); ++i)
        {
            auto id = presetList.getItemId (i);
            auto label = presetList.getItemLabel (i);
            // Multiples of 1000 are folder rows and go only to the folder chooser; preset rows go
            // to the other two lists, in presetList's order.
            if (id % 1000 == 0)
            {
                folderChooserList.addItem (id, label);
            }
            else
            {
                presetListPlug.addItem (id, label);
                presetChooserList.addItem (id, label);
            }
        }
    }
    presetListPlug.bumpListVersion();
    folderChooserList.bumpListVersion();
    presetChooserList.bumpListVersion();
}

//==============================================================================
PresetLibrary::Position PresetLibrary::positionOf (int id) const
{
    // Ids below 1000 name no folder. Otherwise the thousands give the folder and the remainder the
    // preset, each counted from 1. So 2005 is folder 1, preset 4, and 2000 gives preset -1, a
    // folder row, for which getPreset finds nothing.
    if (id < 1000)
        return {};
    Position p { id / 1000 - 1, id % 1000 - 1 };
    // A preset index at or past getPresetCount, which is capped at maxPresetsPerFolder, is no
    // position.
    if (p.folder >= getNumFolders() || p.preset >= getPresetCount (p.folder))
        return {};
    return p;
}

PresetGroup* PresetLibrary::folderAt (int folderIndex) const
{
    return juce::isPositiveAndBelow (folderIndex, getNumFolders()) ? folders[static_cast<size_t> (folderIndex)].get()
                                                                   : nullptr;
}

int PresetLibrary::folderIndexOf (const PresetGroup* folder) const
{
    for (int i = 0; i < getNumFolders(); ++i)
        if (folders[static_cast<size_t> (i)].get() == folder)
            return i;
    return -1;
}

const PresetGroup* PresetLibrary::getFolder (int folderIndex) const
{
    return folderAt (folderIndex);
}

int PresetLibrary::findPresetId (const juce::String& name) const
{
    for (int f = 0; f < getNumFolders(); ++f)
    {
        auto index = folderAt (f)->indexOfName (name);
        // Only the first preset of the name in each folder is looked at, folder by folder. If it
        // lies past the cap, the search moves on to the next folder.
        if (index >= 0 && index < maxPresetsPerFolder)
            return idOf (f, index);
    }
    return -1;
}

const juce::XmlElement* PresetLibrary::getPreset (int id) const
{
    auto p = positionOf (id);
    return p.preset >= 0 ? folderAt (p.folder)->getPreset (p.preset) : nullptr;
}

juce::String PresetLibrary::getPresetName (int id) const
{
    auto* preset = getPreset (id);
    return preset != nullptr ? PresetGroup::nameOf (*preset) : juce::String();
}

juce::String PresetLibrary::getPresetFolderName (int id) const
{
    // A folder row's id names its folder here as well.
    auto* folder = id >= 1000 ? folderAt (id / 1000 - 1) : nullptr;
    return folder != nullptr ? folder->getName() : juce::String();
}

int PresetLibrary::getPresetCount (int folderIndex) const
{
    auto* folder = folderAt (folderIndex);
    return folder != nullptr ? juce::jmin (folder->size(), maxPresetsPerFolder) : 0;
}

bool PresetLibrary::isPresetReadOnly (int id) const
{
    auto* preset = getPreset (id);
    return preset != nullptr && PresetGroup::isReadOnly (*preset);
}

bool PresetLibrary::isFactoryPreset (int id) const
{
    auto* preset = getPreset (id);
    return preset != nullptr && PresetGroup::isFactoryPreset (*preset);
}

void PresetLibrary::setCurrentId (int id) noexcept
{
    // A negative id leaves the current preset as it was. Any other id is split without a range
    // check, and getPreset later decides whether it names a preset; 3002 gives folder 2, preset 1.
    if (id < 0)
        return;
    currentFolder = id / 1000 - 1;
    currentPreset = id % 1000 - 1;
}

void PresetLibrary::publishCurrentPreset()
{
    auto* folder = folderAt (currentFolder);
    auto* preset = getPreset (getCurrentId());
    presetFolder.setValue (folder != nullptr ? folder->getName() : juce::String(), false);
    presetFactory.setValue (preset != nullptr && PresetGroup::isFactoryPreset (*preset), false);
    // PRESET_USER is true for any preset that is not read-only, factory-marked ones included.
    presetUser.setValue (preset != nullptr && !PresetGroup::isReadOnly (*preset), false);
    // With no current preset, the folder shows empty, both marks are false and the name is hidden.
    presetName.setHidden (preset == nullptr);
    presetList.selectId (getCurrentId(), false);
    presetChooserList.selectId (getCurrentId(), false);
}

void PresetLibrary::reloadCurrentPreset()
{
    // This goes through the host's pending request, so the engine's timer applies the preset later
    // rather than now.
    if (hasCurrentPreset())
        host.requestPreset (getCurrentId());
}

bool PresetLibrary::maySaveCurrentSound() const
{
    if (hasCurrentPreset())
        return true;
    Alerts::showWarning (Messages::presetNotSavedTitle(), Messages::noPresetLoaded());
    return false;
}

//==============================================================================
bool PresetLibrary::removalShortensFolder() const
{
    auto* preset = getPreset (getCurrentId());
    // Deleting a factory-marked preset that has a stored preset of the same name in its folder
    // puts the stored one back in its place, so the count stays the same. savePresetAs uses this
    // to know whether a rename frees a slot.
    return preset != nullptr
        && !(PresetGroup::isFactoryPreset (*preset)
             && store.holds (folderAt (currentFolder)->getName(), PresetGroup::nameOf (*preset)));
}

bool PresetLibrary::removeCurrentPreset()
{
    auto* folder = folderAt (currentFolder);
    auto* preset = getPreset (getCurrentId());
    if (preset == nullptr)
        return false;

    if (PresetGroup::isFactoryPreset (*preset))
    {
        // The restored preset takes the same position, so the current id stays valid and now names
        // it.
        if (auto replaced = store.take (folder->getName(), PresetGroup::nameOf (*preset)))
        {
            folder->replacePreset (currentPreset, std::move (replaced));
            return true;
        }
    }
    // Otherwise each preset after it moves up by one, and its id changes with it.
    folder->removePreset (currentPreset);
    return false;
}

void PresetLibrary::deletePreset (bool reload)
{
    auto* preset = getPreset (getCurrentId());
    if (preset == nullptr)
    {
        Alerts::showWarning (Messages::presetNotDeletedTitle(), Messages::noPresetLoaded());
        return;
    }
    // The refusal is checked only once a preset exists, so a missing preset is reported first.
    if (refuses (Messages::presetNotDeletedTitle()))
        return;

    if (PresetGroup::isReadOnly (*preset))
    {
        warn ("_error", "_factory_preset_cant_be_deleted");
        return;
    }

    if (!Alerts::askOkCancel (Message::interfaceText ("_deletation_confirmation"),
                              Message::interfaceText ("_do_you_want_to_delete_the_preset")))
        return;

    auto restored = removeCurrentPreset();
    savePresetLists();

    if (reload)
    {
        if (restored)
        {
            // The restored preset sits at the current id, so it is loaded in place.
            host.loadPresetById (getCurrentId());
        }
        else
        {
            // Otherwise the first preset, in file order, of the first folder that has one is
            // loaded; with none left, nothing is loaded.
            for (int f = 0; f < getNumFolders(); ++f)
                if (getPresetCount (f) > 0)
                {
                    host.loadPresetById (idOf (f, 0));
                    break;
                }
        }
    }

    // The lists are rebuilt last, after any load, so they show the folders as they now stand.
    rebuildPresetParameters();
}

void PresetLibrary::selectPreviousPreset()
{
    stepPreset (-1);
}

void PresetLibrary::selectNextPreset()
{
    stepPreset (1);
}

void PresetLibrary::stepPreset (int direction)
{
    // Steps follow presetList's display order (user folders, then factory ones, each by name), not
    // the order of the folders.
    auto ids = presetList.getItemIds();
    if (ids.isEmpty())
        return;

    // Steps wrap at both ends. When the current id is not in the list, indexOf gives -1, so a step
    // forward lands on the first row and a step back on the last.
    auto step = [&ids, direction] (int position)
    {
        position += direction;
        if (position < 0)
            return ids.size() - 1;
        return position >= ids.size() ? 0 : position;
    };

    auto position = step (ids.indexOf (getCurrentId()));
    // One more step skips a folder row. Going forward, a preset row always follows it. Going back,
    // a preset row precedes it, or the wrap lands on the last row, which is a preset row too.
    if (ids[position] % 1000 == 0)
        position = step (position);

    auto id = ids[position];
    DBG ("NextId : " << id);
    // If the step lands on the current preset, as in a list with one preset, nothing is requested.
    if (id % 1000 != 0 && id != getCurrentId())
        host.requestPreset (id);
}

bool PresetLibrary::saveCurrentPreset()
{
    if (!maySaveCurrentSound())
        return false;
    auto* folder = folderAt (currentFolder);
    // The current preset is overwritten under PRESET_NAME without asking (confirmed is true). When
    // the current folder is gone, no folder index is given, along with the default folder name.
    return savePresetAs (presetName.getValue(), folder != nullptr ? currentFolder : -1,
                         folder != nullptr ? folder->getName() : juce::String (PresetGroup::defaultFolderName), false,
                         true, false);
}

bool PresetLibrary::savePresetAs (const juce::String& name, int folderIndex, const juce::String& folderName,
                                  bool rename, bool confirmed, bool fromImport)
{
    // For an import, readPresetForImport must have set importedPreset first.
    if ((fromImport && importedPreset == nullptr) || refuses (Messages::presetNotSavedTitle()))
        return false;
    // The current state of no preset is no preset to store, under any name.
    if (!fromImport && !maySaveCurrentSound())
        return false;
    if (name.isEmpty())
    {
        Alerts::showWarning (Messages::presetNotSavedTitle(), Messages::presetNeedsAName());
        return false;
    }

    auto* target = folderAt (folderIndex);
    // An index that names no folder refuses the save; only -1 asks for a new folder named
    // folderName.
    if (folderIndex >= 0 && target == nullptr)
        return false;
    if (target == nullptr)
        folderIndex = -1;

    // Every refusal and question comes before the first change.
    auto existingId = findPresetId (name);
    bool overwrite = false;
    // findPresetId gives the first folder that holds the name. If that folder is neither the
    // target nor the current one, the save is refused. If it is the current folder and the target
    // is another, it goes through only as a rename, so the preset moves. If it is the target, this
    // is an overwrite, asked about unless already confirmed.
    if (existingId >= 0)
    {
        auto existingFolder = existingId / 1000 - 1;
        if (existingFolder != folderIndex && existingFolder != currentFolder)
        {
            warn ("_Existing_preset", "_A_preset_with_the_same_name_already_exists_in_other_folder");
            return false;
        }
        if (existingFolder != folderIndex && !rename)
        {
            warn ("_Existing_preset", "_You_can't_make_a_copy_of_a_preset_with_the_same_name");
            return false;
        }
        if (existingFolder == folderIndex)
        {
            if (!confirmed
                && !Alerts::askOkCancel (Message::interfaceText ("_Overwrite_confirmation"),
                                         Message::interfaceText ("_Do_you_want_to_overwrite_the_preset?"),
                                         Message::interfaceText ("_Overwrite"), Message::interfaceText ("_cancel")))
                return false;
            overwrite = true;
        }
    }

    auto* current = getPreset (getCurrentId());
    // Only a rename removes the preset being renamed, and only when it is not read-only; a
    // read-only one stays and the rename saves a copy, with a warning below.
    bool deleteCurrent = rename && current != nullptr && !PresetGroup::isReadOnly (*current);

    if (!overwrite && target != nullptr)
    {
        auto count = target->size();
        // Removing the current preset frees a slot in this folder only when removalShortensFolder
        // says so. So a rename inside a full folder goes through, except when a stored preset
        // would take the removed one's place.
        if (deleteCurrent && target == folderAt (currentFolder) && removalShortensFolder())
            --count;
        if (count >= maxPresetsPerFolder)
        {
            Alerts::showWarning (Message::interfaceText ("_error"),
                                 Messages::folderFull (target->getName(), maxPresetsPerFolder));
            return false;
        }
    }

    if (deleteCurrent
        && !Alerts::askOkCancel (Message::interfaceText ("_deletation_confirmation"),
                                 Message::interfaceText ("_do_you_want_to_delete_the_preset")))
        return false;

    // From here on the save goes through.
    auto programNumber = rename ? host.getProgramNumberForPreset (presetName.getValue()) : -1;
    // PRESET_NAME is set before createPresetXml, which names the element after it.
    presetName.setValue (name, false);

    std::unique_ptr<juce::XmlElement> element;
    if (fromImport)
    {
        element = std::move (importedPreset);
        // An imported preset is stored as the user's own: both marks cleared, named as chosen, and
        // any IMAGE cut down to a bare file name.
        element->setAttribute ("FACTORY", "0");
        element->setAttribute ("READONLY", "0");
        element->setAttribute ("NAME", name);
        if (element->hasAttribute ("IMAGE"))
            element->setAttribute ("IMAGE", bareImageName (element->getStringAttribute ("IMAGE")));
    }
    else
    {
        element = host.createPresetXml();
    }
    if (element == nullptr)
        return false;

    // The current preset is removed only now, after every refusal. Its removal can shift the
    // preset to overwrite, which is why that position is looked up again below.
    if (deleteCurrent)
        removeCurrentPreset();
    else if (rename && current != nullptr)
        warn ("_error", "_factory_preset_cant_be_deleted");

    if (target == nullptr)
    {
        // A new folder may be sorted anywhere, so its index is found after the sort.
        folders.push_back (std::make_unique<PresetGroup> (folderName, false, 0));
        target = folders.back().get();
        sortPresetGroups();
    }
    auto targetIndex = folderIndexOf (target);

    // The deletion may have moved the preset to overwrite, or removed it when
    // it was the current preset itself: look for it again.
    auto position = overwrite ? target->indexOfName (name) : -1;
    int id;
    if (position >= 0 && position < maxPresetsPerFolder)
    {
        auto& existing = *target->getPreset (position);
        auto readOnly = PresetGroup::isReadOnly (existing);
        // Overwriting a read-only or factory-marked preset keeps the new one marked FACTORY. A
        // read-only original goes to store, so deleting the new preset brings the original back
        // through removeCurrentPreset.
        if (readOnly || PresetGroup::isFactoryPreset (existing))
            element->setAttribute ("FACTORY", "1");
        auto old = target->replacePreset (position, std::move (element));
        if (readOnly)
            store.add (target->getName(), std::move (old));
        id = idOf (targetIndex, position);
    }
    else
    {
        target->addPreset (std::move (element));
        id = idOf (targetIndex, target->size() - 1);
    }

    if (programNumber >= 1)
    {
        // PRESET_NAME already holds the new name, so the number kept from the old name moves to
        // the renamed preset.
        host.assignProgramToCurrentPreset (programNumber);
        host.saveProgramChanges();
    }

    // The preset is loaded before the rebuild, so rebuildPresetParameters selects the id just made
    // current.
    host.loadPresetById (id);
    savePresetLists();
    rebuildPresetParameters();
    return true;
}

Status PresetLibrary::exportCurrentPreset (const juce::File& file)
{
    auto* folder = folderAt (currentFolder);
    auto result = folder != nullptr && getPreset (getCurrentId()) != nullptr
        ? folder->writeList (file, currentPreset)
        : Status::fail (Messages::noCurrentPreset());
    reportFailure (result);
    return result;
}

int PresetLibrary::readPresetForImport (const juce::File& file)
{
    Message error;
    auto folder = PresetGroup::readFirstGroupFromFile (file, error);
    // A first folder may be an empty group of a list that holds presets further on.
    if (folder != nullptr && folder->size() != 1)
        error = folder->size() == 0 ? Messages::noPresetInList (file.getFullPathName())
                                    : Messages::severalPresetsInList (file.getFullPathName());
    if (!error.isEmpty())
    {
        Alerts::showWarning (Messages::presetNotImportedTitle(), error);
        // -2 marks a failed import, as distinct from -1, which means no preset has the imported
        // name.
        return -2;
    }

    // The preset is held until savePresetAs stores it with fromImport. The result is the id of a
    // preset that already has its name, or -1.
    importedPreset = folder->removePreset (0);
    return findPresetId (PresetGroup::nameOf (*importedPreset));
}

juce::String PresetLibrary::getImportedPresetName() const
{
    return importedPreset != nullptr ? PresetGroup::nameOf (*importedPreset) : juce::String();
}

void PresetLibrary::fillPresetChooser (bool folderOnly)
{
    auto folderId = folderChooserList.getSelectedId();
    {
        const VornEnumParameter::Refill refill (presetChooserList);
        presetChooserList.clearItems();
        for (int i = 0; i < presetList.getNumItems(); ++i)
        {
            auto id = presetList.getItemId (i);
            // With folderOnly, only presets of the selected folder row are kept: rounding an id
            // down to its thousand gives its folder row, so 2005 becomes 2000.
            if (id % 1000 != 0 && (!folderOnly || id / 1000 * 1000 == folderId))
                presetChooserList.addItem (id, presetList.getItemLabel (i));
        }
    }
    presetChooserList.bumpListVersion();
}

Status PresetLibrary::exportProgramChangeList (const juce::File& file)
{
    std::vector<ProgramChangeCsv::Line> lines;
    for (int f = 0; f < getNumFolders(); ++f)
    {
        auto& folder = *folderAt (f);
        // Every folder is listed, factory ones included, its presets by name up to the cap; a
        // preset with no program number gets -1.
        for (auto index : presetsByName (folder, getPresetCount (f)))
        {
            auto name = PresetGroup::nameOf (*folder.getPreset (index));
            lines.push_back ({ name, folder.getName(), host.getProgramNumberForPreset (name) });
        }
    }

    SafeFileWriter::removeEmptyFolder (file);
    auto result = SafeFileWriter::write (file, ProgramChangeCsv::write (lines));
    reportFailure (result);
    return result;
}

Status PresetLibrary::importProgramChangeList (const juce::File& file)
{
    if (refuses (Messages::programChangesNotImportedTitle()))
        return Status::fail (refusal);

    auto fail = [this, &file] (const Message& why)
    {
        auto result = Status::fail (Messages::couldNotRead (file.getFullPathName(), why));
        reportFailure (result);
        return result;
    };

    juce::MemoryBlock bytes;
    // The file is read within ProgramChangeCsv's size limit, and any failure is shown once, with
    // the file's path.
    if (auto loaded = RegularFile::read (file, ProgramChangeCsv::maximumBytes, bytes); loaded.failed())
        return fail (loaded.getMessage());

    Message error;
    auto lines = ProgramChangeCsv::read (bytes, error);
    if (!error.isEmpty())
        return fail (error);

    // Lines are applied in file order. Each number is taken from any other preset, and a name's
    // earlier number is replaced, so for the same preset or number a later line wins.
    for (auto& line : lines)
        host.setProgramNumberForPreset (line.presetName, line.number);
    host.saveProgramChanges();
    return Status::ok();
}

//==============================================================================
juce::String PresetLibrary::bareImageName (const juce::String& image)
{
    // Both separators are stripped on every platform: "a/b\\c.png" gives "c.png", while "." or
    // ".." give an empty name.
    auto name = image.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    return name == "." || name == ".." ? juce::String() : name;
}

void PresetLibrary::parameterChanged (VornParameter* parameter)
{
    // Choosing a folder narrows the preset chooser to that folder.
    if (parameter == &folderChooserList)
        fillPresetChooser (true);
}

void PresetLibrary::refuseChanges (const Message& reason)
{
    // The refusal holds until it is replaced; refuses treats an empty message as no refusal.
    refusal = reason;
}

bool PresetLibrary::refuses (const Message& title) const
{
    // The caller's title heads the warning, so each command names what it did not do.
    if (!refusal.isEmpty())
        Alerts::showWarning (title, refusal);
    return !refusal.isEmpty();
}

void PresetLibrary::warn (const juce::String& titleLabel, const juce::String& textLabel) const
{
    Alerts::showWarning (Message::interfaceText (titleLabel), Message::interfaceText (textLabel));
}

void PresetLibrary::reportFailure (const Status& result) const
{
    if (result.failed())
        Alerts::showWarning (Message::interfaceText ("_error"), result.getMessage());
}
