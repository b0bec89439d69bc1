/*
 * Batches the note renderings of one audio block. add records each job together with its round,
 * which is the number of earlier jobs from the same resampler, and render runs the rounds in
 * order. Within a round, each job is classified as cleared, following an identical earlier job,
 * rendered alone, or grouped into SIMD lanes. The jobs are then rendered, leaders' samples and
 * states are copied to followers, and every job gets its pan. The output, lane-arena and
 * interleaved buffers come from prepare; beginBlock must precede a block's add calls, and add
 * refuses everything once the bank is closed.
 */
#include "engine/ResamplerBank.h"

#include "engine/MonoRender.h"
#include "engine/SampleNote.h"
#include "engine/VornResampler.h"

#include <climits>
#include <cstring>

namespace
{
bool sameBits (double a, double b) noexcept
{
    // This compares the bits rather than using ==, so +0 and -0 differ. Shared rendering needs
    // ratios that are exactly identical.
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}
} // namespace

ResamplerBank::ResamplerBank()
    : kernel (bestSimdLevel())
{
}

ResamplerBank::~ResamplerBank() = default;

void ResamplerBank::prepare (int newMaxBlock)
{
    maxBlock = juce::jmax (1, newMaxBlock);
    // Each lane's arena slot is sized to hold a resampler's history for the largest block.
    laneSize = VornResampler::historyCapacity (maxBlock);
    // Each job gets two channels of maxBlock floats. For example, with maxBlock 512, channel 1 of
    // job 3 starts at (3 * 2 + 1) * 512 = 3584.
    outputs.calloc (static_cast<size_t> (maxJobs) * 2 * static_cast<size_t> (maxBlock));
    arena.calloc (static_cast<size_t> (ResamplerLanes::maxLanes) * static_cast<size_t> (laneSize));
    interleaved.calloc (static_cast<size_t> (ResamplerLanes::maxLanes) * static_cast<size_t> (maxBlock));
    // outputs is now allocated, so beginBlock leaves the bank open.
    beginBlock();
}

void ResamplerBank::release()
{
    outputs.free();
    arena.free();
    interleaved.free();
    maxBlock = laneSize = 0;
    // With outputs freed, beginBlock closes the bank, and add refuses jobs until prepare runs
    // again.
    beginBlock();
}

void ResamplerBank::setKernel (Kernel k) noexcept
{
    // A request for AVX2 on a processor without it falls back to SSE2.
    kernel = k == Kernel::avx2 && !processorHasAvx2() ? Kernel::sse2 : k;
}

void ResamplerBank::beginBlock() noexcept
{
    numJobs = 0;
    numShared = 0;
    // An unprepared bank starts every block closed.
    closed = outputs == nullptr;
}

int ResamplerBank::add (VornResampler& resampler, int count) noexcept
{
    if (count <= 0)
        return -1;
    // closed stays set until the next beginBlock, so every later job is refused too. The caller
    // can then render the rest in their order.
    if (closed || count > maxBlock || numJobs == maxJobs)
    {
        closed = true;
        return -1;
    }

    int round = 0;
    // The round counts this resampler's earlier jobs; a note's third job gets round 2.
    for (int j = 0; j < numJobs; ++j)
        round += jobs[(size_t) j].resampler == &resampler ? 1 : 0;
    // classify fills in ratio, leader, cleared and panned for each round.
    jobs[(size_t) numJobs] = { &resampler, count, round, 0.0, -1, false, false };
    return numJobs++;
}

float* ResamplerBank::channel (int job, int c) const noexcept
{
    return outputs.get() + (static_cast<size_t> (job) * 2 + static_cast<size_t> (c)) * static_cast<size_t> (maxBlock);
}

ResamplerBank::Output ResamplerBank::getOutput (int job) const noexcept
{
    const auto& j = jobs[(size_t) job];
    return { { channel (job, 0), channel (job, 1) }, j.count, j.cleared, j.panned };
}

//==============================================================================
void ResamplerBank::render() noexcept
{
    int rounds = 0;
    // The number of rounds is the highest round plus one.
    for (int j = 0; j < numJobs; ++j)
        rounds = juce::jmax (rounds, jobs[(size_t) j].round + 1);
    for (int round = 0; round < rounds; ++round)
        renderRound (round);
}

