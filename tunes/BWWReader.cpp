/*
 * Runs the tune player: it loads ".bww" notation or ".mid" files on the message thread, turns them
 * into one note per audio block on the audio thread, and mirrors its state into the PLAYER_
 * parameters. A load raises loading, pauses, waits for the block boundary and clears the tune
 * before a reader rebuilds it, so nextNote returns silence while the TuneModel or MIDI sequence
 * changes. nextNote hands each block to stepBwwPlayer, which walks note entries and takes grace
 * time out of the next melody note, or to stepMidiPlayer, which walks events by tick. When called
 * off the message thread, parameterChanged passes text updates, duration refreshes and listed
 * loads to the deferred lambda as item bits.
 */
#include "tunes/BWWReader.h"

#include "OwnMessageBuilders.h"

#include "engine/AudioThreadGate.h"
#include "engine/VornSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"
#include "platform/Alerts.h"
#include "platform/LibraryScan.h"
#include "platform/MessageThread.h"
#include "platform/RegularFile.h"
#include "platform/XmlFiles.h"
#include "tunes/BwwFileReader.h"
#include "tunes/MidiTuneFile.h"

#include <cmath>

namespace
{
// Item bits for deferred, distinct from positionTextItem (1) so several requests can be combined
// in one mask.
constexpr unsigned loadListedItem = 2u;
constexpr unsigned durationItem = 4u;

/** How long a load waits for an audio block under way to end. */
constexpr double blockWaitMilliseconds = 200.0;

/** List items start at this id; the position in the list follows. */
constexpr int firstFileId = 2;

// True only outside an audio block and on the message thread; with no MessageManager at all, any
// thread outside a block counts.
bool onMessageThreadOutsideBlock() noexcept
{
    return !AudioThreadGate::isInsideBlock()
        && (juce::MessageManager::getInstanceWithoutCreating() == nullptr || MessageThread::isCurrent());
}

/** A stored transposition, added to every note the player sends: one beyond
    +-127 semitones is refused with a warning and target keeps fallback. */
void readTransposition (const juce::XmlElement& settings, const char* name, std::atomic<int>& target, int fallback)
{
    // Example: a stored 200 is refused, target gets fallback, and the warning quotes at most the
    // first 40 characters of the raw attribute.
    constexpr int limit = 127;
    const auto value = XmlFiles::readIntAttribute (settings, name, fallback);
    if (value.has_value() && *value >= -limit && *value <= limit)
    {
        target.store (*value);
        return;
    }
    target.store (fallback);
    Alerts::showWarning (Messages::playerSettingsRefusedTitle(),
                         Messages::notATransposition (name, settings.getStringAttribute (name).substring (0, 40)));
}

/** Reads a tune file's bytes as every outside file is read (a regular file,
    of at most maximumBytes). One that cannot be read is said to be what it
    is ("a named pipe, not a regular file"), not a broken tune. */
bool readTuneBytes (const juce::File& file, juce::int64 maximumBytes, const Message& notReadTitle,
                    juce::MemoryBlock& bytes)
{
    // Returns false after warning, so callers only need to stop; the reason text comes from
    // RegularFile.
    const auto read = RegularFile::read (file, maximumBytes, bytes);
    if (read.failed())
        Alerts::showWarning (notReadTitle, Messages::fileProblem (file.getFullPathName(), read.getMessage()));
    return read.wasOk();
}
} // namespace

