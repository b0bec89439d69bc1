#pragma once

#include "base/Message.h"
#include "platform/DeferredWork.h"
#include "platform/PrivateFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <vector>

class VornSource;
class WavFileOutput;

/** The engine's recorders.

    The WAV recorder writes what the player hears, without the metronome, to a
    24-bit stereo WAV file at the device rate (RECORDER_LAST_FILE). The audio
    thread only copies each block into a preallocated FIFO; the "Audio Recorder
    Thread" drains it into the WAV writer. The file is written beside its
    target under a temporary name and renamed over it when the recording stops,
    so a failed recording never destroys the previous one; a take that cannot
    be written whole or renamed is kept under its temporary name, and the
    alert says where. A write that fails (a full disk, a file-size limit)
    stops the recording then and there, not when it is stopped: the recorder
    thread finishes the take and the window is told at once, its button
    going off. A file that cannot be opened leaves the recorder idle. In auto-stop mode
    (RECORDER_AUTO_STOP) a press arms the recorder, the first note or the drones
    start it, and the playing stopping ends it as it was heard: once the
    sound that stopped has faded out and no effect holds sound still to come
    (an echo still in the delay line, a reverb's tail), after the block that
    holds the last of it, 10 s of tail at the most (a note played meanwhile
    keeps it going).

    The MIDI practice recorder collects the chanter's notes and bends into a
    preallocated event list while the metronome runs, and on stop writes them
    to "tempo.MID" (96 ticks per quarter note at METRONOME_TEMPO) and hands
    that file to the tune player. The file lies in a folder of this
    recorder's own that only the user can enter (PrivateFolder), so that no
    other user's file can stand in its way and no other window's recording
    takes its place; the folder goes with the recorder.

    States of the WAV recorder: idle, armed (file open, nothing written yet),
    recording. The RECORDER_ISRECORDING caption shows it: "_recorder_isrecording",
    "_recorder_ready", "_recorder_recording".
*/
class EngineRecorder : private juce::TimeSliceClient
{
public:
    /** Samples per channel the FIFO between the audio thread and the recorder thread holds. */
    static constexpr int fifoSamples = 32768;
    /** Time format of the MIDI practice recording. */
    static constexpr int ticksPerQuarterNote = 96;
    /** Notes and bends one MIDI practice recording holds; later ones are dropped. */
    static constexpr int maxMidiEvents = 65536;
    /** The practice recording's name in the recorder's own folder. */
    static constexpr const char* practiceFileName = "tempo.MID";

    /** CT: the recorder thread is created, not started; engine is only used once it is built. */
    explicit EngineRecorder (VornSource& engine);
    /** CT: closes a running recording. */
    ~EngineRecorder() override;

    /** The recorder lock: the record tap, the metronome and the meters of a
        block run under it, so the other threads can publish or withdraw the
        WAV writer between blocks. */
    juce::CriticalSection& getLock() noexcept { return lock; }

    /** CT: starts the recorder thread (end of the engine's construction). */
    void startThread();
    /** CT: finishes any WAV recording (nothing recorded is lost), then stops the thread. */
    void stopThread();

    /** OFF: the device sample rate, used for the next WAV file. */
    void prepare (double sampleRate) noexcept { deviceRate.store (sampleRate); }

    /** ANY (done on the message thread): the RECORDER_ISRECORDING and PLAYER_ISRECORDING buttons. */
    void toggleRecording();
    void toggleMidiRecording();

    /** ANY: an armed recorder starts recording (a note or the drones start); forced starts it anyway. */
    void startArmedRecording (bool forced) noexcept;

    /** ANY: stops the WAV recording. Forced, at once. Otherwise only in
        auto-stop mode with the drones off and the chanter silent, and not
        yet: the take goes on until the sound that stopped has faded out and
        what rings on after it (echo, reverb) has fallen silent, in the
        output and in every effect (endStopAfterFade), or, when no block runs (no device), until
        stopFadeWaitMilliseconds have passed. Off the message thread the file
        is finished by the recorder thread. */
    void stopRecording (bool forced) noexcept;

    /** How long a take waits for the fade of what stopped it when no block runs at all. */
    static constexpr int stopFadeWaitMilliseconds = 2000;

    /** ANY: a take stopped by itself waits for what stopped to fade out. */
    bool isStopWaitingForFade() const noexcept { return stopWaitingForFade.load(); }

    /** RT, under the lock, after the record tap: a take waiting for a fade
        ends once stoppedSoundFading is false (the fade's last sample, and
        the last of any tail ringing on after it, is in the block just tapped); it goes on when the playing has started again. */
    void endStopAfterFade (bool stoppedSoundFading) noexcept;

    /** ANY: the WAV recorder's state, and whether a MIDI practice recording runs. */
    bool isRecording() const noexcept { return recording.load(); }
    bool isArmed() const noexcept { return armed.load(); }
    bool isRecordingMidi() const noexcept { return midiRecording.load(); }
    /** ANY: a WAV file is open (armed, recording, or still being finished after a stop). */
    bool isWavFileOpen() const noexcept { return fileOpen.load(); }

    /** ANY: how finishing the last WAV take went (ok before any), or why it
        could not be started; a take that could not be written whole or put
        in place names where it is kept. */
    Status getLastTakeResult() const;

