#pragma once

#include "base/Message.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class InstrumentSample;

/** One playable note of a voice: plays one InstrumentSample at the sample's own
    rate, from its beginning or its loop start, looping from END back to START
    (with the sample's crossfade), and applies the note's gain and pan. Pitch is
    left to the note's VornResampler.

    A note never reads outside its sample's audio: a request longer than the loop
    wraps as often as it needs. Settings come from, and go back to, a NOTE element.
    Values the audio thread reads are atomics, so a control-thread change is seen
    whole at the next render.
*/
class SampleNote : public juce::AudioSource
{
public:
    /** CT: the defaults, then the NOTE element's attributes when there is one.
        voiceTransposition is the owning voice's transposition, in semitones. */
    SampleNote (const juce::XmlElement* noteElement, int voiceTransposition);

    /** CT: releases the bound sample's audio. */
    ~SampleNote() override;

    /** CT: why a NOTE element cannot make a note, or no message when it can: PITCH
        and TMPPITCH must be numbers above zero, GAIN a number from 0 to
        EngineLimits::maximumGain, PAN a number from -1 to 1, TRANSPOSITION a
        whole number within EngineLimits::maximumTransposition either way. Voices
        refuse such an element before building anything from it. */
    static Message checkElement (const juce::XmlElement& noteElement);

    /** CT: appends one NOTE element; LOOP="0" only for a note that does not loop. */
    void saveToXml (juce::XmlElement& parent) const;

    /** CT: binds a sample (acquiring its audio, releasing the old one's) and
        rewinds to 0; binding the bound sample again changes nothing. The audio
        thread renders silence meanwhile. */
    void setSample (InstrumentSample* sample, int instrumentIndex, int sampleIndex, const juce::String& instrumentName);

    /** ANY: starts playing from 0 (fromBeginning) or from the sample's START;
        a voice restarting a note that sounds releases it first (release). */
    void startChain (bool fromBeginning);

    /** ANY: stops and rewinds to 0, at once: for a note its voice has already
        faded out. */
    void stopChain();

    /** ANY: stops as stopChain does, but a note that was playing leaves its
        voice the next few milliseconds of where it was, to fade them out: the
        voice takes them at its next render (beginTail), so a stop never ends
        with a step, and the note may start again at once. */
    void release();

    /** ANY: whether a release waits for the voice's next render. */
    bool isReleasePending() const noexcept { return releasePending.load(); }

    /** RT: takes a release. When wanted and the note was still playing at the
        end of the last render by its voice, the note renders from where that
        render ended, as if still playing and with its play state untouched,
        until endTail, and beginTail returns true. */
    bool beginTail (bool wanted) noexcept;
    void endTail() noexcept { inTail.store (false, std::memory_order_relaxed); }

    /** CT: renders numSamples (1000 by default) of the note from position into the
        start of buffer as if playing, then restores the play state. */
    void renderBlockAt (juce::AudioBuffer<float>& buffer, int position, int numSamples = 1000);

    /** CT: a whole-note render takes over the note (voices render it as silence
        meanwhile) and starts it; endWholeNoteRender restores what it was doing.
        An audio block under way is waited for first (500 ms at most), so the
        note and its resampler are never driven by two threads. */
    void beginWholeNoteRender (bool fromBeginning);
    void endWholeNoteRender();

    /** ANY: true while a whole-note render has the note. */
    bool isUnderWholeNoteRender() const noexcept { return wholeNoteRender.load(); }

    /** AudioSource: nothing to prepare; the note plays at its sample's rate. */
    void prepareToPlay (int, double) override { }
    void releaseResources() override { }

