/*
 * Switches a voice channel from one note to another without a step in the sound. A request goes
 * into a mailbox, and each render takes it and walks the transition through fade-out, crossfade
 * and fade-in, splitting the region into Steps. schedule only describes the work as Steps sent to
 * a StepSink; RenderNow is the sink that carries them out at once through apply, rendering note
 * entries into the buffer or into scratch. current, pending, phase and phaseTime persist between
 * calls, so a transition runs over as many blocks as it takes. The first note asked for skips the
 * fade-out, because nothing sounded before it.
 */
#include "engine/VoiceChannel.h"

#include "engine/FadeGate.h"
#include "engine/MonoRender.h"

#include <cmath>

namespace
{
/** Applies a linear gain ramp to the first numChannels channels. */
void ramp (juce::AudioBuffer<float>& buffer, int numChannels, int start, int count, double from, double to) noexcept
{
    if (count <= 0)
        return;
    // Only the first numChannels channels are ramped, matching the channels the notes fill.
    for (int c = 0; c < numChannels; ++c)
        buffer.applyGainRamp (c, start, count, static_cast<float> (from), static_cast<float> (to));
}

/** Adds the first count samples of source to buffer from start, with a linear gain ramp. */
void addRamped (juce::AudioBuffer<float>& buffer, int numChannels, int start, const juce::AudioBuffer<float>& source,
                int count, double from, double to) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        buffer.addFromWithRamp (c, start, source.getReadPointer (c), count, static_cast<float> (from),
                                static_cast<float> (to));
}
} // namespace

void VoiceChannel::requestNote (int index) noexcept
{
    // The mailbox keeps only the latest index, so requests made between two renders collapse into
    // the last one.
    requested.store (index);
    mailbox.store (index);
}

void VoiceChannel::clearTransition() noexcept
{
    // current and firstNote are left as they are; only the transition under way is dropped.
    mailbox.store (noRequest);
    pending.store (-1);
    phase.store (Phase::idle);
    phaseTime.store (0.0);
}

void VoiceChannel::takeRequest (const VoiceNoteSet& notes, int channel) noexcept
{
    // exchange empties the mailbox, so each request is taken once; an index with no note on this
    // channel is ignored.
    const int index = mailbox.exchange (noRequest);
    if (index == noRequest || notes.get (channel, index) == nullptr)
        return;

    // During the fade-in the old note has already stopped and the new one sounds
    // nearly at full level: it becomes the current note first, so that a new
    // transition fades out the note that is heard instead of a silent one.
    if (phase.load() == Phase::fadeIn && pending.load() >= 0)
    {
        current.store (pending.load());
        pending.store (-1);
        phase.store (Phase::idle);
    }

    phaseTime.store (0.0);
    if (index == current.load())
    {
        // Back to the note still sounding: the transition under way is dropped, so
        // the channel ends on the note that was asked for last. After a start that
        // is the start note, now heard: the next transition must fade it out.
        pending.store (-1);
        phase.store (Phase::idle);
        firstNote.store (false);
        return;
    }

    pending.store (index);
    // The first note skips the fade-out: no note sounded before it, so the crossfade brings it
    // straight in.
    phase.store (firstNote.load() ? Phase::crossfade : Phase::fadeOut);
}

void VoiceChannel::apply (const Step& step, juce::AudioBuffer<float>& buffer, int start, int numChannels,
                          StepSamples& samples) noexcept
{
    const int at = start + step.offset;
    switch (step.kind)
    {
        case Step::Kind::clear:
            // This clears every channel of the buffer from the step's place, not only the rendered
            // ones.
            buffer.clear (at, step.count);
            break;
        case Step::Kind::clearAll:
            // Offset and count are ignored: the whole buffer is cleared.
            buffer.clear();
            break;
        case Step::Kind::put:
            samples.put (step, buffer, at);
            break;
        case Step::Kind::putRamped:
            samples.put (step, buffer, at);
            ramp (buffer, numChannels, at, step.count, step.from, step.to);
            break;
        case Step::Kind::addRamped:
            addRamped (buffer, numChannels, at, samples.fetch (step), step.count, step.from, step.to);
            break;
        case Step::Kind::add:
        {
            const auto& source = samples.fetch (step);
            for (int c = 0; c < numChannels; ++c)
                buffer.addFrom (c, at, source, c, 0, step.count);
            break;
        }
        case Step::Kind::addFadingIn:
        {
            const auto& source = samples.fetch (step);
            // For this kind, from and to carry the first sample's place in the fade and the fade's
            // length, not gains.
            const auto first = static_cast<int> (step.from), length = static_cast<int> (step.to);
            for (int c = 0; c < numChannels; ++c)
            {
                const float* from = source.getReadPointer (c);
                float* to = buffer.getWritePointer (c, at);
                for (int i = 0; i < step.count; ++i)
                    to[i] += from[i] * (1.0f - FadeGate::gainAt (first + i, length));
            }
            break;
        }
        case Step::Kind::stop:
            // A stop step carries no audio; the old note is stopped and rewound once its last
            // crossfade samples are out.
            step.entry->note.stopChain();
            break;
    }
}

