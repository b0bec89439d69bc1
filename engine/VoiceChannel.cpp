#include "engine/VoiceChannel.h"

#include "engine/MonoRender.h"

#include <cmath>

namespace
{
/** Applies a linear gain ramp to the first numChannels channels. */
void ramp (juce::AudioBuffer<float>& buffer, int numChannels, int start, int count, double from, double to) noexcept
{
    if (count <= 0)
        return;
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
    requested.store (index);
    mailbox.store (index);
}

void VoiceChannel::clearTransition() noexcept
{
    mailbox.store (noRequest);
    pending.store (-1);
    phase.store (Phase::idle);
    phaseTime.store (0.0);
}

void VoiceChannel::takeRequest (const VoiceNoteSet& notes, int channel) noexcept
{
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
    phase.store (firstNote.load() ? Phase::crossfade : Phase::fadeOut);
}

void VoiceChannel::render (const Timing& timing, const VoiceNoteSet& notes, int channel,
                           juce::AudioBuffer<float>& buffer, int start, int count, double sampleRate,
                           juce::AudioBuffer<float>& scratchOld, juce::AudioBuffer<float>& scratchNew) noexcept
{
    if (count <= 0)
        return;

    takeRequest (notes, channel);

    auto* old = notes.get (channel, current.load());
    const int next = pending.load();
    auto* incoming = notes.get (channel, next);

    if (incoming == nullptr || sampleRate <= 0.0)
    {
        if (old != nullptr)
            old->renderInto (buffer, start, count);
        else
            buffer.clear (start, count);
        phaseTime.store (0.0);
        return;
    }

    const int numChannels = MonoRender::isOn() ? 1 : juce::jmin (2, buffer.getNumChannels());
    const double D = timing.dip;
    const double X = timing.crossfade;
    const double F = timing.time - X; // fade-out plus fade-in
    const double H = F / 2.0; // each of them
    const auto fadeOutGain = [&] (double t) { return F > 0.0 ? 1.0 + 2.0 * (D - 1.0) * t / F : D; };
    const auto fadeInGain = [&] (double t) { return F > 0.0 ? D + 2.0 * (1.0 - D) * t / F : 1.0; };
    const auto crossfadeShare = [&] (double t) { return X > 0.0 ? t / X : 1.0; };

    buffer.clear (start, count);
    auto phaseNow = phase.load();
    double t = phaseTime.load();
    int k = 0; // samples of the region produced so far

    if (phaseNow == Phase::fadeOut)
    {
        const double g0 = fadeOutGain (t);
        int m = count;
        double g1;
        if (t + count / sampleRate > H)
        {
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
        {
            old->renderInto (buffer, start, m);
            ramp (buffer, numChannels, start, m, g0, g1);
        }
        k = m;
    }

    if (phaseNow == Phase::crossfade)
    {
        const double u0 = crossfadeShare (t);
        if (t == 0.0)
            incoming->note.startChain (false);

        int m = count - k;
        double u1;
        bool ended = false;
        if (t + m / sampleRate > X)
        {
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
            if (!firstNote.load() && old != nullptr)
            {
                old->renderInto (scratchOld, 0, m);
                addRamped (buffer, numChannels, start + k, scratchOld, m, D * (1.0 - u0), D * (1.0 - u1));
            }
            incoming->renderInto (scratchNew, 0, m);
            addRamped (buffer, numChannels, start + k, scratchNew, m, D * u0, D * u1);
        }
        if (ended && old != nullptr)
            old->note.stopChain();
        k += m;
    }

    if (phaseNow == Phase::fadeIn)
    {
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
        {
            incoming->renderInto (buffer, start + k, m);
            ramp (buffer, numChannels, start + k, m, g0, g1);
        }
        k += m;

        if (ended)
        {
            current.store (next);
            pending.store (-1);
        }
    }

    phase.store (phaseNow);
    phaseTime.store (t);

    // The transition ended inside the region: the new note goes on at full level.
    if (k < count)
        if (auto* now = notes.get (channel, current.load()))
            now->renderInto (buffer, start + k, count - k);
}
