#include "engine/EngineRecorder.h"

#include "OwnMessageBuilders.h"

#include "engine/AudioThreadGate.h"
#include "engine/EngineHandles.h"
#include "engine/VornChanterSource.h"
#include "engine/VornSource.h"
#include "engine/WavFileOutput.h"
#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornStringParameter.h"
#include "platform/Alerts.h"
#include "platform/MessageThread.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "tunes/BWWReader.h"
#include "tunes/MidiTuneFile.h"

namespace
{
constexpr int wavBitsPerSample = 24;
constexpr int practiceProgram = 71;
constexpr int recorderIdleMilliseconds = 5;

/** Header events of a MIDI practice recording: time signature, tempo, program. */
constexpr int midiHeaderEvents = 3;
} // namespace

EngineRecorder::EngineRecorder (VornSource& owner)
    : engine (owner)
    , deferred ([this] (unsigned items) { runDeferred (items); })
{
    fifoBuffer.clear();
    midiEvents.resize (maxMidiEvents);
}

EngineRecorder::~EngineRecorder()
{
    stopThread();
}

void EngineRecorder::startThread()
{
    thread.addTimeSliceClient (this);
    thread.startThread();
}

void EngineRecorder::stopThread()
{
    withdrawWriter();
    closeWavFile();
    thread.removeTimeSliceClient (this);
    thread.stopThread (2000);
}

bool EngineRecorder::onMessageThread() const noexcept
{
    return MessageThread::isCurrent() && !AudioThreadGate::isInsideBlock();
}

//==============================================================================
// WAV recorder

void EngineRecorder::toggleRecording()
{
    if (!onMessageThread())
    {
        // Opening a file and building a writer is message-thread work.
        deferred.request (toggleWavItem);
        return;
    }

    if (recording.load() || armed.load())
    {
        stopRecording (true);
        return;
    }

    // The take ended by itself (a write failed) before its state was shown:
    // the button turned off only stops what has stopped already.
    if (!engine.getHandles().recorderIsRecording.getValue())
    {
        showState();
        return;
    }

    if (!openWavFile())
    {
        // Nothing can be recorded: the button goes back to "not recording".
        armed.store (false);
        recording.store (false);
        showState();
        return;
    }

    if (engine.getHandles().recorderAutoStop.getValue())
    {
        recording.store (false);
        armed.store (true);
    }
    else
    {
        armed.store (false);
        recording.store (true);
    }
    showState();
}

bool EngineRecorder::openWavFile()
{
    withdrawWriter();
    closeWavFile();

    auto refuse = [this] (const Message& why, const Message& alert)
    {
        {
            const juce::ScopedLock sl (writerLock);
            lastTake = Status::fail (why);
        }
        if (!failuresToCaller.load())
            Alerts::showWarning (Messages::recordingTitle(), alert);
        return false;
    };

    const auto path = engine.getHandles().recorderLastFile.getValue();
    if (!juce::File::isAbsolutePath (path))
        return refuse (Messages::recordingNoFile (path), Messages::recordingNoFile (path));

    auto take = std::make_unique<WavFileOutput> (juce::File (path), deviceRate.load(), 2, wavBitsPerSample,
                                                 WavFileOutput::Kind::take);
    if (const auto& opened = take->getOpenResult(); opened.failed())
        return refuse (opened.getMessage(), Messages::recordingCannotBeMade (opened.getMessage()));

    {
        const juce::ScopedLock sl (writerLock);
        output = std::move (take);
        closeFailure = {};
        lastTake = Status::ok();
        fileOpen.store (true);
    }
    const juce::ScopedLock sl (lock);
    fifo.reset();
    closeRequested.store (false);
    stopWaitingForFade.store (false);
    published.store (true);
    return true;
}

void EngineRecorder::withdrawWriter() noexcept
{
    // Inside a block the record tap runs on this same thread, so it cannot be
    // holding the FIFO now: the audio thread never waits for the lock here.
    if (AudioThreadGate::isInsideBlock())
    {
        published.store (false);
        return;
    }
    // Elsewhere under the recorder lock, so no record tap still holds the FIFO afterwards.
    const juce::ScopedLock sl (lock);
    published.store (false);
}

