#pragma once

#include "engine/ResamplerFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** What one note's resampler keeps from call to call, and its steps: the
    framework's ResamplingAudioSource algorithm for one channel, with the same
    results to the bit, but with its input history kept contiguous.

    A call renders n output samples at a ratio r (input samples per output
    sample): it first tops the history up to round(n r) + 3 unread input samples
    (read from the note in the same pieces the framework's ring buffer of
    `capacity` samples would read them in, since the note's loop crossfade rounds
    by piece), pre-filters them when r > 1.0001, interpolates linearly between
    neighbouring input samples, then post-filters the output when r < 0.9999 or
    else keeps the filter fed.

    Between calls the unread input sits at the start of the history. The
    resampler bank runs the same steps for several notes at once on a working
    copy of that history (begin, readInput, interpolate, finish).
*/
struct ResamplerState
{
    /** OFF: a history for requests of up to round(n r) + 11 <= capacity input
        samples, the filter for ratio 1 (and recorded as such, unlike the
        framework's, which may recompute it for the next ratio only), nothing
        buffered. */
    void prepare (int capacity);

    /** OFF: frees the history. */
    void release();

    /** ANY (while no block runs): forgets the buffered input and the filter
        history; the coefficients stay. */
    void flush() noexcept;

    /** RT: one call: n output samples at ratio into output, reading from input.
        The caller keeps round(n ratio) + 11 within the capacity. */
    void render (juce::AudioSource& input, float* output, int n, double ratio) noexcept;

    //==============================================================================
    // The steps of a call, on a working copy `work` of the history that holds
    // the unread input at its start and room for the capacity.

    /** The input samples a call of n outputs at ratio reads, and the
        coefficients for the ratio. */
    int begin (int n, double ratio) noexcept;

    /** Reads count samples from input into work after the unread ones, in the
        ring buffer's pieces, and pre-filters them when the ratio asks it
        (prefilter false: the caller does). */
    void readInput (juce::AudioSource& input, float* work, int count, double ratio, bool prefilter) noexcept;

    /** The scalar interpolation of n outputs from work: advances offset and
        returns the index of the first unread sample. */
    int interpolate (const float* work, float* output, int n, double ratio) noexcept;

    /** Post-filters (or keeps feeding the filter with) the n outputs. */
    void postProcess (float* output, int n, double ratio) noexcept;

    /** Moves the unread input, from work + firstUnread, to the history's start. */
    void finish (const float* work, int firstUnread) noexcept;

    /** Whether the two would render the same samples from the same input
        from here on: everything compared to the bit, the history included. */
    bool sameAs (const ResamplerState& other) const noexcept;

    /** Takes over everything but the storage from other (same capacity). */
    void copyFrom (const ResamplerState& other) noexcept;

    //==============================================================================
    juce::HeapBlock<float> history;
    int capacity = 0; ///< the ring buffer's size, input samples
    int unread = 0; ///< input samples at the history's start not yet passed
    int ringWrite = 0; ///< where the ring buffer would write next
    double offset = 0.0; ///< position between the first unread sample and the next, 0 <= offset < 1
    double lastRatio = 1.0; ///< the ratio the coefficients are for
    ResamplerFilter::Coefficients coefficients;
    ResamplerFilter::State filter;
};