bool ResamplerBank::classify (int j, int position) noexcept
{
    auto& job = jobs[(size_t) j];
    auto& resampler = *job.resampler;
    auto& note = resampler.getNote();
    // The ratio is read once per round and used both to compare jobs and to render them.
    job.ratio = resampler.getRatio();
    job.leader = -1;
    job.panned = false;
    // A cleared job renders nothing, is never panned and cannot lead another job.
    job.cleared = note.isUnderWholeNoteRender() || note.isBusy() || !resampler.canRender (job.ratio);
    if (job.cleared)
        return false;

    // Decided on the states before anything of the round renders.
    for (int k = 0; k < position; ++k)
    {
        const auto& other = jobs[(size_t) order[(size_t) k]];
        // Only earlier jobs of this round that are leaders themselves are candidates, so every
        // follower points straight at a job that renders.
        if (!other.cleared && other.leader < 0 && other.count == job.count && sameBits (other.ratio, job.ratio)
            && note.rendersLike (other.resampler->getNote())
            && resampler.getState().sameAs (other.resampler->getState()))
        {
            job.leader = order[(size_t) k];
            return false;
        }
    }

    // True means the job may go in a lane: the kernel is not scalar, the count fits one call, and
    // the history fits the arena slot.
    return kernel != Kernel::scalar && job.count <= resampler.longestCall (job.ratio)
        && resampler.getState().capacity <= laneSize;
}

void ResamplerBank::renderRound (int round) noexcept
{
    int size = 0;
    for (int j = 0; j < numJobs; ++j)
        if (jobs[(size_t) j].round == round)
            order[(size_t) size++] = j;

    // inLanes and taken are indexed by position in order, not by job index.
    bool inLanes[maxJobs] = {};
    for (int k = 0; k < size; ++k)
        inLanes[k] = classify (order[(size_t) k], k);

    for (int k = 0; k < size; ++k)
    {
        auto& job = jobs[(size_t) order[(size_t) k]];
        // Jobs that render but cannot use lanes go through the resampler's own path, writing
        // channel 0 only.
        if (!job.cleared && job.leader < 0 && !inLanes[k])
            job.resampler->renderChannelZero (channel (order[(size_t) k], 0), job.count, job.ratio);
    }

    // Lanes of a batch produce the same number of samples.
    bool taken[maxJobs] = {};
    for (int k = 0; k < size; ++k)
    {
        if (!inLanes[k] || taken[k])
            continue;
        int lanes[ResamplerLanes::maxLanes];
        int numLanes = 0;
        // Starting from the first untaken job, up to maxLanes lane jobs with the same count are
        // gathered. For example, counts 64, 64, 32, 64 give one batch of three 64s and then the 32
        // alone.
        for (int m = k; m < size && numLanes < ResamplerLanes::maxLanes; ++m)
            if (inLanes[m] && !taken[m] && jobs[(size_t) order[(size_t) m]].count == jobs[(size_t) order[(size_t) k]].count)
            {
                taken[m] = true;
                lanes[numLanes++] = order[(size_t) m];
            }
        // A note alone runs faster on its own than in one lane of a register.
        if (numLanes == 1)
            jobs[(size_t) lanes[0]].resampler->renderChannelZero (channel (lanes[0], 0), jobs[(size_t) lanes[0]].count,
                                                                  jobs[(size_t) lanes[0]].ratio);
        else
            renderLanes (lanes, numLanes);
    }

    // Followers take their leader's samples before the leader's pan changes them.
    for (int k = 0; k < size; ++k)
    {
        auto& job = jobs[(size_t) order[(size_t) k]];
        if (job.cleared || job.leader < 0)
            continue;
        const auto& leader = jobs[(size_t) job.leader];
        // Only channel 0 is copied; finishJob's pan writes both channels afterwards.
        std::memcpy (channel (order[(size_t) k], 0), channel (job.leader, 0),
                     static_cast<size_t> (job.count) * sizeof (float));
        // The follower also takes its leader's resampler state and play state, so it carries on as
        // if it had rendered itself.
        job.resampler->getState().copyFrom (leader.resampler->getState());
        job.resampler->getNote().followPlayState (leader.resampler->getNote());
        ++numShared;
    }

    for (int k = 0; k < size; ++k)
        finishJob (order[(size_t) k]);
}

void ResamplerBank::finishJob (int j) noexcept
{
    auto& job = jobs[(size_t) j];
    if (job.cleared)
        return;
    float* channels[2] = { channel (j, 0), channel (j, 1) };
    juce::AudioBuffer<float> view (channels, 2, job.count);
    // panned is false while MonoRender::isOn(), and Output then reports channel 1 as not written.
    job.panned = !MonoRender::isOn();
    job.resampler->getNote().applyPan (view, 0, job.count);
}

