/*
 * Sums the fades of stopped notes in a ring one fade long, laying each in from the current read
 * position. It plays the ring back in order and clears what it has played, so the ring can take
 * later fades.
 */
#include "engine/VoiceTail.h"

#include "engine/FadeGate.h"

void VoiceTail::prepare (double sampleRate)
{
    length = FadeGate::lengthAt (sampleRate);
    ring.setSize (2, length);
    scratch.setSize (2, length);
    ring.clear();
    scratch.clear();
    readAt = 0;
    remaining = 0;
}

void VoiceTail::addFaded (float gain, int numChannels) noexcept
{
    if (length == 0)
        return;

    for (int c = 0; c < juce::jmin (numChannels, 2); ++c)
    {
        const float* source = scratch.getReadPointer (c);
        float* dest = ring.getWritePointer (c);
        for (int i = 0; i < length; ++i)
            dest[(readAt + i) % length] += source[i] * gain * FadeGate::gainAt (i, length);
    }
    // Each fade makes the tail last a full length from now, which covers what is left of any older
    // fade.
    remaining = length;
}

void VoiceTail::mixInto (juce::AudioBuffer<float>& buffer, int start, int count, int numChannels) noexcept
{
    const int n = juce::jmin (count, remaining);
    for (int done = 0; done < n;)
    {
        // The ring in at most two runs: up to its end, then from its start.
        const int run = juce::jmin (n - done, length - readAt);
        for (int c = 0; c < 2; ++c)
        {
            if (c < numChannels)
                buffer.addFrom (c, start + done, ring, c, readAt, run);
            ring.clear (c, readAt, run);
        }
        readAt = (readAt + run) % length;
        done += run;
    }
    remaining -= n;
}