VoiceChannel::RenderNow::RenderNow (juce::AudioBuffer<float>& b, int s, juce::AudioBuffer<float>& scratchBuffer) noexcept
    : buffer (b)
    , start (s)
    , scratch (scratchBuffer)
    , numChannels (MonoRender::isOn() ? 1 : juce::jmin (2, b.getNumChannels()))
{
}

void VoiceChannel::RenderNow::take (const Step& step) noexcept
{
    apply (step, buffer, start, numChannels, *this);
}

void VoiceChannel::RenderNow::put (const Step& step, juce::AudioBuffer<float>& dest, int destStart) noexcept
{
    step.entry->renderInto (dest, destStart, step.count);
}

const juce::AudioBuffer<float>& VoiceChannel::RenderNow::fetch (const Step& step) noexcept
{
    // The note is rendered at scratch's start, so scratch must hold count samples on each channel
    // used.
    step.entry->renderInto (scratch, 0, step.count);
    return scratch;
}

void VoiceChannel::render (const Timing& timing, const VoiceNoteSet& notes, int channel,
                           juce::AudioBuffer<float>& buffer, int start, int count, double sampleRate,
                           juce::AudioBuffer<float>& scratch) noexcept
{
    RenderNow now (buffer, start, scratch);
    // schedule decides the steps, and RenderNow applies each one as soon as it is made, in order.
    schedule (timing, notes, channel, count, sampleRate, now);
}

