/*
 * Keeps the editable fingering-to-note entries for the sensor chanter and the list of .krm map
 * files from the library folder, each shown through an enum parameter. Edits change mappings, and
 * rebuildMappingList then relabels, sorts and publishes a copy that lookups such as entryAt and
 * bestMatchFor read. Choosing an entry copies its note, pitch and hole switches into the bound
 * parameters, and later changes to those parameters are written back into the selected entry. Map
 * files are loaded by name, saved, and turned into 256-entry key and pitch tables that are sent to
 * the device or exported as source text.
 */
#include "midi/FingeringMapList.h"

#include "OwnMessageBuilders.h"

#include "midi/DefaultMidiOutput.h"
#include "midi/KorvelFiles.h"
#include "params/NotationManager.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "platform/Alerts.h"
#include "platform/LibraryScan.h"
#include "platform/SafeFileWriter.h"
#include "platform/Utf8Text.h"

FingeringMapList::FingeringMapList (VornParameterManager& manager, const juce::File& folder, PreviewRequest request)
    : sensorMapping (manager.requireParameter<VornStringEnumParameter> ("SENSOR_MAPPING"))
    , mappingList (manager.requireParameter<VornStringEnumParameter> ("SENSOR_MAPPING_LIST"))
    , sensorNote (manager.requireParameter<VornNoteParameter> ("SENSOR_NOTE"))
    , fondamental (manager.requireParameter<VornNoteParameter> ("FONDAMENTAL"))
    , sensorPitch (manager.requireParameter<VornDoubleParameter> ("SENSOR_PITCH"))
    , libraryFolder (folder)
    , preview (std::move (request))
{
    // Parameters are numbered from 1, so array slot i binds FINGERING_(i+1) and
    // SENSOR_IGNORE_(i+1).
    for (size_t i = 0; i < fingerings.size(); ++i)
    {
        const auto n = juce::String (static_cast<int> (i) + 1);
        fingerings[i] = &manager.requireParameter<VornBoolParameter> ("FINGERING_" + n);
        ignores[i] = &manager.requireParameter<VornBoolParameter> ("SENSOR_IGNORE_" + n);
    }
    listMappingFiles();
}

std::vector<VornParameter*> FingeringMapList::getParameters() const
{
    // fondamental is bound but left out of this list.
    std::vector<VornParameter*> list { &sensorMapping, &mappingList, &sensorNote, &sensorPitch };
    list.insert (list.end(), fingerings.begin(), fingerings.end());
    list.insert (list.end(), ignores.begin(), ignores.end());
    return list;
}

FingeringMapping FingeringMapList::entryAt (int index) const noexcept
{
    // Reads the published snapshot, not mappings, so it sees the list as of the last
    // rebuildMappingList.
    return published.read (
        [index] (const Snapshot& list)
        {
            // id stays 0 when index is outside the snapshot, which callers such as
            // applySelectedMapping take as "no entry"; the label is not copied.
            FingeringMapping copy;
            copy.id = 0;
            if (index >= 0 && index < static_cast<int> (list.size()))
            {
                const auto& entry = list[(size_t)index];
                copy.value = entry.value;
                copy.mask = entry.mask;
                copy.wildcards = entry.wildcards;
                copy.note = entry.note;
                copy.pitch = entry.pitch;
                copy.id = entry.id;
            }
            return copy;
        });
}

void FingeringMapList::selectEntryQuietly (int index) noexcept
{
    // sensorMapping item ids are the entry's index + 1.
    sensorMapping.selectId (index + 1, true);
}

juce::String FingeringMapList::getSelectedFileName() const
{
    // Empty when the selected id has no item, as after listMappingFiles selects id 1.
    const int index = mappingList.indexOfId (mappingList.getSelectedId());
    return index >= 0 ? mappingList.getItemLabel (index) : juce::String();
}

juce::File FingeringMapList::getSelectedFile() const
{
    // mappingList item ids are the file's index in listedFiles + 2, so id 1 gives index -1 and an
    // empty File.
    const int index = mappingList.getSelectedId() - 2;
    return index >= 0 && index < listedFiles.size() ? listedFiles.getReference (index) : juce::File();
}

bool FingeringMapList::selectAndLoadFile (const juce::String& name)
{
    // The first item whose label equals name wins; false when none does, and nothing is loaded.
    for (int i = 0; i < mappingList.getNumItems(); ++i)
        if (mappingList.getItemLabel (i) == name)
        {
            mappingList.selectId (mappingList.getItemId (i), true);
            loadChosenMappingFile (name);
            return true;
        }
    return false;
}