// Each reference is bound to a parameter the manager must already hold; the player keeps no
// copies.
BWWReader::BWWReader (VornParameterManager& manager, VornSource& owningEngine)
    : engine (owningEngine)
    , tempo (manager.requireParameter<VornDoubleParameter> ("PLAYER_TEMPO"))
    , articulation (manager.requireParameter<VornDoubleParameter> ("PLAYER_ARTICULATION"))
    , detune (manager.requireParameter<VornDoubleParameter> ("PLAYER_DETUNE"))
    , duration (manager.requireParameter<VornDoubleParameter> ("PLAYER_DURATION"))
    , position (manager.requireParameter<VornDoubleParameter> ("PLAYER_POSITION"))
    , positionSeconds (manager.requireParameter<VornDoubleParameter> ("PLAYER_POSITION_SEC"))
    , commentVersion (manager.requireParameter<VornDoubleParameter> ("PLAYER_COMMENT_VERSION"))
    , pitchBend (manager.requireParameter<VornDoubleParameter> ("PITCHBEND"))
    , lastFile (manager.requireParameter<VornStringParameter> ("PLAYER_LAST_FILE"))
    , lastFileName (manager.requireParameter<VornStringParameter> ("PLAYER_LAST_FILE_NAME"))
    , durationText (manager.requireParameter<VornStringParameter> ("PLAYER_DURATION_MIN"))
    , positionText (manager.requireParameter<VornStringParameter> ("PLAYER_POSITION_MIN"))
    , title (manager.requireParameter<VornStringParameter> ("PLAYER_TITLE"))
    , type (manager.requireParameter<VornStringParameter> ("PLAYER_TYPE"))
    , isPlaying (manager.requireParameter<VornBoolParameter> ("PLAYER_ISPLAYING"))
    , rewind (manager.requireParameter<VornBoolParameter> ("PLAYER_REWIND"))
    , fileList (manager.requireParameter<VornStringEnumParameter> ("PLAYER_FILE_LIST"))
    , deferred (
          [this] (unsigned items)
          {
              // Each bit in items is one deferred request, handled here on the message thread; a
              // listed load re-enters parameterChanged now that the thread is right.
              if ((items & positionTextItem) != 0)
                  positionText.setValue (TuneModel::formatPlayerTime (positionSeconds.getValue()), false);
              if ((items & durationItem) != 0)
                  showDuration();
              if ((items & loadListedItem) != 0)
                  parameterChanged (&fileList);
          })
{
    // These 13 parameters report their edits to parameterChanged; duration, pitchBend,
    // durationText and positionText are only written by the player and get no owner.
    for (VornParameter* p : std::initializer_list<VornParameter*> {
             &tempo, &articulation, &detune, &lastFile, &lastFileName, &isPlaying, &rewind, &position, &positionSeconds,
             &fileList, &title, &type, &commentVersion })
        p->setOwner (this);

    // The playing controls stay disabled until a load succeeds; setControlsEnabled turns them back
    // on.
    for (VornParameter* p :
         std::initializer_list<VornParameter*> { &detune, &articulation, &isPlaying, &rewind, &position })
        p->setEnabled (false);
    lastFile.setHidden (true);
    lastFileName.setHidden (true);

    tune.beatFactor = 1.0f;
    // Grace length is 4 / articulation tune units: the default articulation of 64 gives 0.0625.
    tune.graceLength = static_cast<float> (4.0 / articulation.getValue());

    // Builds the file list at start-up and either selects the file loaded last or clears the tune.
    refreshParameterList (&fileList);
}

BWWReader::~BWWReader()
{
    // clearTune waits for the audio block under way before the tune goes; detaching the owners
    // afterwards stops any further parameterChanged calls into a dying object.
    clearTune();
    for (VornParameter* p : std::initializer_list<VornParameter*> {
             &tempo, &articulation, &detune, &lastFile, &lastFileName, &isPlaying, &rewind, &position, &positionSeconds,
             &fileList, &title, &type, &commentVersion })
        p->setOwner (nullptr);
}

//==============================================================================
void BWWReader::waitWhilePaused()
{
    // Once paused, blocks no longer read the tune; the one under way may still.
    isPlaying.setValue (false, true);
    // The next nextNote call consumes this flag and returns silence; the wait is bounded by
    // blockWaitMilliseconds so a stalled audio thread cannot hang the load.
    silenceRequest.store (true);
    AudioThreadGate::waitForBlockBoundary (blockWaitMilliseconds);
}