    /** CT: ends the WAV take, if one is open, and returns once its file is
        finished, however the take ended (here, by itself, or by a failed
        write the recorder thread is still finishing), with how finishing it
        went (getLastTakeResult): what it says is final. */
    Status finishTake();

    /** CT: from now on no alert says how a take failed: the caller reads it
        (getLastTakeResult) and says it itself, once (a render, which stops
        on it). */
    void leaveFailuresToCaller() noexcept { failuresToCaller.store (true); }

    /** CT: waits until the recorder thread has written every block handed over
        so far, at most timeoutMilliseconds; false on timeout. For renders that
        run faster than real time, which would otherwise outrun the FIFO. */
    bool waitUntilWritten (int timeoutMilliseconds);

    /** RT: a chanter note on or off, and a bend (wheel position 0..16383), for the MIDI practice recording. */
    void recordChanterNote (int note, bool on) noexcept;
    void recordPitchWheel (int value) noexcept;

    /** RT, under the lock: the record tap, numSamples of output from startSample.
        A block that does not fit in the FIFO is dropped whole. */
    void writeBlock (const juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

    /** RT, under the lock: the MIDI recording clock moves on by a block. */
    void advanceMidiClock (double seconds) noexcept { midiClock.store (midiClock.load() + seconds); }

    /** ANY: seconds on the MIDI recording clock; reset when the beat display returns to 0. */
    double getMidiClock() const noexcept { return midiClock.load(); }
    void resetMidiClock() noexcept { midiClock.store (0.0); }

    /** CT: starts a MIDI practice recording (asking before it replaces a
        temporary recording the player holds); false when declined. */
    bool startMidiRecording();
    /** CT: ends it; when anything was played, writes "tempo.MID" and loads it into the tune player. */
    void stopMidiRecording();
    /** CT: the tune player holds this recorder's temporary recording. */
    bool hasTemporaryRecording() const;
    /** CT: keeps the temporary recording as path (absolute) and loads it into
        the player. A copy that fails (a full disk, a file-size limit) is
        reported with why, leaves what was at path, and the player keeps the
        temporary recording. */
    void saveTemporaryRecordingAs (const juce::String& path);
    /** CT: "tempo.MID" in this recorder's own folder, which is made (again)
        when missing or no longer the user's own alone; File() when no such
        folder can be made. */
    juce::File getTemporaryRecordingFile();

private:
    struct MidiEvent
    {
        enum Kind : int
        {
            noteOn,
            noteOff,
            pitchWheel
        };
        double tick;
        Kind kind;
        int value;
    };

    int useTimeSlice() override;
    void addMidiEvent (MidiEvent::Kind kind, int value) noexcept;
    bool openWavFile();
    void withdrawWriter() noexcept;
    bool playingHasStopped() const noexcept;
    void handOverTheClose() noexcept;
    void closeWavFile (bool stoppedByFailure = false);
    bool drainFifo();
    void stopAfterFailedWrite();
    void showState();
    void runDeferred (unsigned items);
    bool onMessageThread() const noexcept;

    enum DeferredItem : unsigned
    {
        stateItem = 1u << 0, ///< caption and button follow the state
        toggleWavItem = 1u << 1, ///< a WAV toggle asked off the message thread
        toggleMidiItem = 1u << 2, ///< a MIDI toggle asked off the message thread
        closeFailedItem = 1u << 3 ///< a WAV file failed on the recorder thread: closeFailure says how
    };

    VornSource& engine;
    juce::CriticalSection lock;
    juce::TimeSliceThread thread { "Audio Recorder Thread" };
    std::atomic<bool> recording { false }, armed { false }, midiRecording { false }, failuresToCaller { false };
    std::atomic<double> midiClock { 0.0 }, deviceRate { 44100.0 };

    // The FIFO: written by the audio thread under the lock while published,
    // read under writerLock by the recorder thread or by a stop.
    juce::AbstractFifo fifo { fifoSamples };
    juce::AudioBuffer<float> fifoBuffer { 2, fifoSamples };
    std::atomic<bool> published { false }, closeRequested { false }, fileOpen { false };

    // A take that stopped by itself, waiting for the fade: when it was asked
    // to stop, and the audio thread's block count then (see AudioThreadGate).
    std::atomic<bool> stopWaitingForFade { false };
    std::atomic<juce::uint32> stopAskedAt { 0 };
    std::atomic<uint64_t> stopAskedAtBoundary { 0 };

    juce::CriticalSection writerLock; // guards output, closeFailure, lastTake; never taken by the audio thread
    std::unique_ptr<WavFileOutput> output;
    Message closeFailure; ///< the alert still to be shown about the last take
    Status lastTake = Status::ok();

    // The practice recording: only the audio thread appends, and only while
    // midiRecording is set; a start empties the list before setting the flag
    // and a stop clears the flag before reading the events counted so far.
    std::vector<MidiEvent> midiEvents;
    std::atomic<int> midiEventCount { 0 };
    double secondsPerTick = 60.0 / 120.0 / ticksPerQuarterNote;
    PrivateFolder practiceFolder { "cornavox-practice", practiceFileName };

    DeferredWork deferred;

    JUCE_DECLARE_NON_COPYABLE (EngineRecorder)
};
