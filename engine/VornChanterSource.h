#pragma once

#include "engine/HarmonyTables.h"
#include "engine/VornVoiceSource.h"
#include "midi/PublishedNoteMap.h"
#include "platform/DeferredWork.h"

#include <juce_events/juce_events.h>

class VornBoolParameter;
class VornDoubleParameter;
class VornNoteEnumParameter;
class VornNoteParameter;
class VornParameterManager;
class VornStringEnumParameter;

/** The chanter: a mono chanter voice with two channels, channel 0 the melody and
    channel 1 the second voice. When the melody starts a note, the second voice
    starts the note the working map gives for it, folded by an octave into the
    chanter's range.

    The working map is a copy of the selected harmony table, or the player's own
    pairs while the custom table is selected; it counts from the fundamental.
    The chanter publishes its notes, instruments, samples and the selected note's
    gain and tuning through the chanter parameters and applies edits of them:
    "FONDAMENTAL", "CHANTER_LIST", "CHANTER_NOTE", "CHANTER_SAMPLE",
    "CHANTER_GAIN", "CHANTER_TUNING", "CHANTER_SIDE", "CHANTER_SECOND_NOTE",
    "CHANTER_SECOND_DETUNE", "CHANTER_SECOND_HARMONY", "CHANTER_SECOND_ACTIVE",
    "CHANTER_SECOND_PRESENCE" (it owns them) and "PRESET_MODIFIED" (it sets it).

    Threads: a melody note on or off (audio thread) selects in "CHANTER_NOTE" and
    publishes the selected note's values with quiet sets, which do not allocate.
    What rebuilds a list or edits the working map runs on the message thread:
    called from another thread (a transposition or a harmony choice driven by
    MIDI), the notes change at once and the lists follow on the message thread.
*/
class VornChanterSource : public VornVoiceSource
{
public:
    /** CT: claims the chanter parameters of manager (the engine's) and selects
        the first stored harmony table. */
    explicit VornChanterSource (VornParameterManager& manager);
    ~VornChanterSource() override;

    /** CT: appends the VOICE element, then the SECOND_VOICE element (ACTIVE,
        HARMONY, PRESENCE, and the working map as a "Transposer" child while the
        custom table is selected). */
    void saveToXml (juce::XmlElement& preset) const;

    /** CT: applies a SECOND_VOICE element; nullptr (a preset without one) turns
        the second voice off at presence 0.316228 with "Simple quinte/5th". A
        HARMONY naming no table shows "Chanter harmony not found". */
    void loadSecondVoice (const juce::XmlElement* secondVoice);

    /** CT: selects the harmony table with this id and rebuilds the second-voice
        notes; "Chanter harmony not found" when there is none. */
    void selectHarmony (int tableId);

    /** ANY: the second-voice note (a MIDI note) for the melody's MIDI note
        playedNote: its harmony by the working map, or an octave lower or higher
        where the chanter lacks it; -1 when none of the three can be played. */
    int fitNoteToScale (int playedNote) const noexcept;

    /** CT: after loadSpareVoice with another preset's chanter: the fundamental
        keeps its distance below the reference note from that preset, and the
        notes take over its tuning ratios on their own fundamental. */
    void copyChordFromSpare();

    /** CT: the harmony tables, the index of the selected one, and the working map. */
    const HarmonyTables& getHarmonyTables() const noexcept { return tables; }
    int getSelectedTableIndex() const noexcept { return selectedTable; }
    const Transposer& getWorkingMap() const noexcept { return workingMap.get(); }

    /** CT: refill "CHANTER_NOTE" (then select note 1), "CHANTER_SAMPLE" and
        "CHANTER_SECOND_NOTE" from the notes. */
    void rebuildNoteList();
    void rebuildSampleList();
    void rebuildSecondVoice();

    /** ANY: publishes the values of the note selected in "CHANTER_NOTE", quietly. */
    void refreshSelectedNote();

    /** Channel 0 also selects the note in "CHANTER_NOTE" and starts (stops) its
        harmony on channel 1. */
    void startNote (int index, int channel) override;
    void stopNote (int index, int channel) override;

    /** ANY: also republishes "FONDAMENTAL" and the lists, on the message thread. */
    void setTransposition (int semitones) override;

    /** CT: a new instrument also becomes an item of "CHANTER_LIST". */
    bool addInstrument (const juce::String& fileName, const LibraryEntry* library) override;

    /** CT: publishes every chanter parameter after a voice load. */
    void updateParameters() override;

    /** The parameter rules: edits of the chanter parameters reach the notes. */
    void parameterChanged (VornParameter* parameter) override;

private:
    void runRequests();
    void republishNotes();

    int foldIntoRange (int playedNote) const noexcept;
    int fundamentalNumber() const noexcept { return getNoteNumber (getFundamentalIndex()); }
    void applySide();
    void publishFundamental();
    void markModified();

    VornNoteParameter& fundamental;
    VornStringEnumParameter& instrumentList;
    VornDoubleParameter& tuning;
    VornDoubleParameter& gain;
    VornNoteEnumParameter& noteList;
    VornStringEnumParameter& sampleList;
    VornDoubleParameter& side;
    VornNoteEnumParameter& secondNote;
    VornDoubleParameter& secondDetune;
    VornStringEnumParameter& harmony;
    VornBoolParameter& secondActive;
    VornDoubleParameter& secondPresence;
    VornBoolParameter& presetModified;

    HarmonyTables tables;
    int selectedTable = 0;
    PublishedNoteMap workingMap;

    // Work asked for off the message thread, done there.
    static constexpr int noHarmonyRequest = -1000;
    std::atomic<bool> notesToRepublish { false };
    std::atomic<int> harmonyRequest { noHarmonyRequest };
    DeferredWork requests { [this] (unsigned) { runRequests(); } };
};