void BWWReader::loadTuneFile (const juce::String& path)
{
    // A relative path is refused outright because it would depend on the working directory.
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return;
    const juce::File file (path);
    if (!file.existsAsFile())
        return;

    // loading stays set until the end of this method, so nextNote returns -1 for every block while
    // the tune is rebuilt.
    loading.store (true);
    waitWhilePaused();
    loadSucceeded.store (false);
    clearTune();

    // lastFileName is what getTuneFilePath returns and what refreshParameterList matches; both are
    // set even if the load then fails.
    lastFile.setValue (path, true);
    lastFileName.setValue (path, true);

    // The kind is chosen by extension alone, case-insensitively: "tempo.MID" loads as MIDI, and
    // any other name as notation.
    midi.store (path.endsWithIgnoreCase (".mid"));
    if (midi.load())
        loadMidi (file);
    else
        loadBww (file);

    const bool succeeded = loadSucceeded.load();
    // Articulation only affects notation tunes, so it stays disabled for MIDI.
    setControlsEnabled (succeeded, !midi.load());
    lastFile.setHidden (!succeeded);
    lastFileName.setHidden (!succeeded);
    if (succeeded)
        detune.setValueQuantised (midi.load() ? midiTransposition.load() : bwwTransposition.load(), true);

    // Bumped after every load, including failed ones, so anything watching it can refresh the
    // shown comments.
    commentVersion.setValueQuantised (commentVersion.getValue() + 1.0, true);
    loading.store (false);
}

void BWWReader::setControlsEnabled (bool enabled, bool forNotation)
{
    for (VornParameter* p : std::initializer_list<VornParameter*> { &isPlaying, &rewind, &detune, &position })
        p->setEnabled (enabled);
    articulation.setEnabled (enabled && forNotation);
}

void BWWReader::loadBww (const juce::File& file)
{
    // Reset before parsing so a notation file without a tempo plays at 60.
    tempo.setValueQuantised (60.0, true);
    tune.graceLength = static_cast<float> (4.0 / articulation.getValue());
    isPlaying.setValue (false, true);
    silenceRequest.store (false);
    type.setValue ("BWW", false);

    BwwFileReader reader (tune);
    juce::MemoryBlock bytes;
    // bytes stays empty when reading failed; the reader still runs over it below.
    const bool read = readTuneBytes (file, static_cast<juce::int64> (BwwFileReader::maximumFileSize),
                                     Messages::bwwFileNotReadTitle(), bytes);
    // Parsed even when nothing was read, so that a failed load leaves an empty tune.
    const auto result = reader.readBytes (bytes.getData(), bytes.getSize());
    // A read failure was already warned of in readTuneBytes, so only a file that was read and then
    // not understood is called corrupted.
    if (read && result.failed())
        Alerts::showWarning (Messages::bwwFileCorruptedTitle(),
                             Messages::tuneProblem (file.getFullPathName(), result.getMessage()));
    else if (read)
    {
        if (tune.tempoRead.has_value())
            tempo.setValueQuantised (*tune.tempoRead, false);
        // The title is only taken when the reader has not left it pending.
        if (!tune.titlePending)
            title.setValue (tune.title, false);
        updateDuration();
        // tuneLoaded must be set before stop(), which returns early without a tune and would
        // otherwise not arm the first entry.
        tuneLoaded.store (true);
        stop();
        loadSucceeded.store (true);
    }

    // These enables are overridden afterwards by setControlsEnabled in loadTuneFile, according to
    // success; the cleared hidden flag of articulation is what remains.
    detune.setEnabled (true);
    articulation.setEnabled (true);
    articulation.setHidden (false);
    isPlaying.setEnabled (true);
    position.setEnabled (true);
}