void VoiceChannel::schedule (const Timing& timing, const VoiceNoteSet& notes, int channel, int count,
                             double sampleRate, StepSink& sink) noexcept
{
    if (count <= 0)
        return;

    // The request is taken first, so a note asked for before this block already shapes it.
    takeRequest (notes, channel);

    // Each note keeps the gain it is left at, which its fade starts from if the voice stops.
    const auto step = [&sink] (Step::Kind kind, VoiceNoteSet::Entry* entry, int offset, int length, double from = 1.0,
                               double to = 1.0)
    {
        if (entry != nullptr)
            entry->heldGain = kind == Step::Kind::stop ? 0.0f : static_cast<float> (to);
        sink.take ({ kind, entry, offset, length, static_cast<float> (from), static_cast<float> (to), -1 });
    };

    auto* old = notes.get (channel, current.load());
    const int next = pending.load();
    auto* incoming = notes.get (channel, next);

    // With nothing to change to, or no rate to time fades by, the current note plays at full
    // level, or the region is silence when there is none.
    if (incoming == nullptr || sampleRate <= 0.0)
    {
        step (old != nullptr ? Step::Kind::put : Step::Kind::clear, old, 0, count);
        phaseTime.store (0.0);
        return;
    }

    // Example: time 0.1 s, crossfade 0.02 s and dip 0.5 at 48000 Hz give F 0.08 and H 0.04. So
    // 1920 samples fade out from 1 to 0.5, 960 samples crossfade at a combined 0.5, and 1920
    // samples fade in from 0.5 to 1.
    const double D = timing.dip;
    const double X = timing.crossfade;
    const double F = timing.time - X; // fade-out plus fade-in
    const double H = F / 2.0; // each of them
    // Both fades reach their far end at t = H: fadeOutGain(H) = 1 + (D - 1) = D. With F at 0 they
    // go straight to D and 1, and H is 0, so those phases take no samples.
    const auto fadeOutGain = [&] (double t) { return F > 0.0 ? 1.0 + 2.0 * (D - 1.0) * t / F : D; };
    const auto fadeInGain = [&] (double t) { return F > 0.0 ? D + 2.0 * (1.0 - D) * t / F : 1.0; };
    const auto crossfadeShare = [&] (double t) { return X > 0.0 ? t / X : 1.0; };

    // The whole region is cleared first, because the crossfade adds into it instead of writing.
    step (Step::Kind::clear, nullptr, 0, count);
    auto phaseNow = phase.load();
    double t = phaseTime.load();
    int k = 0; // samples of the region produced so far

    if (phaseNow == Phase::fadeOut)
    {
        const double g0 = fadeOutGain (t);
        int m = count;
        double g1;
        // Example at 48000 Hz with H 0.04 and D 0.5: a 512-sample block from t = 0 stays in the
        // fade-out, ends at t of about 0.01067, and ends at gain 1 - 0.1333 = 0.8667.
        if (t + count / sampleRate > H)
        {
            // The fade-out ends inside this region: m is the samples left of it, and the rest of
            // the region goes to the crossfade from t = 0.
            m = juce::jlimit (0, count, static_cast<int> ((H - t) * sampleRate));
            t = 0.0;
            phaseNow = Phase::crossfade;
            g1 = D;
        }
        else
        {
            t += count / sampleRate;
            g1 = fadeOutGain (t);
        }

        if (old != nullptr && m > 0)
            step (Step::Kind::putRamped, old, 0, m, g0, g1);
        k = m;
    }

    if (phaseNow == Phase::crossfade)
    {
        const double u0 = crossfadeShare (t);
        // The incoming note starts from its START only when the crossfade begins, where t is 0.
        if (t == 0.0)
            incoming->note.startChain (false);

        int m = count - k;
        double u1;
        bool ended = false;
        if (t + m / sampleRate > X)
        {
            // floor keeps the crossfade from taking a sample past X.
            m = juce::jlimit (0, count - k, static_cast<int> (std::floor ((X - t) * sampleRate)));
            phaseNow = Phase::fadeIn;
            t = 0.0;
            u1 = 1.0;
            ended = true;
        }
        else
        {
            t += m / sampleRate;
            u1 = crossfadeShare (t);
        }

        if (m > 0)
        {
            // The first note has nothing to fade out, so only the incoming note is added.
            if (!firstNote.load() && old != nullptr)
                step (Step::Kind::addRamped, old, k, m, D * (1.0 - u0), D * (1.0 - u1));
            step (Step::Kind::addRamped, incoming, k, m, D * u0, D * u1);
        }
        // Once the crossfade is over, the old note is stopped and rewound at the place where the
        // crossfade ended.
        if (ended && old != nullptr)
            step (Step::Kind::stop, old, k, 0);
        k += m;
    }

    if (phaseNow == Phase::fadeIn)
    {
        // From the fade-in on, the channel counts as having had a note, so the next request fades
        // out first.
        firstNote.store (false);
        const double g0 = fadeInGain (t);
        const int rest = count - k;
        int m = rest;
        double g1;
        bool ended = false;
        if (t + rest / sampleRate > H)
        {
            m = juce::jlimit (0, rest, static_cast<int> ((H - t) * sampleRate));
            t = 0.0;
            phaseNow = Phase::idle;
            g1 = 1.0;
            ended = true;
        }
        else
        {
            t += rest / sampleRate;
            g1 = fadeInGain (t);
        }

        if (m > 0)
            step (Step::Kind::putRamped, incoming, k, m, g0, g1);
        k += m;

        if (ended)
        {
            // Only when the fade-in is done does the new note become current; clearing pending
            // lets later blocks play it without a transition.
            current.store (next);
            pending.store (-1);
        }
    }

    // Phase and time are stored for the next block to carry on from.
    phase.store (phaseNow);
    phaseTime.store (t);

    // The transition ended inside the region: the new note goes on at full level.
    if (k < count)
        if (auto* now = notes.get (channel, current.load()))
            step (Step::Kind::put, now, k, count - k);
}
