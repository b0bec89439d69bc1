/*
 * Binds the chanter's parameters to the voice's notes and keeps the lists of instruments, samples
 * and notes, and the selected note's settings, in step with them. A second, harmony voice maps
 * each played note through the working transposer map, filled from a harmony table or edited by
 * hand. That fitted note sounds alongside channel 0. Parameter changes that arrive off the message
 * thread are stored and posted, and runRequests later carries them out on that thread.
 */
#include "engine/VornChanterSource.h"

#include "OwnMessageBuilders.h"

#include "base/NumberText.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "platform/Alerts.h"
#include "platform/MessageThread.h"
#include "platform/XmlFiles.h"

namespace
{
constexpr double defaultPresence = 0.316228;
// Harmony list item ids are the table id plus itemIdOffset, so the custom table has this id.
constexpr int customHarmonyItemId = HarmonyTables::customId + HarmonyTables::itemIdOffset;
constexpr int firstTableItemId = HarmonyTables::itemIdOffset;
} // namespace

VornChanterSource::VornChanterSource (VornParameterManager& manager)
    : VornVoiceSource (true, 2)
    , fundamental (manager.requireParameter<VornNoteParameter> ("FONDAMENTAL"))
    , instrumentList (manager.requireParameter<VornStringEnumParameter> ("CHANTER_LIST"))
    , tuning (manager.requireParameter<VornDoubleParameter> ("CHANTER_TUNING"))
    , gain (manager.requireParameter<VornDoubleParameter> ("CHANTER_GAIN"))
    , noteList (manager.requireParameter<VornNoteEnumParameter> ("CHANTER_NOTE"))
    , sampleList (manager.requireParameter<VornStringEnumParameter> ("CHANTER_SAMPLE"))
    , side (manager.requireParameter<VornDoubleParameter> ("CHANTER_SIDE"))
    , secondNote (manager.requireParameter<VornNoteEnumParameter> ("CHANTER_SECOND_NOTE"))
    , secondDetune (manager.requireParameter<VornDoubleParameter> ("CHANTER_SECOND_DETUNE"))
    , harmony (manager.requireParameter<VornStringEnumParameter> ("CHANTER_SECOND_HARMONY"))
    , secondActive (manager.requireParameter<VornBoolParameter> ("CHANTER_SECOND_ACTIVE"))
    , secondPresence (manager.requireParameter<VornDoubleParameter> ("CHANTER_SECOND_PRESENCE"))
    , presetModified (manager.requireParameter<VornBoolParameter> ("PRESET_MODIFIED"))
{
    // The source becomes each parameter's owner; the destructor clears ownership only where it
    // still holds it.
    for (VornParameter* p : std::initializer_list<VornParameter*> {
             &fundamental, &instrumentList, &tuning, &gain, &noteList, &sampleList, &side, &secondNote, &secondDetune,
             &harmony, &secondActive, &secondPresence })
        p->setOwner (this);

    // Both lists start empty; addInstrument and rebuildSampleList fill them.
    instrumentList.clearItems();
    sampleList.clearItems();
    instrumentList.bumpListVersion();
    sampleList.bumpListVersion();

    harmony.clearItems();
    for (int i = 0; i < tables.size(); ++i)
        harmony.addItem (tables[i].getId() + HarmonyTables::itemIdOffset, tables[i].getName());
    harmony.selectId (customHarmonyItemId, true);
    harmony.bumpListVersion();

    // Notifying: the working map takes the first table's pairs.
    harmony.selectId (firstTableItemId, false);
}

VornChanterSource::~VornChanterSource()
{
    for (VornParameter* p : std::initializer_list<VornParameter*> {
             &fundamental, &instrumentList, &tuning, &gain, &noteList, &sampleList, &side, &secondNote, &secondDetune,
             &harmony, &secondActive, &secondPresence })
        if (p->getOwner() == this)
            p->setOwner (nullptr);
}

//==============================================================================
void VornChanterSource::saveToXml (juce::XmlElement& preset) const
{
    saveVoice (preset);

    auto* element = preset.createNewChildElement ("SECOND_VOICE");
    element->setAttribute ("ACTIVE", secondActive.getValue() ? "1" : "0");
    // HARMONY holds the table id. A map's pairs are written only for the custom table, since any
    // other table is rebuilt from its id on load.
    element->setAttribute ("HARMONY", harmony.getSelectedId() - HarmonyTables::itemIdOffset);
    element->setAttribute ("PRESENCE", NumberText::general (secondPresence.getValue(), 20));
    if (tables[selectedTable].getId() == HarmonyTables::customId)
        workingMap.get().saveToXml (*element);
}