//==============================================================================
void ResamplerBank::renderLanes (const int* lanes, int numLanes) noexcept
{
    // The grouping guarantees that every lane in the batch has this count.
    const int count = jobs[(size_t) lanes[0]].count;
    int readAt[ResamplerLanes::maxLanes] = {}, readCount[ResamplerLanes::maxLanes] = {};
    int firstUnread[ResamplerLanes::maxLanes] = {};

    for (int l = 0; l < numLanes; ++l)
    {
        auto& job = jobs[(size_t) lanes[l]];
        auto& state = job.resampler->getState();
        float* work = arena.get() + static_cast<size_t> (l) * static_cast<size_t> (laneSize);
        // The history's unread samples go to the start of the lane's arena slot, and the new input
        // is read in after them at readAt.
        readCount[l] = state.begin (count, job.ratio);
        std::memcpy (work, state.history.get(), static_cast<size_t> (state.unread) * sizeof (float));
        readAt[l] = state.unread;
        state.readInput (job.resampler->getNote(), work, readCount[l], job.ratio, false);
    }

    // Only lanes reading faster than the output, with a ratio above upperBypass, are filtered
    // before interpolation.
    prefilter (lanes, numLanes, readAt, readCount);

    if (kernel == Kernel::avx2)
    {
        ResamplerLanes::InterpolationBatch b;
        b.numLanes = numLanes;
        b.count = count;
        b.arena = arena.get();
        b.stride = laneSize;
        b.output = interleaved.get();
        for (int l = 0; l < numLanes; ++l)
        {
            auto& job = jobs[(size_t) lanes[l]];
            auto& state = job.resampler->getState();
            b.offset[l] = state.offset;
            b.ratio[l] = job.ratio;
            // With AVX2, the low-pass for slower reading runs inside the interpolation kernel.
            b.postFilter[l] = job.ratio < ResamplerFilter::lowerBypass;
            b.coefficients[l] = &state.coefficients;
            b.state[l] = &state.filter;
        }
        ResamplerLanes::interpolateAvx2 (b);
        for (int l = 0; l < numLanes; ++l)
        {
            auto& state = jobs[(size_t) lanes[l]].resampler->getState();
            state.offset = b.offset[l];
            // The consumed samples leave the unread count and become the first unread position
            // that finish receives.
            state.unread -= b.consumed[l];
            firstUnread[l] = b.consumed[l];
            float* out = channel (lanes[l], 0);
            // This de-interleaves the kernel's output: sample i of lane l sits at i * maxLanes +
            // l.
            for (int i = 0; i < count; ++i)
                out[i] = interleaved[(size_t) (i * ResamplerLanes::maxLanes + l)];
        }
    }
    else
    {
        ResamplerLanes::FilterBatch post;
        post.numLanes = 0;
        post.count = count;
        for (int l = 0; l < numLanes; ++l)
        {
            auto& job = jobs[(size_t) lanes[l]];
            auto& state = job.resampler->getState();
            float* work = arena.get() + static_cast<size_t> (l) * static_cast<size_t> (laneSize);
            // SSE2 interpolates lane by lane. The output filters of slower-reading lanes are
            // gathered and run side by side afterwards.
            firstUnread[l] = state.interpolate (work, channel (lanes[l], 0), count, job.ratio);
            if (job.ratio < ResamplerFilter::lowerBypass)
            {
                post.data[post.numLanes] = channel (lanes[l], 0);
                post.coefficients[post.numLanes] = &state.coefficients;
                post.state[post.numLanes++] = &state.filter;
            }
        }
        if (post.numLanes > 0)
            runFilters (post);
    }

    for (int l = 0; l < numLanes; ++l)
    {
        auto& job = jobs[(size_t) lanes[l]];
        auto& state = job.resampler->getState();
        // Inside the bypass band, the filter state follows the output so that a later filtered
        // block starts smoothly.
        if (job.ratio >= ResamplerFilter::lowerBypass && job.ratio <= ResamplerFilter::upperBypass)
            ResamplerFilter::follow (channel (lanes[l], 0), count, state.filter);
        state.finish (arena.get() + static_cast<size_t> (l) * static_cast<size_t> (laneSize), firstUnread[l]);
    }
}

void ResamplerBank::prefilter (const int* lanes, int numLanes, const int* readAt, const int* readCount) noexcept
{
    ResamplerLanes::FilterBatch b;
    b.numLanes = 0;
    // The shared length starts at INT_MAX and shrinks to the shortest read count among the
    // filtered lanes.
    b.count = INT_MAX;
    int counts[ResamplerLanes::maxLanes];
    for (int l = 0; l < numLanes; ++l)
    {
        auto& job = jobs[(size_t) lanes[l]];
        if (job.ratio <= ResamplerFilter::upperBypass)
            continue;
        auto& state = job.resampler->getState();
        b.data[b.numLanes] = arena.get() + static_cast<size_t> (l) * static_cast<size_t> (laneSize) + readAt[l];
        b.coefficients[b.numLanes] = &state.coefficients;
        b.state[b.numLanes] = &state.filter;
        counts[b.numLanes++] = readCount[l];
        b.count = juce::jmin (b.count, readCount[l]);
    }
    if (b.numLanes == 0)
        return;

    // Side by side while every lane has input, then each on its own.
    runFilters (b);
    for (int k = 0; k < b.numLanes; ++k)
        ResamplerFilter::apply (b.data[k] + b.count, counts[k] - b.count, *b.coefficients[k], *b.state[k]);
}

void ResamplerBank::runFilters (ResamplerLanes::FilterBatch& batch) noexcept
{
    // The scalar kernel never gets here, because classify puts no job in a lane under it.
    if (kernel == Kernel::avx2)
        ResamplerLanes::filterAvx2 (batch);
    else
        ResamplerLanes::filterSse2 (batch);
}