void BWWReader::loadMidi (const juce::File& file)
{
    MidiTuneFile reader;
    juce::MemoryBlock bytes;
    // On a failed read the tune stays cleared and loadSucceeded stays false.
    if (!readTuneBytes (file, MidiTuneFile::maximumFileSize, Messages::midiFileNotReadTitle(), bytes))
        return;
    juce::MemoryInputStream stream (bytes, false);
    if (const auto result = reader.read (stream, file.getFileNameWithoutExtension()); result.failed())
    {
        Alerts::showWarning (Messages::midiFileCorruptedTitle(),
                             Messages::tuneProblem (file.getFullPathName(), result.getMessage()));
        return;
    }

    // unitsPerTick must be known before updateDuration and stepMidiPlayer use it.
    unitsPerTick = reader.unitsPerTick;
    tempo.setValueQuantised (reader.tempo, true);
    midiLength = reader.getTotalLength();
    midiEvents = std::move (reader.events);

    title.setValue (reader.title, false);
    position.setValueQuantised (0.0, true);
    // Position is measured in tune units, from 0 to the tune's total length, in steps of 0.000001.
    position.setRange (0.0, midiLength, 0.000001);
    positionText.setValue (TuneModel::formatPlayerTime (positionSeconds.getValue()), false);
    updateDuration();

    loadSucceeded.store (true);
    eventIndex = 0;
    tuneLoaded.store (true);
    type.setValue ("MID", false);
    // clearTune keeps the comment lines, so a MIDI tune drops those of a notation tune loaded
    // earlier.
    tune.commentLines.clear();
    // A new tune starts from its beginning, whatever the one before reached.
    stop();
}

void BWWReader::clearTune()
{
    // Only waits when a tune could be playing; tuneLoaded itself is never reset, so hasTune stays
    // true after the first load.
    if (tuneLoaded.load())
        waitWhilePaused();

    // With the events gone, exportAbc refuses and stepMidiPlayer counts zero events and stops.
    midiEvents.reset();
    tune.clearNotes();
    for (VornParameter* p :
         std::initializer_list<VornParameter*> { &detune, &articulation, &isPlaying, &rewind, &position })
        p->setEnabled (false);
    position.setValueQuantised (0.0, true);
    positionText.setValue (TuneModel::formatPlayerTime (positionSeconds.getValue()), false);
}

void BWWReader::stop()
{
    // Before the first load there is nothing to rewind.
    if (!tuneLoaded.load())
        return;

    // This stepping state belongs to the audio thread, and stop is also called from there when a
    // tune ends.
    index = 0;
    posInEntry = 0.0f;
    playedLength = 0.0f;
    isPlaying.setValue (false, true);
    silenceRequest.store (true);

    position.setValueQuantised (0.0, true);
    positionSeconds.setValueQuantised (0.0, true);
    publishPositionText();
    // Drops any seek not yet taken by the audio thread, so a rewind is not undone.
    seekTarget.store (-1.0f);

    // MIDI rewinds its event cursor; notation re-arms the length of the first entry.
    if (midi.load())
    {
        eventIndex = 0;
        tickPosition = 0.0;
    }
    else
        armFirstEntry();
}

//==============================================================================
double BWWReader::getTempo() const noexcept
{
    return tempo.getValue();
}

juce::String BWWReader::getTuneFilePath() const
{
    return lastFileName.getValue();
}

AbcExport::Outcome BWWReader::exportAbc (const juce::String& titleText, const juce::String& composer, int measureId,
                                         float graceThreshold)
{
    AbcExport::Outcome outcome;
    // Only a successfully loaded MIDI tune with events can be exported.
    if (!midi.load() || !loadSucceeded.load() || midiEvents == nullptr)
        outcome.result = Status::fail (Messages::onlyMidiAsAbc());
    else
    {
        AbcExport exporter (*midiEvents, unitsPerTick, getMidiTransposition(), getTempo());
        exporter.setTypesetter (typesetter);
        exporter.setTypesetterTimeout (typesetterTimeout);
        // The ABC file goes beside the last loaded file's full path.
        outcome = exporter.exportFile (getTuneFilePath(), { titleText, composer, measureId, graceThreshold });
    }
    // Called for every outcome; it shows nothing for an export that went well.
    AbcExport::showProblems (outcome);
    return outcome;
}

void BWWReader::setTypesetter (const juce::String& program, int timeoutMilliseconds)
{
    typesetter = program;
    typesetterTimeout = timeoutMilliseconds;
}

double BWWReader::secondsPerUnit() const noexcept
{
    // A notation tune plays beatFactor times as many quarter notes per beat
    // of the tempo as a tune in quarters (tunes written for other players
    // keep the speed their tempo was set for); not used by MIDI tunes.
    const double beats = midi.load() || !(tune.beatFactor > 0.0f) ? 1.0 : tune.beatFactor;
    // Example: tempo 60 and beatFactor 2 give 0.5 seconds per unit; a beatFactor of zero, negative
    // or NaN fails the > test and counts as 1.
    return 60.0 / tempo.getValue() / beats;
}