void VornChanterSource::loadSecondVoice (const juce::XmlElement* element)
{
    if (element != nullptr)
    {
        secondActive.setValue (element->getBoolAttribute ("ACTIVE", false), true);
        secondPresence.setValueQuantised (element->getDoubleAttribute ("PRESENCE", defaultPresence), true);
        // An id beyond the tables selects none, as any unknown id does.
        const auto stored = XmlFiles::readIntAttribute (*element, "HARMONY", 0).value_or (-1);
        // The clamp keeps adding the offset from overflowing for huge stored values. An
        // unparseable attribute becomes -1.
        harmony.selectId (juce::jlimit (-1000, 1000, stored) + HarmonyTables::itemIdOffset, true);
        // selectHarmony warns and keeps the table in force when no table has the selected id.
        selectHarmony (harmony.getSelectedId() - HarmonyTables::itemIdOffset);

        // Only the first Transposer child is read, and it overwrites the pairs the table just
        // assigned.
        for (auto* child : element->getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("Transposer"))
            {
                workingMap.publishEdited ([child] (Transposer& map) { map.loadFromXml (*child); });
                break;
            }
    }
    else
    {
        // With no element, the second voice is off, at the default presence, on the first table.
        secondActive.setValue (false, false);
        secondPresence.setValueQuantised (defaultPresence, true);
        harmony.selectId (firstTableItemId, true);
        selectHarmony (0);
    }
    // For a table other than the custom one, this reassigns that table's pairs before rebuilding
    // the second-note list.
    rebuildSecondVoice();
}

void VornChanterSource::selectHarmony (int tableId)
{
    const int index = tables.indexOfId (tableId);
    if (index < 0)
    {
        Alerts::showWarning (Messages::cornavoxTitle(), Messages::harmonyNotFound());
        return;
    }
    // The table index is kept only after the id is found, so a failed lookup changes nothing.
    selectedTable = index;
    rebuildSecondVoice();
    harmony.selectId (tableId + HarmonyTables::itemIdOffset, true);
}

//==============================================================================
int VornChanterSource::foldIntoRange (int playedNote) const noexcept
{
    // The note itself, then an octave below, then an octave above; -1 when the voice has none of
    // them. Example: for 74 when only 62 exists, 62.
    for (int candidate : { playedNote, playedNote - 12, playedNote + 12 })
        if (hasNote (candidate))
            return candidate;
    return -1;
}

int VornChanterSource::fitNoteToScale (int playedNote) const noexcept
{
    // Example: fundamental 60, transposition 2 and played note 67 give a distance of 5. A map
    // offset of 4 for that distance yields 71, which is then folded.
    const int fromFundamental = playedNote - (fundamentalNumber() + getTransposition());
    return foldIntoRange (playedNote + workingMap.offsetForNote (fromFundamental));
}

void VornChanterSource::rebuildSecondVoice()
{
    if (tables[selectedTable].getId() != HarmonyTables::customId)
    {
        const auto& table = tables[selectedTable];
        workingMap.publishEdited ([&table] (Transposer& map) { map.assignPairs (table); });
    }

    {
        // The refill guard lasts only while the items change; the version bump and the selection
        // come after it ends.
        const VornEnumParameter::Refill refill (secondNote);
        secondNote.clearItems();
        const int count = getNumNotes();
        for (int i = 0; i < count; ++i)
            secondNote.addItem (i + 1, fitNoteToScale (getPlayedNote (i)), 0);
    }
    secondNote.selectId (noteList.getSelectedId(), false);
    secondNote.bumpListVersion();
}

void VornChanterSource::rebuildNoteList()
{
    {
        const VornEnumParameter::Refill refill (noteList);
        noteList.clearItems();
        const int count = getNumNotes();
        for (int i = 0; i < count; ++i)
            noteList.addItem (i + 1, getPlayedNote (i), getNoteTransposition (i) != 0 ? 1 : 0);
    }
    noteList.bumpListVersion();
    // The first note is selected, and the second voice is rebuilt because its items follow this
    // list.
    noteList.selectId (1, false);
    rebuildSecondVoice();
}

void VornChanterSource::rebuildSampleList()
{
    const int instrument = instrumentList.getSelectedId() - 1;
    {
        const VornEnumParameter::Refill refill (sampleList);
        sampleList.clearItems();
        for (int j = 0; j < getSampleCount (instrument); ++j)
            sampleList.addItem (j + 1, getSampleName (instrument, j));
    }
    sampleList.bumpListVersion();
}