int FingeringMapList::bestMappingFor (int held) const noexcept
{
    return published.read ([held] (const Snapshot& list) { return FingeringMapping::bestFor (list, held); });
}

FingeringMapList::Match FingeringMapList::matchIn (const Snapshot& list, int fingering) noexcept
{
    Match match;
    // index is -1 when no entry matches, and note and pitch then keep Match's defaults.
    match.index = FingeringMapping::bestFor (list, fingering);
    if (match.index >= 0)
    {
        match.note = list[(size_t)match.index].note;
        match.pitch = list[(size_t)match.index].pitch;
    }
    return match;
}

FingeringMapList::Match FingeringMapList::bestMatchFor (int fingering) const noexcept
{
    return published.read ([fingering] (const Snapshot& list) { return matchIn (list, fingering); });
}

std::pair<FingeringMapList::Match, FingeringMapList::Match> FingeringMapList::bestMatchesFor (int first,
                                                                                              int second) const noexcept
{
    // Both matches come from the same snapshot, so they never mix an old list with a newer one.
    return published.read ([first, second] (const Snapshot& list)
                           { return std::make_pair (matchIn (list, first), matchIn (list, second)); });
}

void FingeringMapList::publishMappings()
{
    // Copies the whole vector, so later edits to mappings stay unseen until the next publish.
    published.publish (std::make_unique<Snapshot> (mappings));
}

int FingeringMapList::selectedIndex() const noexcept
{
    // Negative when nothing is selected; loadMappingFile selects id -1, which gives -2 here.
    return sensorMapping.getSelectedId() - 1;
}

FingeringMapping* FingeringMapList::selectedEntry()
{
    const int index = selectedIndex();
    return index >= 0 && index < static_cast<int> (mappings.size()) ? &mappings[(size_t)index] : nullptr;
}

void FingeringMapList::rebuildMappingList (bool keepSelection)
{
    // The selected entry's id is kept before sorting, because sorting moves entries and their
    // indexes.
    const auto* selected = selectedEntry();
    const int keptId = selected != nullptr ? selected->id : -1;

    const int base = fondamental.getValue();
    for (auto& entry : mappings)
    {
        // A label is the fingering with '0' as the mark, then the note name of base + note; with
        // base 60 and note 2 it names note 62.
        entry.label = FingeringMapping::fingeringToText (entry.value, entry.mask, '0') + " "
            + NotationManager::getNoteName (base + entry.note);
        if (entry.pitch != 0)
            entry.label << " pitch=" << entry.pitch;
    }
    // Publishing follows the sort, so snapshot indexes match the item ids refilled below.
    FingeringMapping::sort (mappings);
    publishMappings();

    {
        // The Refill object spans clearItems and the addItem calls and ends before a selection is
        // restored.
        const VornEnumParameter::Refill refill (sensorMapping);
        sensorMapping.clearItems();
        for (size_t i = 0; i < mappings.size(); ++i)
            sensorMapping.addItem (static_cast<int> (i) + 1, mappings[i].label);
    }
    // The old selection is found again by id, wherever the sort moved it.
    if (keepSelection)
        for (size_t i = 0; i < mappings.size(); ++i)
            if (mappings[i].id == keptId)
                sensorMapping.selectId (static_cast<int> (i) + 1, true);
    sensorMapping.bumpListVersion();
}

void FingeringMapList::selectMappingById (int id)
{
    // Does nothing when no entry has this id.
    for (size_t i = 0; i < mappings.size(); ++i)
        if (mappings[i].id == id)
        {
            sensorMapping.selectId (static_cast<int> (i) + 1, false);
            return;
        }
}

void FingeringMapList::selectPreviousMapping()
{
    // Only positive ids are taken: after a file load it holds -1, meaning no earlier entry.
    if (const int previous = previousMappingId.load(); previous > 0)
        selectMappingById (previous);
}