    /** RT: renders the region at the sample's rate: loop, crossfade, gain, then
        pan unless the mono-render switch is on or the buffer has one channel. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& region) override;

    /** RT: the pan step alone: copies channel 0 of the region to channel 1 and
        lowers the far side to 0.7 at full pan. Does nothing with the mono-render
        switch on or a one-channel buffer. */
    void applyPan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) const noexcept;

    /** The note's pitch factor: TRANSPOSITION factor x (TMPPITCH when tempered, else
        PITCH) x voice transposition factor x the sample's PITCH (1 without sample). */
    double getPitchFactor (bool tempered) const noexcept;

    // Identity (control thread).
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getSampleName() const noexcept { return sampleName; }
    const juce::String& getInstrumentName() const noexcept { return instrumentName; }
    void setName (const juce::String& newName) { name = newName; }

    InstrumentSample* getSample() const noexcept { return sample.load (std::memory_order_acquire); }
    int getInstrumentIndex() const noexcept { return instrumentIndex.load (std::memory_order_relaxed); }
    int getSampleIndex() const noexcept { return sampleIndex.load (std::memory_order_relaxed); }

    // Settings (any thread).
    float getPitch() const noexcept { return pitch.load (std::memory_order_relaxed); }
    void setPitch (float p) noexcept { pitch.store (p, std::memory_order_relaxed); }
    float getTemperedPitch() const noexcept { return temperedPitch.load (std::memory_order_relaxed); }
    void setTemperedPitch (float p) noexcept { temperedPitch.store (p, std::memory_order_relaxed); }
    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }
    void setGain (float g) noexcept { gain.store (g, std::memory_order_relaxed); }
    /** -1 (left) to 1 (right). */
    float getPan() const noexcept { return pan.load (std::memory_order_relaxed); }
    void setPan (float p) noexcept { pan.store (p, std::memory_order_relaxed); }

    /** TRANSPOSITION in semitones, and its factor 2^(t / 12). */
    int getTransposition() const noexcept { return transposition.load (std::memory_order_relaxed); }
    double getTranspositionFactor() const noexcept { return transpositionFactor.load (std::memory_order_relaxed); }
    void setTransposition (int semitones) noexcept;

    /** The owning voice's transposition in semitones, and its factor. */
    int getVoiceTransposition() const noexcept { return voiceTransposition.load (std::memory_order_relaxed); }
    double getVoiceTranspositionFactor() const noexcept
    {
        return voiceTranspositionFactor.load (std::memory_order_relaxed);
    }
    void setVoiceTransposition (int semitones) noexcept;

    bool isActiveAtStart() const noexcept { return activeAtStart.load (std::memory_order_relaxed); }
    void setActiveAtStart (bool on) noexcept { activeAtStart.store (on, std::memory_order_relaxed); }
    bool isLooping() const noexcept { return looping.load (std::memory_order_relaxed); }
    void setLooping (bool on) noexcept { looping.store (on, std::memory_order_relaxed); }

    /** The note's place in its channel's range, -1 (lowest) to 1 (highest). */
    float getRangePosition() const noexcept { return rangePosition.load (std::memory_order_relaxed); }
    void setRangePosition (float p) noexcept { rangePosition.store (p, std::memory_order_relaxed); }
    /** The chanter's side factor: the gain becomes (side x range position + 1) x GAIN. */
    float getSideFactor() const noexcept { return sideFactor.load (std::memory_order_relaxed); }
    void setSideFactor (float f) noexcept { sideFactor.store (f, std::memory_order_relaxed); }

    // Play state (any thread).
    bool isPlaying() const noexcept { return playing.load (std::memory_order_relaxed); }
    /** Sample index into the audio. */
    int getPosition() const noexcept { return position.load (std::memory_order_relaxed); }
    bool isBusy() const noexcept { return busy.load(); }

    /** RT: whether rendering this note now gives the same samples as rendering
        other: the same sample, play state, loop switch and level settings, and
        neither under a whole-note render or a sample change. */
    bool rendersLike (const SampleNote& other) const noexcept;

    /** RT: takes over other's play state (playing, position, where its last
        render ended), for a note whose samples other has just rendered. */
    void followPlayState (const SampleNote& other) noexcept;

private:
    juce::String name { "unknown" }, sampleName { "unknown" }, instrumentName { "unknown" };
    std::atomic<float> pitch { 1.0f }, temperedPitch { 1.0f }, gain { 1.0f }, pan { 0.0f };
    std::atomic<int> transposition { 0 }, voiceTransposition { 0 };
    std::atomic<double> transpositionFactor { 1.0 }, voiceTranspositionFactor { 1.0 };
    std::atomic<bool> activeAtStart { false }, looping { true };
    std::atomic<float> rangePosition { 0.0f }, sideFactor { 0.0f };

    std::atomic<InstrumentSample*> sample { nullptr };
    std::atomic<int> instrumentIndex { -1 }, sampleIndex { -1 };

    std::atomic<bool> playing { false };
    std::atomic<int> position { 0 };
    std::atomic<bool> busy { false }, wholeNoteRender { false };
    bool savedPlaying = false;
    int savedPosition = 0;

    // Where the voice's last render of the note ended, and whether it was
    // still playing there: a release fades out from that place.
    std::atomic<int> renderedTo { 0 };
    std::atomic<bool> renderedPlaying { false }, releasePending { false }, inTail { false };
    std::atomic<int> tailAt { -1 }; // the tail's place while inTail; -1 once a one-shot tail has ended

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleNote)
};