void VornChanterSource::refreshSelectedNote()
{
    // With no selection (id 0), i is -1, getNote returns nullptr and the harmony selection is
    // cleared.
    const int i = noteList.getSelectedId() - 1;
    auto* note = getNote (0, i);
    if (note == nullptr)
    {
        secondNote.selectId (-1, true);
        return;
    }

    gain.setValue (note->getGain(), true);
    sampleList.selectId (note->getSampleIndex() + 1, true);
    const double base = getBaseFrequency (i);
    // The tuning range spans 10 % either side of the base frequency, in steps of 0.01.
    tuning.setRange (0.9 * base, 1.1 * base, 0.01);
    tuning.setValue (getNaturalFrequency (i), true);
    secondNote.selectId (i + 1, true);
    // The detune is the harmony note minus the played note, both read under the same item id.
    secondDetune.setValue (secondNote.getNoteForId (i + 1) - noteList.getNoteForId (i + 1), true);
}

//==============================================================================
void VornChanterSource::startNote (int index, int channel)
{
    // Only channel 0 drives the selection and the harmony note; other channels pass straight to
    // the voice.
    if (channel != 0)
    {
        VornVoiceSource::startNote (index, channel);
        return;
    }

    noteList.selectId (index + 1, false);
    VornVoiceSource::startNote (index, 0);
    noteOn (fitNoteToScale (getPlayedNote (index)), 1);
}

void VornChanterSource::stopNote (int index, int channel)
{
    if (channel != 0)
    {
        VornVoiceSource::stopNote (index, channel);
        return;
    }

    // No item has id 0: the selection becomes none.
    noteList.selectId (0, false);
    VornVoiceSource::stopNote (index, 0);
    // The harmony note is worked out again here, so it matches the one started only while the map
    // and transposition are unchanged.
    noteOff (fitNoteToScale (getPlayedNote (index)), 1);
}

void VornChanterSource::setTransposition (int semitones)
{
    VornVoiceSource::setTransposition (semitones);
    // On the message thread the notes are republished at once; elsewhere a flag and a posted
    // request defer it to runRequests.
    if (MessageThread::isCurrent())
    {
        republishNotes();
        return;
    }
    notesToRepublish.store (true);
    requests.request (1);
}

void VornChanterSource::republishNotes()
{
    publishFundamental();
    rebuildNoteList();
    rebuildSampleList();
    refreshSelectedNote();
}

void VornChanterSource::runRequests()
{
    // exchange clears the flag, so any number of posted requests bring a single republish.
    if (notesToRepublish.exchange (false))
        republishNotes();

    // Only the last stored harmony id is applied, and the sentinel is put back.
    if (const int id = harmonyRequest.exchange (noHarmonyRequest); id != noHarmonyRequest)
    {
        selectHarmony (id);
        markModified();
    }
}

bool VornChanterSource::addInstrument (const juce::String& fileName, const LibraryEntry* library)
{
    if (!VornVoiceSource::addInstrument (fileName, library))
        return false;
    // The item id is the new instrument count, that is, the added instrument's 1-based index.
    instrumentList.addItem (getNumInstruments(), getInstrumentName (getNumInstruments() - 1));
    instrumentList.bumpListVersion();
    return true;
}

void VornChanterSource::updateParameters()
{
    // The instrument list follows the instrument of the first note.
    instrumentList.selectId (getFirstNoteInstrument() + 1, true);
    // New notes take the side setting in force (it is not part of a voice).
    applySide();
    republishNotes();
}

void VornChanterSource::publishFundamental()
{
    fundamental.setValue (fundamentalNumber() + getTransposition(), false);
}

void VornChanterSource::applySide()
{
    // A percentage: 10 % makes the top note 1.1 and the bottom note 0.9 times its gain.
    const auto factor = static_cast<float> (side.getValue() / 100.0);
    for (int c = 0; c < getNumChannels(); ++c)
        for (int i = 0; i < getNumNotes(); ++i)
            getNote (c, i)->setSideFactor (factor);
}

void VornChanterSource::markModified()
{
    presetModified.setValue (true, false);
}

