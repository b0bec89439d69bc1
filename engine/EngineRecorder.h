#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The engine's recorders: the WAV recorder, which takes the output of each
    block (before the metronome) under the recorder lock and hands it to the
    "Audio Recorder Thread", and the MIDI practice recorder, which collects the
    chanter notes and bends with a clock that the blocks advance.

    This version records nothing yet: it never arms or records, and keeps only
    the recorder lock, the recorder thread and the MIDI recording clock, so the
    engine's blocks and its construction already run as they will.
*/
class EngineRecorder
{
public:
    /** CT: the recorder thread is created, not started. */
    EngineRecorder();
    /** CT */
    ~EngineRecorder();

    /** The recorder lock: the record tap, the metronome and the meters of a
        block run under it, so the message thread can publish or withdraw the
        WAV writer between blocks. */
    juce::CriticalSection& getLock() noexcept { return lock; }

    /** CT: starts the recorder thread (end of the engine's construction). */
    void startThread();
    /** CT: stops it, waiting at most 2000 ms. */
    void stopThread();

    /** CT: the RECORDER_ISRECORDING and PLAYER_ISRECORDING buttons. */
    void toggleRecording();
    void toggleMidiRecording();

    /** ANY: an armed recorder starts recording (a note or the drones start). */
    void startArmedRecording (bool forced) noexcept;

    /** ANY: stops the WAV recording; when not forced, only in auto-stop mode
        with the drones off and the chanter silent. */
    void stopRecording (bool forced) noexcept;

    /** ANY: whether a WAV recording or a MIDI practice recording runs. */
    bool isRecording() const noexcept { return recording.load(); }
    bool isRecordingMidi() const noexcept { return midiRecording.load(); }

    /** RT: a chanter note on or off, and a bend, for the MIDI practice recording. */
    void recordChanterNote (int note, bool on) noexcept;
    void recordPitchWheel (int value) noexcept;

    /** RT, under the lock: the record tap, numSamples of output from startSample. */
    void writeBlock (const juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

    /** RT, under the lock: the MIDI recording clock moves on by a block. */
    void advanceMidiClock (double seconds) noexcept { midiClock.store (midiClock.load() + seconds); }

    /** ANY: seconds on the MIDI recording clock; reset when the beat display returns to 0. */
    double getMidiClock() const noexcept { return midiClock.load(); }
    void resetMidiClock() noexcept { midiClock.store (0.0); }

private:
    juce::CriticalSection lock;
    juce::TimeSliceThread thread { "Audio Recorder Thread" };
    std::atomic<bool> recording { false }, midiRecording { false };
    std::atomic<double> midiClock { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (EngineRecorder)
};
