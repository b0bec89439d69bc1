#pragma once

#include "engine/VoiceNoteSet.h"

#include <atomic>
#include <climits>

/** The note state of one channel of a voice, and the three-phase transition by
    which a mono channel passes from note to note.

    A mono channel sounds one note, its current note. When another note is
    requested it passes to it in three phases: the old note fades out from 1 to
    the dip level, the old and the new note cross-fade at that level, and the new
    note fades in to 1. Fade-out and fade-in each last (T - X) / 2 seconds, the
    crossfade X, so the whole transition lasts T.

    Requests are posted, from any thread, and taken by the audio thread at the
    start of the next render (the last request wins), so the transition state is
    only ever changed by the thread that renders it.
*/
class VoiceChannel
{
public:
    /** The transition values of a voice. */
    struct Timing
    {
        double time = 0.01; ///< T, the whole transition, seconds
        double crossfade = 0.003; ///< X, the crossfade phase, seconds
        double dip = 0.9; ///< D, the level both notes pass through, 0..1
    };

    enum class Phase
    {
        idle,
        fadeOut,
        crossfade,
        fadeIn
    };

    /** One step of a channel's block, over count samples from offset in the
        region: clear it (clear), or the whole buffer (clearAll); put a note's
        samples there (put), and ramp them from gain `from` to `to`
        (putRamped); add them with that ramp (addRamped) or as they are (add);
        add them coming in as the note's own fade goes out, the fade's
        complement from its step `from` on, of `to` steps (addFadingIn; see
        FadeGate); or stop the note at once, its gain already 0 (stop). job is
        the note's job in a ResamplerBank, or -1. */
    struct Step
    {
        enum class Kind
        {
            clear,
            clearAll,
            put,
            putRamped,
            addRamped,
            add,
            addFadingIn,
            stop
        };

        Kind kind;
        VoiceNoteSet::Entry* entry;
        int offset, count;
        float from, to;
        int job;
    };

    /** Where the steps of a block go: carried out at once, or recorded. */
    struct StepSink
    {
        virtual ~StepSink() = default;
        virtual void take (const Step& step) noexcept = 0;
    };

    /** Where a step's note samples come from: rendered now, or already rendered. */
    struct StepSamples
    {
        virtual ~StepSamples() = default;
        /** The step's count samples of its note into dest from destStart (both
            channels after the note's pan, or silence where the note cannot play). */
        virtual void put (const Step& step, juce::AudioBuffer<float>& dest, int destStart) noexcept = 0;
        /** A two-channel buffer holding the step's samples from 0. */
        virtual const juce::AudioBuffer<float>& fetch (const Step& step) noexcept = 0;
    };

    /** RT: carries out one step on the region of buffer from start; numChannels
        is 1 with the mono-render switch on, else up to 2. */
    static void apply (const Step& step, juce::AudioBuffer<float>& buffer, int start, int numChannels,
                       StepSamples& samples) noexcept;

    /** Steps carried out as they come on a buffer from start, each note
        rendered when its step asks (into scratch: two channels of at least the
        longest step). */
    class RenderNow final : public StepSink, public StepSamples
    {
    public:
        RenderNow (juce::AudioBuffer<float>& buffer, int start, juce::AudioBuffer<float>& scratch) noexcept;
        void take (const Step& step) noexcept override;
        void put (const Step& step, juce::AudioBuffer<float>& dest, int destStart) noexcept override;
        const juce::AudioBuffer<float>& fetch (const Step& step) noexcept override;

    private:
        juce::AudioBuffer<float>& buffer;
        int start;
        juce::AudioBuffer<float>& scratch;
        int numChannels;
    };

    VoiceChannel() = default;

    /** ANY: asks the channel to pass to note index at its next render. */
    void requestNote (int index) noexcept;

    /** ANY: records index as the last requested note without a transition (polyphonic channels). */
    void markRequested (int index) noexcept { requested.store (index); }

    /** ANY: the note index requested last, or -1. */
    int getRequestedNote() const noexcept { return requested.load(); }

    /** ANY: the note the channel sounds (-1 for none), and the note it is passing to (-1 for none). */
    int getCurrentNote() const noexcept { return current.load(); }
    int getPendingNote() const noexcept { return pending.load(); }
    Phase getPhase() const noexcept { return phase.load(); }

    /** ANY: the start of the voice sets the current note and, for a chanter, the
        first-note flag: the first transition then has no fade-out and does not
        sound the old note during its crossfade. A transition under way goes on. */
    void setCurrentNote (int index) noexcept { current.store (index); }
    void setFirstNote (bool first) noexcept { firstNote.store (first); }
    bool isFirstNote() const noexcept { return firstNote.load(); }

    /** ANY: restarts the clock of the running phase (new transition values). */
    void resetPhaseTime() noexcept { phaseTime.store (0.0); }

    /** CT: forgets every request and transition; used when the notes are replaced,
        since old indices mean nothing for the new notes. */
    void clearTransition() noexcept;

    /** RT: renders count samples of the channel from notes into buffer from start:
        the current note, or the transition to the pending note. The scratch buffer
        holds two channels and at least count samples. Channel 1 is left alone while
        the mono-render switch is on. */
    void render (const Timing& timing, const VoiceNoteSet& notes, int channel, juce::AudioBuffer<float>& buffer,
                 int start, int count, double sampleRate, juce::AudioBuffer<float>& scratch) noexcept;

    /** RT: decides the channel's next count samples as render does (takes the
        request, moves the phases on, starts the incoming note) and hands every
        step to sink, in order, instead of carrying them out. */
    void schedule (const Timing& timing, const VoiceNoteSet& notes, int channel, int count, double sampleRate,
                   StepSink& sink) noexcept;

private:
    static constexpr int noRequest = INT_MIN;

    void takeRequest (const VoiceNoteSet& notes, int channel) noexcept;

    std::atomic<int> mailbox { noRequest };
    std::atomic<int> requested { -1 };
    std::atomic<int> current { 0 };
    std::atomic<int> pending { -1 };
    std::atomic<Phase> phase { Phase::idle };
    std::atomic<double> phaseTime { 0.0 };
    std::atomic<bool> firstNote { false };

    JUCE_DECLARE_NON_COPYABLE (VoiceChannel)
};