void BWWReader::updateDuration()
{
    // A MIDI duration is known from midiLength, so it is shown at once; a notation tune's length
    // is worked out by the tune model.
    if (midi.load())
        showDuration();
    else
        tune.updateDuration (engine.getParameters());
}

void BWWReader::showDuration()
{
    const double length = midi.load() ? midiLength : tune.totalLength;
    // Example: a MIDI length of 120 units at tempo 60 shows as 120 seconds.
    duration.setValueQuantised (length * secondsPerUnit(), false);
    durationText.setValue (TuneModel::formatPlayerTime (duration.getValue()), false);
}

void BWWReader::publishPositionText() noexcept
{
    // Formatting runs here directly and withdraws any pending request for the same text; off the
    // message thread it is only requested.
    if (onMessageThreadOutsideBlock())
    {
        deferred.withdraw (positionTextItem);
        positionText.setValue (TuneModel::formatPlayerTime (positionSeconds.getValue()), false);
    }
    else
        deferred.request (positionTextItem);
}

//==============================================================================
void BWWReader::armFirstEntry() noexcept
{
    const auto& notes = tune.getNotes();
    // An empty tune leaves the previous entry state as it was.
    if (notes.empty())
        return;
    const auto& first = notes.front();
    // A leading grace note takes graceLength and starts the carry that the first melody note later
    // pays back.
    if (first.isGrace)
    {
        entryLength = graceCarry = tune.graceLength;
    }
    else
    {
        entryLength = first.duration;
        graceCarry = 0.0f;
    }
}

int BWWReader::nextNote (float elapsedSeconds, int candidateNote) noexcept
{
    // Checked first, so no tune state is read while a load rebuilds it.
    if (loading.load())
        return -1;
    // exchange clears the flag, so one request silences exactly one block.
    if (silenceRequest.exchange (false))
        return -1;
    if (!isPlaying.getValue())
        return candidateNote;
    return midi.load() ? stepMidiPlayer (elapsedSeconds, candidateNote) : stepBwwPlayer (elapsedSeconds);
}

int BWWReader::stepBwwPlayer (float elapsedSeconds) noexcept
{
    const auto& notes = tune.getNotes();
    const int count = static_cast<int> (notes.size());
    // At the end the tune rewinds and the block is silent.
    if (index >= count)
    {
        stop();
        return -1;
    }

    const float beatFactor = tune.beatFactor > 0.0f ? tune.beatFactor : 1.0f;
    float advance = 0.0f;
    // A seek replays from the start, walking target units through the entries so grace carries
    // come out as in normal play.
    if (const float target = seekTarget.exchange (-1.0f); target >= 0.0f)
    {
        index = 0;
        posInEntry = 0.0f;
        playedLength = 0.0f;
        armFirstEntry();
        advance = target;
    }
    else
    {
        // Example: tempo 60, a 0.01 second block and beatFactor 1 advance 0.01 units.
        advance = static_cast<float> (tempo.getValue() / 60.0 * elapsedSeconds * beatFactor);
    }
    playedLength += advance;

    // The strict > keeps a position that lands exactly on an entry's end in that entry.
    while (advance + posInEntry > entryLength)
    {
        advance -= entryLength - posInEntry;
        posInEntry = 0.0f;
        // index is left equal to count, so the next call takes the stop branch above.
        if (++index >= count)
            return -1; // the next block stops

        const auto& entry = notes[static_cast<size_t> (index)];
        // The code negates a grace entry's duration to get its multiple of graceLength.
        if (entry.isGrace)
        {
            // Ornaments keep their length in time whatever the time signature.
            entryLength = tune.graceLength * -entry.duration * beatFactor;
            graceCarry += entryLength;
        }
        else
        {
            // Grace notes take their time out of the next melody note; one too
            // short to hold them passes the rest on.
            entryLength = entry.duration - graceCarry;
            // Example: a melody note of 1.0 after a carry of 0.25 lasts 0.75; after a carry of 1.5
            // it lasts 0 and passes 0.5 on.
            if (entryLength < 0.0f)
            {
                graceCarry = -entryLength;
                entryLength = 0.0f;
            }
            else
            {
                graceCarry = 0.0f;
            }
        }
    }
    posInEntry += advance;

    // Position counts units played since the start, including a seek's jump.
    position.setValueQuantised (playedLength, true);
    advanceSeconds (elapsedSeconds);
    return notes[static_cast<size_t> (index)].pitch + bwwTransposition.load();
}

