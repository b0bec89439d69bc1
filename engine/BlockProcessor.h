#pragma once

#include "engine/FadeGate.h"
#include "engine/ResamplerBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class VornSource;

/** One audio block of the engine, and the state the blocks carry from one to
    the next.

    Each block takes the MIDI of its span: the last chanter note-on wins (notes
    change at most once per block), a playing tune or a note requested through
    NEXT_NOTE overrides it. The chanter (and, with DRONE_AUTO_ON_OFF, the
    drones) start with the first note and stop after MIDI_HOLDTIME seconds
    without one. The chanter's pitch follows pitch bend, glissando, tuning and
    the humanize drift. Chanter, second voice and valve noise pass the chanter
    effects, the drones theirs, and the mix by AUDIO_OUTPUT_TYPE (1 stereo,
    2 chanter left and drones right, 3 mono) passes flanger and spreader. The
    WAV recorder takes the mix before the metronome click is added, and every
    0.1 s the highest block RMS of each channel becomes LEVEL_LEFT and
    LEVEL_RIGHT. After 10 s of silence with nothing able to sound (no
    effect holding sound still to come either), a block costs almost nothing
    (idle skip): it renders nothing, but a recording still takes it as
    silence, so that a take spans the time that passed.

    Nothing stops with a step: the voices fade the notes they stop, the valve
    noise and the metronome are rendered until their fades are over, the
    second voice fades in and out with CHANTER_SECOND_ACTIVE, the chanter
    (and with DRONE_AUTO_ON_OFF the drones) with CHT_MUTE, and the whole
    output fades to silence when asked (before a preset loads: the blocks
    output silence while it does, which the recordings take as silence and
    through which the metronome keeps its beat) and back when no longer asked.

    The voices first ask for every note rendering of the block, a resampler
    bank renders them all together, then the voices mix them in their order.

    The work buffers are sized in prepare, for twice the expected block; a
    longer block is processed in pieces of that size, so nothing is allocated on
    the audio thread.
*/
class BlockProcessor
{
public:
    /** The candidate note of a block before anything chose one. */
    static constexpr int noCandidate = -2;

    /** CT: the block state at its start: no note, chanter stopped, silent for 10 s. */
    explicit BlockProcessor (VornSource& engine);

    /** OFF: stores the sample rate and sizes the work buffers for blocks of up to
        twice expectedBlockSize samples. */
    void prepare (int expectedBlockSize, double sampleRate);

    /** RT: renders numSamples samples into output from startSample, with the
        block's MIDI (sample positions from 0). */
    void process (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample, int numSamples) noexcept;

    /** The meter value (0..7) of an RMS level: 7 at full scale, one segment less
        for every 3 dB less, 0 below 0.000001. */
    static int levelToSegments (double level) noexcept;

    //==============================================================================
    /** ANY: the sounding chanter note (MIDI note, -1 none). */
    int getCurrentNote() const noexcept { return currentNote.load(); }

    /** ANY: whether the chanter was stopped by the hold time (or never started). */
    bool isStopped() const noexcept { return stopped.load(); }

    /** ANY: the chanter starts (restarting) and its selected note becomes current. */
    void startChanter() noexcept;

    /** ANY: the chanter stops every note; stopped, no current note. */
    void stopChanter() noexcept;

    /** CT: note (a MIDI note of the chanter) becomes the current note again. */
    void resumeNote (int note) noexcept;

    /** CT: note index of the chanter plays on the melody channel and becomes current. */
    void playNote (int noteIndex) noexcept;

    /** ANY: asks the output to fade to silence and stay silent (true), or to
        fade back in (false). */
    void requestSilence (bool silent) noexcept { silenceWanted.store (silent); }

    /** ANY: whether the silence is asked for (the output fades out, or stays silent). */
    bool isSilenceRequested() const noexcept { return silenceWanted.load(); }

    /** ANY: whether the output, asked to, has faded to silence (true until a
        block has run since the ask was withdrawn). */
    bool isSilenced() const noexcept { return silenceWanted.load() && silenced.load(); }

    /** ANY: the velocity gain returns to 1 (MIDI_VELOCITY switched off). */
    void resetVelocityGain() noexcept { velocityGain.store (1.0); }

    /** ANY: seconds of silent output counted so far (the idle skip waits for 10). */
    double getSilentTime() const noexcept { return silentTime; }

    /** The most samples processed in one piece (0 before prepare). */
    int getCapacity() const noexcept { return capacity; }

private:
    struct Levels
    {
        float volume, gain, balance;
    };

    void processPiece (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int start, int count) noexcept;
    bool isIdle (const juce::MidiBuffer& midi) const noexcept;
    void skipIdleBlock (juce::AudioBuffer<float>& output, int start, int count) noexcept;
    void recordSilence (const juce::AudioBuffer<float>& output, int start, int count) noexcept;
    int interpretMidi (juce::MidiBuffer& midi) noexcept;
    void changeNote (int candidate, bool& rearticulated) noexcept;
    void applyHoldTime (int count) noexcept;
    void updateChanterPitch() noexcept;
    void renderVoices (int count) noexcept;
    void mix (float* left, float* right, int count, bool rearticulated, const Levels& levels) noexcept;
    void tapAndMeter (juce::AudioBuffer<float>& output, float* left, float* right, int start, int count,
                      float volume) noexcept;
    void moveOutputGate (int count) noexcept;

    VornSource& engine;

    double sampleRate = 44100.0;
    int capacity = 0;

    std::atomic<int> currentNote { -1 }, previousNote { -1 };
    std::atomic<bool> stopped { true };
    double silenceCounter = 0.0; // samples without a note while not stopped
    double holdTime = 0.1;
    std::atomic<double> velocityGain { 1.0 };
    double lastChanterPitchFactor = 1.0;
    double peakLeft = 0.0, peakRight = 0.0, meterClock = 0.0;
    double silentTime = 10.0;
    double stopTailSeconds = 0.0; // since a take stopping by itself began waiting for its sound to end

    juce::AudioBuffer<float> chanterBuffer, secondVoiceBuffer, effectVoiceBuffer, droneBuffer;
    juce::AudioBuffer<float> spareRight; // the right channel of a mono output device
    ResamplerBank bank; // renders the notes of chanter, second voice, valve and drones together
    juce::MidiBuffer pieceMidi;

    FadeGate secondGate; // CHANTER_SECOND_ACTIVE
    FadeGate chanterMuteGate, droneMuteGate; // closed by CHT_MUTE (the drones with DRONE_AUTO_ON_OFF)
    FadeGate outputGate; // closed when silence is asked for
    std::atomic<bool> silenceWanted { false }, silenced { false };

    JUCE_DECLARE_NON_COPYABLE (BlockProcessor)
};