void FingeringMapList::applySelectedMapping (bool withFingering) noexcept
{
    const int index = selectedIndex();
    const auto entry = entryAt (index);
    // An index outside the published list applies nothing and leaves both remembered ids
    // unchanged.
    if (entry.id == 0)
        return;

    // The outgoing id becomes the previous one, which selectPreviousMapping and an empty selection
    // in parameterChanged return to.
    previousMappingId.store (selectedMappingId.load());
    selectedMappingId.store (entry.id);
    // The note is stored relative to fondamental; the sum is clamped to the note parameter's
    // range.
    sensorNote.setValue (
        juce::jlimit (VornNoteParameter::lowest, VornNoteParameter::highest, fondamental.getValue() + entry.note),
        true);
    sensorPitch.setValue (entry.pitch, true);
    // Bit n of value sets hole n's fingering switch; a clear bit n in mask turns hole n's ignore
    // switch on. With value 5 and mask 255, holes 0 and 2 are closed and none ignored.
    for (size_t hole = 0; hole < 8; ++hole)
    {
        if (withFingering)
            fingerings[hole]->setValue ((entry.value & (1 << hole)) != 0, true);
        ignores[hole]->setValue ((entry.mask & (1 << hole)) == 0, true);
    }
}

void FingeringMapList::parameterChanged (VornParameter* parameter)
{
    if (parameter == &mappingList)
    {
        // No selection names no file: nothing to load.
        if (const auto name = getSelectedFileName(); name.isNotEmpty())
            loadChosenMappingFile (name);
        return;
    }
    if (parameter == &sensorMapping)
    {
        if (selectedIndex() < 0)
        {
            // Clearing the selection falls back to the previous entry when there is one, instead
            // of leaving none.
            if (previousMappingId.load() > 0)
                selectMappingById (previousMappingId.load());
            return;
        }
        applySelectedMapping (true);
        if (const auto* entry = selectedEntry())
            preview (true, fondamental.getValue() + entry->note, entry->pitch);
        return;
    }

    // Below here, the changed parameter edits the selected entry; with no entry selected the
    // change is not stored.
    auto* entry = selectedEntry();
    if (entry == nullptr)
        return;

    if (parameter == &sensorPitch)
    {
        entry->pitch = static_cast<int> (sensorPitch.getValue());
        // pitch is read before rebuildMappingList, because the sort can leave entry pointing at
        // another element.
        const int pitch = entry->pitch;
        rebuildMappingList (true);
        preview (false, 0, pitch);
        return;
    }
    if (parameter == &sensorNote)
    {
        // Stored relative to fondamental, as applySelectedMapping adds it back.
        entry->note = sensorNote.getValue() - fondamental.getValue();
        const int pitch = entry->pitch;
        rebuildMappingList (true);
        preview (true, sensorNote.getValue(), pitch);
        return;
    }

    for (size_t hole = 0; hole < 9; ++hole)
    {
        // A ninth hole has no place in an 8-bit fingering: its switches change nothing.
        const int bit = 1 << hole;
        if (parameter == fingerings[hole])
        {
            // hole 8 has no bit in value or mask, so its switches only trigger a rebuild.
            if (hole < 8)
                entry->value = fingerings[hole]->getValue() ? entry->value | bit : entry->value & ~bit;
            rebuildMappingList (true);
            return;
        }
        if (parameter == ignores[hole])
        {
            if (hole < 8)
            {
                // An ignored hole clears its mask bit; wildcards counts the cleared bits, so mask
                // 251 (seven bits set) gives 1.
                entry->mask = ignores[hole]->getValue() ? entry->mask & ~bit : entry->mask | bit;
                entry->wildcards = 8 - juce::countNumberOfBits (static_cast<juce::uint32> (entry->mask));
            }
            rebuildMappingList (true);
            return;
        }
    }
}

void FingeringMapList::appendAndSelect (FingeringMapping entry)
{
    // A fresh id keeps a duplicate apart from its source when selecting by id.
    entry.id = FingeringMapping::nextId();
    const int id = entry.id;
    mappings.push_back (std::move (entry));
    // The sort decides where the new entry lands, so it is selected by id afterwards rather than
    // by index.
    rebuildMappingList (false);
    selectMappingById (id);
}

void FingeringMapList::addMappingFor (int fingering)
{
    FingeringMapping entry;
    // Mask 255 counts every hole, so the new entry matches exactly this fingering; the entry is
    // filled from the text form.
    entry.setFingeringText (FingeringMapping::fingeringToText (fingering, 255, 'O'));
    appendAndSelect (entry);
}

void FingeringMapList::duplicateMapping()
{
    if (auto* entry = selectedEntry())
        appendAndSelect (*entry);
}

void FingeringMapList::deleteMapping()
{
    const int index = selectedIndex();
    // An out-of-range index erases nothing, but the list is still rebuilt and item 1 selected.
    if (index >= 0 && index < static_cast<int> (mappings.size()))
        mappings.erase (mappings.begin() + index);
    rebuildMappingList (false);
    sensorMapping.selectId (1, false);
}