void EngineRecorder::closeWavFile (bool stoppedByFailure)
{
    const juce::ScopedLock sl (writerLock);
    closeRequested.store (false);
    if (output == nullptr)
        return;

    drainFifo();
    lastTake = output->finish();
    output.reset();
    fileOpen.store (false);
    if (lastTake.failed() && !failuresToCaller.load())
        closeFailure = stoppedByFailure ? Messages::recordingStopped (lastTake.getMessage())
                                        : Messages::recordingNotSaved (lastTake.getMessage());

    if (!closeFailure.isEmpty())
    {
        if (onMessageThread())
        {
            Alerts::showWarning (Messages::recordingTitle(), closeFailure);
            closeFailure = {};
        }
        else
        {
            deferred.request (closeFailedItem);
        }
    }
}

Status EngineRecorder::finishTake()
{
    withdrawWriter();
    stopWaitingForFade.store (false);
    recording.store (false);
    armed.store (false);
    // Under the writer lock: a take the recorder thread is finishing (a
    // failed write stopped it) is finished when the lock comes, and one
    // handed over to it but not yet begun is finished here.
    closeWavFile();
    showState();
    return getLastTakeResult();
}

Status EngineRecorder::getLastTakeResult() const
{
    const juce::ScopedLock sl (writerLock);
    return lastTake;
}

bool EngineRecorder::drainFifo()
{
    // writerLock held. False once a write has failed (the take then writes nothing more).
    const auto scope = fifo.read (fifo.getNumReady());
    bool written = true;
    if (scope.blockSize1 > 0)
        written = output->write (fifoBuffer, scope.startIndex1, scope.blockSize1);
    if (scope.blockSize2 > 0)
        written = output->write (fifoBuffer, scope.startIndex2, scope.blockSize2) && written;
    return written;
}

void EngineRecorder::stopAfterFailedWrite()
{
    // On the recorder thread, writerLock held. Without the recorder lock, so
    // that the audio thread never waits for this thread: a block it is
    // copying into the FIFO now is lost with the rest of the take, and the
    // next take empties the FIFO under the lock before it starts.
    published.store (false);
    recording.store (false);
    armed.store (false);
    closeWavFile (true);
    deferred.request (stateItem);
}

int EngineRecorder::useTimeSlice()
{
    // No block has run since the take was asked to stop (no device): nothing
    // more will be heard of what stopped, and the take ends here.
    if (stopWaitingForFade.load() && AudioThreadGate::getBoundaryCount() == stopAskedAtBoundary.load()
        && juce::Time::getMillisecondCounter() - stopAskedAt.load() > juce::uint32 (stopFadeWaitMilliseconds)
        && stopWaitingForFade.exchange (false))
        handOverTheClose();

    const juce::ScopedLock sl (writerLock);
    if (closeRequested.load())
    {
        closeWavFile();
        return 0;
    }

    if (output == nullptr || fifo.getNumReady() == 0)
        return recorderIdleMilliseconds;
    if (!drainFifo())
        stopAfterFailedWrite();
    return 1;
}

bool EngineRecorder::waitUntilWritten (int timeoutMilliseconds)
{
    const auto end
        = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, timeoutMilliseconds));
    while (published.load() && fifo.getNumReady() > 0)
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        thread.notify();
        juce::Thread::sleep (1);
    }
    return true;
}

void EngineRecorder::startArmedRecording (bool forced) noexcept
{
    if (!forced && (recording.load() || !armed.load() || !engine.getHandles().recorderAutoStop.getValue()))
        return;

    armed.store (false);
    recording.store (true);
    if (onMessageThread())
        showState();
    else
        deferred.request (stateItem);
}

bool EngineRecorder::playingHasStopped() const noexcept
{
    const auto& h = engine.getHandles();
    return h.recorderAutoStop.getValue() && !h.droneOn.getValue() && !engine.getChanter().isSounding();
}

