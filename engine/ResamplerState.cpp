/*
 * Runs one note's resampling call as a chain of steps over a contiguous history: begin picks the
 * coefficients and counts the input still needed, readInput appends that input after the unread
 * samples in ring-buffer-sized pieces and may pre-filter it, interpolate produces the outputs and
 * reports how many input samples it passed, postProcess filters the outputs, and finish moves the
 * leftover input back to the history's start. render runs these steps in that order on the history
 * itself. sameAs and copyFrom compare or take over the whole state, including the unread samples.
 */
#include "engine/ResamplerState.h"

#include <cstring>

void ResamplerState::prepare (int newCapacity)
{
    // The capacity is at least 1, so each piece in readInput holds at least one sample and the
    // loop always advances.
    capacity = juce::jmax (1, newCapacity);
    history.calloc (static_cast<size_t> (capacity));
    // The coefficients and the ratio they are for start over together: the
    // framework's resampler keeps its last ratio here, and a note going on at
    // that ratio after a second prepare would play through the ratio-1 filter.
    coefficients = ResamplerFilter::forRatio (1.0);
    lastRatio = 1.0;
    flush();
}

void ResamplerState::release()
{
    history.free();
    capacity = 0;
    unread = 0;
}

void ResamplerState::flush() noexcept
{
    unread = 0;
    ringWrite = 0;
    offset = 0.0;
    filter = {};
}

int ResamplerState::begin (int n, double ratio) noexcept
{
    if (ratio != lastRatio)
    {
        coefficients = ResamplerFilter::forRatio (ratio);
        lastRatio = ratio;
    }

    // For example, n = 100 and ratio = 1.5 need round(150) + 3 = 153 input samples; with 40
    // already unread, 113 more are read.
    const int needed = juce::roundToInt (n * ratio) + 3;
    jassert (needed + 8 <= capacity);
    return juce::jmax (0, needed - unread);
}

void ResamplerState::readInput (juce::AudioSource& input, float* work, int count, double ratio,
                                bool prefilter) noexcept
{
    // One channel referring to the working copy: no allocation.
    juce::AudioBuffer<float> view (&work, 1, unread + count);
    for (int at = unread; count > 0;)
    {
        // A piece ends where the ring buffer would wrap. With capacity 512, ringWrite 500 and
        // count 30, the pieces are 12 and then 18 samples, and ringWrite ends at 18.
        const int piece = juce::jmin (count, capacity - ringWrite);
        input.getNextAudioBlock (juce::AudioSourceChannelInfo (&view, at, piece));
        if (prefilter && ratio > ResamplerFilter::upperBypass)
            ResamplerFilter::apply (work + at, piece, coefficients, filter);
        ringWrite = ringWrite + piece == capacity ? 0 : ringWrite + piece;
        at += piece;
        count -= piece;
        unread += piece;
    }
}

int ResamplerState::interpolate (const float* work, float* output, int n, double ratio) noexcept
{
    int position = 0;
    double subSample = offset;
    for (int i = 0; i < n; ++i)
    {
        // The offset is narrowed to float for every output, as interpolateGroups does per lane, so
        // both paths give the same bits.
        const float alpha = static_cast<float> (subSample);
        output[i] = work[position] + alpha * (work[position + 1] - work[position]);
        subSample += ratio;
        // Whole samples are subtracted one at a time, so a ratio of 1 or more can pass several per
        // output. For example, offset 0.5 plus ratio 1.75 gives 2.25, which advances position by 2
        // and leaves 0.25.
        while (subSample >= 1.0)
        {
            ++position;
            subSample -= 1.0;
        }
    }
    offset = subSample;
    unread -= position;
    return position;
}

void ResamplerState::postProcess (float* output, int n, double ratio) noexcept
{
    // Below lowerBypass the output is filtered; inside the bypass band the filter is only kept
    // fed; above upperBypass nothing happens here, because readInput already pre-filtered.
    if (ratio < ResamplerFilter::lowerBypass)
        ResamplerFilter::apply (output, n, coefficients, filter);
    else if (ratio <= ResamplerFilter::upperBypass && n > 0)
        ResamplerFilter::follow (output, n, filter);
}

void ResamplerState::finish (const float* work, int firstUnread) noexcept
{
    // memmove, because the source and destination overlap when work is the history itself; the
    // copy is skipped when nothing would move.
    if (work != history.get() || firstUnread != 0)
        std::memmove (history.get(), work + firstUnread, static_cast<size_t> (unread) * sizeof (float));
}

void ResamplerState::render (juce::AudioSource& input, float* output, int n, double ratio) noexcept
{
    const int count = begin (n, ratio);
    readInput (input, history.get(), count, ratio, true);
    const int firstUnread = interpolate (history.get(), output, n, ratio);
    postProcess (output, n, ratio);
    finish (history.get(), firstUnread);
}

bool ResamplerState::sameAs (const ResamplerState& o) const noexcept
{
    // Values are compared byte by byte, so 0.0 and -0.0 differ.
    const auto same = [] (const auto& a, const auto& b) { return std::memcmp (&a, &b, sizeof (a)) == 0; };
    return capacity == o.capacity && unread == o.unread && ringWrite == o.ringWrite && same (offset, o.offset)
        && same (lastRatio, o.lastRatio) && same (coefficients, o.coefficients) && same (filter, o.filter)
        && std::memcmp (history.get(), o.history.get(), static_cast<size_t> (unread) * sizeof (float)) == 0;
}

void ResamplerState::copyFrom (const ResamplerState& o) noexcept
{
    jassert (capacity == o.capacity);
    unread = o.unread;
    ringWrite = o.ringWrite;
    offset = o.offset;
    lastRatio = o.lastRatio;
    coefficients = o.coefficients;
    filter = o.filter;
    // Only the unread samples are copied; the rest of the history is overwritten before it is read
    // again.
    std::memcpy (history.get(), o.history.get(), static_cast<size_t> (unread) * sizeof (float));
}