//==============================================================================
void FingeringMapList::listMappingFiles()
{
    // The chosen name is read before the items are replaced, so the same file can be selected
    // again.
    const auto remembered = getSelectedFileName();

    listedFiles = LibraryScan::findFiles (libraryFolder, true,
                                          [] (const juce::String& name) { return name.endsWithIgnoreCase (".krm"); });

    int keep = -1;
    {
        const VornEnumParameter::Refill refill (mappingList);
        mappingList.clearItems();
        for (int i = 0; i < listedFiles.size(); ++i)
        {
            const auto name = listedFiles[i].getFileName();
            // Ids start at 2, leaving id 1 free to stand for no map.
            mappingList.addItem (i + 2, name);
            if (remembered.isNotEmpty() && name == remembered)
                keep = i + 2;
        }
    }

    // When the remembered file is gone the list shows no map rather than another file.
    if (keep != -1)
        mappingList.selectId (keep, true);
    else if (mappingList.getNumItems() > 0)
        mappingList.selectId (1, false); // no item has id 1: the list shows no map
    mappingList.bumpListVersion();
}

juce::File FingeringMapList::mappingFileNamed (const juce::String& name) const
{
    // A listed file takes the name first; otherwise the name is tried directly in the library
    // folder, and loadMappingFile checks the result.
    for (const auto& file : listedFiles)
        if (file.getFileName() == name)
            return file;
    return libraryFolder.getChildFile (name);
}

Status FingeringMapList::loadMappingFile (const juce::String& name)
{
    const auto file = mappingFileNamed (name);
    // A name from a preset or screen must not reach outside the library
    // folder, by its path or by where its links lead.
    if (name.isEmpty() || !file.isAChildOf (libraryFolder))
        return Status::fail (Messages::notAMapFile (name));
    // The checks run in this order: name inside the folder by path, file present, then links
    // resolving inside the folder.
    if (!file.exists())
        return Status::fail (Messages::noSuchMapFile (file.getFullPathName()));
    if (!LibraryScan::isInside (file, libraryFolder))
        return Status::fail (Messages::mapLeadsOutside (file.getFullPathName()));

    Message error;
    std::vector<Message> refused;
    auto entries = KorvelFiles::readMapping (file, error, &refused);
    if (!entries.has_value())
        return Status::fail (Messages::fileProblem (file.getFileName(), error));
    // Refused entries only warn: the rest of the file still replaces the current list.
    if (!refused.empty())
        Alerts::showWarning (Messages::fingeringEntriesRefusedTitle(),
                             Messages::fingeringEntriesRefused (file.getFullPathName(), KorvelFiles::noteLimit,
                                                                KorvelFiles::lowestPitch, KorvelFiles::highestPitch,
                                                                Alerts::lines (refused)));

    mappings = std::move (*entries);
    // Each entry gets a fresh id, so ids from an earlier list never match these.
    for (auto& entry : mappings)
        entry.id = FingeringMapping::nextId();
    // Both remembered ids are reset so selectPreviousMapping cannot reach an entry of the replaced
    // list.
    selectedMappingId.store (-1);
    previousMappingId.store (-1);
    sensorMapping.selectId (-1, true);
    rebuildMappingList (false);
    sensorMapping.selectId (1, false);
    return Status::ok();
}

void FingeringMapList::loadChosenMappingFile (const juce::String& name)
{
    // Failure is reported in a warning instead of being returned.
    if (auto loaded = loadMappingFile (name); loaded.failed())
        Alerts::showWarning (Messages::fingeringMapNotReadTitle(), loaded.getMessage());
}

Status FingeringMapList::saveMappingFile (const juce::File& file)
{
    auto result = KorvelFiles::writeMapping (file, mappings);
    if (result.failed())
        return result;

    const auto name = file.getFileName();
    // After saving under a new name the file list is read again and the saved file selected by its
    // label.
    if (getSelectedFileName() != name)
    {
        listMappingFiles();
        for (int i = 0; i < mappingList.getNumItems(); ++i)
            if (mappingList.getItemLabel (i) == name)
            {
                mappingList.selectId (mappingList.getItemId (i), false);
                break;
            }
    }
    return result;
}