void EngineRecorder::stopRecording (bool forced) noexcept
{
    const bool wasRecording = recording.load();
    if (!wasRecording && !armed.load())
        return;
    if (!forced)
    {
        if (!wasRecording || !playingHasStopped())
            return;
        // What stopped fades out as it is heard: the take holds that fade,
        // and ends after the block whose tap takes its last sample.
        stopAskedAt.store (juce::Time::getMillisecondCounter());
        stopAskedAtBoundary.store (AudioThreadGate::getBoundaryCount());
        stopWaitingForFade.store (true);
        return;
    }

    withdrawWriter();
    stopWaitingForFade.store (false);
    recording.store (false);
    armed.store (false);

    if (onMessageThread())
    {
        closeWavFile();
        showState();
    }
    else
    {
        handOverTheClose();
    }
}

void EngineRecorder::endStopAfterFade (bool stoppedSoundFading) noexcept
{
    if (!stopWaitingForFade.load())
        return;
    // A take stopped or ended meanwhile has nothing to wait for; one whose
    // playing started again goes on.
    if (!published.load() || !recording.load() || !playingHasStopped())
    {
        stopWaitingForFade.store (false);
        return;
    }
    if (!stoppedSoundFading && stopWaitingForFade.exchange (false))
        handOverTheClose();
}

void EngineRecorder::handOverTheClose() noexcept
{
    // The audio thread never waits for a file, and the recorder thread never
    // makes it wait for the lock: the recorder thread finishes the file.
    published.store (false);
    recording.store (false);
    armed.store (false);
    closeRequested.store (true);
    deferred.request (stateItem);
}

void EngineRecorder::showState()
{
    auto& button = engine.getHandles().recorderIsRecording;
    if (recording.load())
        button.setLabel ("_recorder_recording");
    else if (armed.load())
        button.setLabel ("_recorder_ready");
    else
    {
        button.setValue (false, true);
        button.setLabel ("_recorder_isrecording");
    }
}

void EngineRecorder::writeBlock (const juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    if (!recording.load() || !published.load() || numSamples <= 0)
        return;

    int start1, size1, start2, size2;
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);
    if (size1 + size2 < numSamples)
        return; // the recorder thread is behind: the block is dropped whole

    const int lastChannel = output.getNumChannels() - 1;
    for (int channel = 0; channel < 2; ++channel)
    {
        const int source = juce::jmin (channel, lastChannel);
        if (size1 > 0)
            fifoBuffer.copyFrom (channel, start1, output, source, startSample, size1);
        if (size2 > 0)
            fifoBuffer.copyFrom (channel, start2, output, source, startSample + size1, size2);
    }
    fifo.finishedWrite (numSamples);
}

//==============================================================================
// MIDI practice recorder

juce::File EngineRecorder::getTemporaryRecordingFile()
{
    juce::File folder;
    return practiceFolder.use (folder).wasOk() ? folder.getChildFile (practiceFileName) : juce::File();
}

void EngineRecorder::toggleMidiRecording()
{
    if (!onMessageThread())
    {
        deferred.request (toggleMidiItem);
        return;
    }

    if (midiRecording.load())
    {
        stopMidiRecording();
        return;
    }

    auto& h = engine.getHandles();
    if (startMidiRecording())
    {
        h.metronomeOn.setValue (true, false);
        midiClock.store (0.0);
    }
    else
    {
        h.playerIsRecording.setValue (false, true);
    }
}

bool EngineRecorder::startMidiRecording()
{
    if (hasTemporaryRecording()
        && !Alerts::askOkCancel (Message::interfaceText ("_overwrite_tempo_confirmation"),
                                 Message::interfaceText ("_do_you_want_to_overwrite_your_temporory_recording")))
        return false;

    const double tempo = juce::jmax (1.0, engine.getHandles().metronomeTempo.getValue());
    secondsPerTick = 60.0 / tempo / ticksPerQuarterNote;
    // The list is emptied before the flag lets the audio thread add to it.
    midiEventCount.store (0);
    midiRecording.store (true);
    return true;
}

void EngineRecorder::addMidiEvent (MidiEvent::Kind kind, int value) noexcept
{
    if (!midiRecording.load())
        return;
    const int index = midiEventCount.load();
    if (index >= maxMidiEvents)
        return;
    midiEvents[static_cast<size_t> (index)] = { midiClock.load() / secondsPerTick, kind, value };
    midiEventCount.store (index + 1);
}

void EngineRecorder::recordChanterNote (int note, bool on) noexcept
{
    addMidiEvent (on ? MidiEvent::noteOn : MidiEvent::noteOff, note);
}