//==============================================================================
void VornChanterSource::parameterChanged (VornParameter* parameter)
{
    // Read before any branch runs, so every branch works on the note selected when the change
    // arrived.
    const int selected = noteList.getSelectedId() - 1;

    if (parameter == &side)
    {
        applySide();
        markModified();
    }
    if (parameter == &instrumentList)
    {
        rebuildNoteList();
        rebuildSampleList();
        markModified();
    }
    if (parameter == &noteList)
        refreshSelectedNote();
    if (parameter == &gain)
    {
        // The gain goes to the selected note on every channel that has it.
        for (int c = 0; c < getNumChannels(); ++c)
            if (auto* note = getNote (c, selected))
                note->setGain (static_cast<float> (gain.getValue()));
        markModified();
    }
    if (parameter == &tuning)
    {
        setNaturalFrequency (selected, tuning.getValue());
        markModified();
    }
    if (parameter == &sampleList)
    {
        // With no note selected, the sample change is only reported.
        if (selected < 0)
        {
            printLine (juce::CharPointer_UTF8 ("pas de note s\xc3\xa9lectionn\xc3\xa9"
                                               "e"));
        }
        else
        {
            replaceNoteSample (selected, getFirstNoteInstrument(), sampleList.getSelectedId() - 1);
            refreshSelectedNote();
            markModified();
        }
    }
    if (parameter == &instrumentList)
    {
        // This second branch for the instrument list switches the instrument, then rebuilds the
        // notes and refreshes the selected note for it.
        changeInstrument (instrumentList.getSelectedId() - 1);
        rebuildNoteList();
        refreshSelectedNote();
    }
    if (parameter == &harmony)
    {
        const int id = harmony.getSelectedId() - HarmonyTables::itemIdOffset;
        // Off the message thread, the id is stored and a request posted; runRequests applies it.
        if (MessageThread::isCurrent())
        {
            selectHarmony (id);
            markModified();
        }
        else
        {
            harmonyRequest.store (id);
            requests.request (1);
        }
    }
    if (parameter == &secondActive || parameter == &secondPresence)
        markModified();
    if (parameter == &secondDetune && getNote (0, selected) != nullptr)
    {
        // The selected note's harmony becomes the player's own: the working map
        // takes the edit and the custom table is selected, so it stays.
        const int played = noteList.getNoteForId (selected + 1);
        // Example: played note 67, fundamental 60 and detune 4 store offset 4 at distance 7, so
        // the harmony becomes 71 if the voice has it, else that note folded by an octave.
        const int offset = juce::roundToInt (secondDetune.getValue());
        workingMap.publishEdited ([&] (Transposer& map)
                                  { map.setNoteMapping (played - fundamental.getValue(), offset); });
        secondNote.setNoteForId (selected + 1, fitNoteToScale (played));
        markModified();
        harmony.selectId (customHarmonyItemId, false);
        // A sounding voice gets its harmony note again at the new pitch.
        if (isSounding())
            noteOn (fitNoteToScale (played), 1);
    }
}

//==============================================================================
void VornChanterSource::copyChordFromSpare()
{
    printLine ("Debut de la duplication d'accord");

    // Without a spare fundamental, only the parameters are refreshed.
    const auto* spareFundamental = getSpareNote (getSpareFundamentalIndex());
    if (spareFundamental == nullptr)
    {
        updateParameters();
        return;
    }
    const int spareNumber = numberOf (*spareFundamental);

    // The fundamental keeps the distance below the reference note it had there.
    const int count = getNumNotes();
    // The loop takes the first note whose distance below the reference equals the spare's.
    // Example: spare reference 72 and spare fundamental 60 give 12, so with reference 74 the note
    // 62 becomes the fundamental.
    const int reference = getReferenceNote() - getTransposition();
    for (int i = 0; i < count; ++i)
        if (reference - getNoteNumber (i) == getSpareReferenceNote() - spareNumber)
        {
            printLine ("Ancienne fondamentale : " + juce::String (fundamentalNumber()));
            setFundamentalIndex (i);
            printLine ("Nouvelle fondamentale : " + juce::String (getNoteNumber (i)));
            break;
        }

    // Every note takes over the other preset's frequency ratio to its fundamental.
    const double spareBase = naturalFrequencyOf (*spareFundamental);
    const double base = getNaturalFrequency (getFundamentalIndex());
    const int fundamentalAt = fundamentalNumber();
    // The check keeps the ratio from dividing by zero; notes with no matching spare interval keep
    // their frequency.
    if (spareBase > 0.0)
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < getNumSpareNotes(); ++j)
                if (numberOf (*getSpareNote (j)) - spareNumber == getNoteNumber (i) - fundamentalAt)
                {
                    setNaturalFrequency (i, base * naturalFrequencyOf (*getSpareNote (j)) / spareBase);
                    break;
                }

    // Republishes the notes and lists and applies the side setting to the changed notes.
    updateParameters();
}