int BWWReader::stepMidiPlayer (float elapsedSeconds, int candidateNote) noexcept
{
    const auto* events = midiEvents.get();
    // A cleared sequence counts as zero events, so playback stops instead of reading through null.
    const int count = events != nullptr ? events->getNumEvents() : 0;
    if (eventIndex >= count)
    {
        stop();
        return -1;
    }

    const double unitsPerMinute = tempo.getValue();
    double seconds = elapsedSeconds;
    if (const float target = seekTarget.exchange (-1.0f); target >= 0.0f)
    {
        // A seek converts target units to seconds at the current tempo and replays from tick 0, so
        // the last note-on before the target is picked up; positionSeconds restarts at 0 and is
        // rebuilt by advanceSeconds.
        seconds = target * 60.0 / unitsPerMinute;
        eventIndex = 0;
        tickPosition = 0.0;
        positionSeconds.setValueQuantised (0.0, true);
    }

    // Example: tempo 120 units a minute and 0.5 seconds give 1 unit; at 0.01 units per tick that
    // is 100 ticks.
    const double advance = seconds * unitsPerMinute / 60.0 / unitsPerTick;
    int note = candidateNote;
    // Every event before the new tick position is consumed; note-offs and other events only move
    // the cursor, and without a note-on the block's candidateNote is returned.
    while (eventIndex < count && tickPosition + advance > events->getEventTime (eventIndex))
    {
        const auto& message = events->getEventPointer (eventIndex)->message;
        if (message.isNoteOn())
            note = message.getNoteNumber() + midiTransposition.load();
        else if (message.isPitchWheel())
        {
            // A factor between one semitone down and one up.
            const double value = message.getPitchWheelValue();
            // Example: wheel value 0 gives 2^(-1/12), about 0.944, 16383 gives 2^(1/12), and the
            // centre 8192 gives almost exactly 1.
            pitchBend.setValueQuantised (std::pow (2.0, 2.0 * (value - 8191.5) / 16383.0 / 12.0), false);
        }
        ++eventIndex;
    }

    tickPosition += advance;
    // Position is published in tune units, like the range set by loadMidi.
    position.setValueQuantised (tickPosition * unitsPerTick, true);
    advanceSeconds (static_cast<float> (seconds));
    return note;
}

void BWWReader::advanceSeconds (float elapsedSeconds) noexcept
{
    // Seconds accumulate without notifying, so the audio thread does not trigger owner calls for
    // them.
    positionSeconds.setValueQuantised (positionSeconds.getValue() + elapsedSeconds, false);
    publishPositionText();
}