FingeringMapList::DeviceTables FingeringMapList::computeDeviceTables (int baseKey) const
{
    DeviceTables tables;
    // Every 8-bit fingering gets the key and pitch of its best entry; fingerings without one keep
    // DeviceTables' defaults.
    for (int held = 0; held < 256; ++held)
    {
        const int index = FingeringMapping::bestFor (mappings, held);
        if (index < 0)
            continue;
        const auto& entry = mappings[(size_t)index];
        // The key wraps to 7 bits: base 62 with note 70 gives 132 & 127 = 4.
        tables.keys[(size_t)held] = (baseKey + entry.note) & 127;
        tables.pitches[(size_t)held] = entry.pitch;
    }
    return tables;
}

void FingeringMapList::sendFingeringTable (int baseKey)
{
    if (!DefaultMidiOutput::isAvailable())
        return;

    // A fingering no entry matches gets key 0, which no chanter plays.
    const auto tables = computeDeviceTables (baseKey);
    for (int held = 0; held < 256; ++held)
    {
        const int pitch = tables.pitches[(size_t)held];
        // Data bytes hold only 7 bits: 0x5F sends fingerings 0..127 and 0x5E sends 128..255 by
        // their low 7 bits (200 is sent as 0x5E, 72), and pitch is split into high and low 7 bits
        // (300 becomes 2, 44).
        juce::uint8 data[5] { static_cast<juce::uint8> (held < 128 ? 0x5F : 0x5E),
                              static_cast<juce::uint8> (held & 127),
                              static_cast<juce::uint8> (tables.keys[(size_t)held]),
                              static_cast<juce::uint8> ((pitch >> 7) & 127), static_cast<juce::uint8> (pitch & 127) };
        const auto sent = juce::Time::getMillisecondCounter();
        DefaultMidiOutput::send (juce::MidiMessage::createSysExMessage (data, 5));
        // Each message waits tableMessageMilliseconds before the next, so the call blocks for 256
        // such waits.
        while (juce::Time::getMillisecondCounter() - sent < (juce::uint32)tableMessageMilliseconds)
            juce::Thread::sleep (1);
    }
}

namespace
{
// Writes a C array declaration, 16 values per line with commas between them.
juce::String arrayText (const char* name, const std::array<int, 256>& values)
{
    juce::String text;
    text << "static const int " << name << "[256] = {";
    for (size_t i = 0; i < values.size(); ++i)
        text << (i % 16 == 0 ? "\n    " : " ") << values[i] << (i + 1 < values.size() ? "," : "");
    text << "\n};\n";
    return text;
}
} // namespace

Status FingeringMapList::exportFingeringTables (const juce::File& file, int baseKey, juce::String& analysis) const
{
    const auto tables = computeDeviceTables (baseKey);

    juce::String text;
    // The text holds the same tables sendFingeringTable sends for this baseKey.
    text << "// Sensor chanter fingering tables: index = fingering (bit n = hole n + 1 closed).\n"
         << "// Key " << baseKey << " + the entry's note, 0 where no entry matches; pitch-wheel offset.\n"
         << arrayText ("fingeringKeys", tables.keys) << arrayText ("fingeringPitches", tables.pitches);

    // Which entry each fingering reaches, to find fingerings left without a
    // note and entries that a better match always hides.
    std::vector<int> reached (mappings.size(), 0);
    juce::StringArray unmatched;
    for (int held = 0; held < 256; ++held)
    {
        const int index = FingeringMapping::bestFor (mappings, held);
        if (index < 0)
            unmatched.add (FingeringMapping::fingeringToText (held, 255, 'O'));
        else
            ++reached[(size_t)index];
    }

    // The analysis is rebuilt from scratch and is filled even when writing the file fails.
    analysis.clear();
    analysis << "Fingering map: " << (int)mappings.size() << " entries, " << (256 - unmatched.size())
             << " of 256 fingerings matched\n";
    if (!unmatched.isEmpty())
        analysis << "Fingerings without an entry (" << unmatched.size() << "): " << unmatched.joinIntoString (" ")
                 << "\n";
    int hidden = 0;
    // An entry reached by no fingering is always hidden by a better match.
    for (size_t i = 0; i < mappings.size(); ++i)
        if (reached[i] == 0)
        {
            analysis << "Entry no fingering reaches: "
                     << FingeringMapping::fingeringToText (mappings[i].value, mappings[i].mask, 'O') << " note "
                     << mappings[i].note << " pitch " << mappings[i].pitch << "\n";
            ++hidden;
        }
    if (hidden == 0)
        analysis << "Every entry is reached by at least one fingering\n";

    // The parent folder is created first, so saving into a new folder can succeed.
    file.getParentDirectory().createDirectory();
    const auto bytes = Utf8Text::bytesOf (text);
    return SafeFileWriter::write (file, bytes.data(), bytes.size());
}