void EngineRecorder::recordPitchWheel (int value) noexcept
{
    addMidiEvent (MidiEvent::pitchWheel, value);
}

void EngineRecorder::stopMidiRecording()
{
    auto& h = engine.getHandles();
    midiRecording.store (false);
    h.metronomeOn.setValue (false, false);

    // The flag is cleared first: the events counted now are complete.
    const int count = midiEventCount.load();
    if (count + midiHeaderEvents <= 4)
        return;

    const double tempo = juce::jmax (1.0, h.metronomeTempo.getValue());
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent (static_cast<int> (60000000.0 / tempo)), 0.0);
    sequence.addEvent (juce::MidiMessage::programChange (1, practiceProgram), 0.0);
    for (int i = 0; i < count; ++i)
    {
        const auto& event = midiEvents[static_cast<size_t> (i)];
        const auto velocity = static_cast<juce::uint8> (127);
        switch (event.kind)
        {
        case MidiEvent::noteOn:
            sequence.addEvent (juce::MidiMessage::noteOn (1, event.value, velocity), event.tick);
            break;
        case MidiEvent::noteOff:
            sequence.addEvent (juce::MidiMessage::noteOff (1, event.value, velocity), event.tick);
            break;
        case MidiEvent::pitchWheel:
            sequence.addEvent (juce::MidiMessage::pitchWheel (1, juce::jlimit (0, 16383, event.value)), event.tick);
            break;
        }
    }
    sequence.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (sequence);
    juce::MemoryOutputStream bytes;
    juce::File folder;
    auto written = practiceFolder.use (folder);
    const auto target = folder.getChildFile (practiceFileName);
    if (written.wasOk())
        written = file.writeTo (bytes, 1) ? SafeFileWriter::write (target, bytes.getData(), bytes.getDataSize())
                                          : Status::fail (Messages::midiFileNotBuilt());
    if (written.failed())
    {
        Alerts::showWarning (Messages::recordingTitle(), Messages::practiceRecordingNotSaved (written.getMessage()));
        return;
    }

    engine.getTunePlayer().loadTuneFile (target.getFullPathName());
    h.playerDetune.setValueQuantised (0.0, false);
}

bool EngineRecorder::hasTemporaryRecording() const
{
    const auto& folder = practiceFolder.getFolder();
    return folder != juce::File()
        && engine.getHandles().playerLastFile.getValue() == folder.getChildFile (practiceFileName).getFullPathName()
        && engine.getTunePlayer().hasTune();
}

void EngineRecorder::saveTemporaryRecordingAs (const juce::String& path)
{
    if (!hasTemporaryRecording() || !juce::File::isAbsolutePath (path))
        return;

    if (const auto current = engine.getHandles().playerLastFile.getValue(); path != current)
    {
        const juce::File target (path);
        // Read from this recorder's own folder, looked at first: no one else
        // writes there. Written whole beside the target, then renamed: a
        // failed copy leaves what was there, and the player keeps the
        // temporary recording, so that the next practice recording still asks
        // before replacing it.
        juce::MemoryBlock bytes;
        if (getTemporaryRecordingFile().getFullPathName() != current
            || RegularFile::read (juce::File (current), MidiTuneFile::maximumFileSize, bytes).failed())
        {
            Alerts::showWarning (Messages::recordingTitle(), Messages::practiceRecordingNotSavedAs (path));
            return;
        }
        if (const auto written = SafeFileWriter::write (target, bytes); written.failed())
        {
            Alerts::showWarning (Messages::recordingTitle(),
                                 Messages::practiceRecordingNotSaved (written.getMessage()));
            return;
        }
    }
    engine.getTunePlayer().loadTuneFile (path);
}

//==============================================================================
void EngineRecorder::runDeferred (unsigned items)
{
    if ((items & toggleWavItem) != 0)
        toggleRecording();
    if ((items & toggleMidiItem) != 0)
        toggleMidiRecording();
    if ((items & stateItem) != 0)
        showState();
    if ((items & closeFailedItem) != 0)
    {
        Message failure;
        {
            const juce::ScopedLock sl (writerLock);
            std::swap (failure, closeFailure);
        }
        if (!failure.isEmpty())
            Alerts::showWarning (Messages::recordingTitle(), failure);
    }
}