//==============================================================================
void BWWReader::parameterChanged (VornParameter* parameter)
{
    // A changed last file is saved with the preferences at once.
    if (parameter == &lastFile)
        engine.savePreferences();
    else if (parameter == &articulation)
    {
        // Example: articulation 32 makes a grace note 0.125 units long.
        tune.graceLength = static_cast<float> (4.0 / articulation.getValue());
        engine.savePreferences();
    }
    else if (parameter == &detune)
    {
        const int semitones = static_cast<int> (detune.getValue());
        (midi.load() ? midiTransposition : bwwTransposition).store (semitones);
        engine.savePreferences();
    }
    else if (parameter == &isPlaying)
    {
        // Pausing silences the next block instead of letting the last note ring.
        if (!isPlaying.getValue())
            silenceRequest.store (true);
    }
    else if (parameter == &rewind)
        rewind.setValue (false, true);
    else if (parameter == &tempo)
    {
        // A tempo change can come from the audio thread, where the duration text cannot be made,
        // so it is deferred there.
        if (onMessageThreadOutsideBlock())
            showDuration();
        else
            deferred.request (durationItem);
        engine.savePreferences();
    }
    else if (parameter == &position)
    {
        const double target = position.getValue();
        // The seek is taken by the next audio block; the seconds shown are worked out now from the
        // current tempo.
        seekTarget.store (static_cast<float> (target));
        positionSeconds.setValueQuantised (target * secondsPerUnit(), true);
        publishPositionText();
    }
    else if (parameter == &fileList)
    {
        // A load is message-thread work; a choice made elsewhere waits for it.
        if (!onMessageThreadOutsideBlock())
        {
            // The deferred lambda calls parameterChanged (&fileList) again later on the message
            // thread.
            deferred.request (loadListedItem);
            return;
        }
        // Item ids start at firstFileId: id 2 is listedFiles[0]; ids outside the list are ignored.
        const int item = fileList.getSelectedId() - firstFileId;
        if (juce::isPositiveAndBelow (item, listedFiles.size()))
            loadTuneFile (listedFiles.getReference (item).getFullPathName());
    }
}

void BWWReader::refreshParameterList (VornParameter* parameter)
{
    if (parameter != &fileList)
        return;

    listedFiles.clear();
    // One walk through the library folder serves both kinds of tune.
    const auto all = LibraryScan::findFiles (
        engine.getLibraryFolder(), true,
        [] (const juce::String& name) { return name.endsWithIgnoreCase (".bww") || name.endsWithIgnoreCase (".mid"); });
    // ".bww" files are listed first, then ".mid" files, each group sorted on its own.
    for (const char* extension : { ".bww", ".mid" })
    {
        // Each group starts from a copy of the full scan and drops the files of the other
        // extension.
        auto found = all;
        found.removeIf ([extension] (const juce::File& f) { return !f.hasFileExtension (extension); });
        // Folders list their files in no particular order; the list should not change between looks.
        std::sort (found.begin(), found.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareNatural (b.getFullPathName()) < 0; });
        listedFiles.addArray (found);
    }

    int selected = -1;
    {
        // The Refill object lives only while the items are rebuilt; the selection below is made
        // after it has gone.
        VornEnumParameter::Refill refill (fileList);
        fileList.clearItems();
        const auto last = lastFileName.getValue();
        for (int i = 0; i < listedFiles.size(); ++i)
        {
            fileList.addItem (firstFileId + i, listedFiles.getReference (i).getFileName());
            // The last file is matched by full path, so a file of the same name in another folder
            // is not selected.
            if (last.isNotEmpty() && listedFiles.getReference (i).getFullPathName() == last)
                selected = firstFileId + i;
        }
    }

    // Without a match the old tune is cleared, since it is no longer offered.
    if (selected != -1)
        fileList.selectId (selected, true);
    else
        clearTune();
    // Bumped after every refill, whether or not anything was selected.
    fileList.bumpListVersion();
}

//==============================================================================
void BWWReader::saveSettings (juce::XmlElement& preferences) const
{
    // Writes the attribute names that loadSettings reads back.
    auto* element = preferences.createNewChildElement ("MUSICREADER");
    element->setAttribute ("articulation", articulation.getValue());
    element->setAttribute ("bwwTransposition", bwwTransposition.load());
    element->setAttribute ("MIDITransposition", midiTransposition.load());
    element->setAttribute ("LastFile", lastFile.getValue());
}

void BWWReader::loadSettings (const juce::XmlElement& settings)
{
    // A missing or unreadable articulation falls back to 64.
    articulation.setValueQuantised (XmlFiles::readIntAttribute (settings, "articulation", 64).value_or (64), false);
    readTransposition (settings, "bwwTransposition", bwwTransposition, defaultBwwTransposition);
    readTransposition (settings, "MIDITransposition", midiTransposition, defaultMidiTransposition);
    // The last file is only remembered here; loading waits for the file list to select it.
    lastFile.setValue (settings.getStringAttribute ("LastFile"), true);
}
