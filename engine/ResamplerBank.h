#pragma once

#include "engine/EngineLimits.h"
#include "engine/ResamplerLanes.h"
#include "base/SimdLevel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class VornResampler;

/** Renders the notes of an audio block together: the engine first asks for
    every note rendering of the block (a job: so many samples of a note through
    its resampler), then the bank renders them all, then the voices mix the
    outputs. Each note's resampler runs exactly the steps it would run alone, so
    the output is the same to the bit; what changes is how the work is laid out:

    - the filters (and, with AVX2, the interpolation) of up to eight notes run
      side by side, one note per SIMD lane;
    - notes in the same state (the same sample, ratio, position, gain and
      resampler history, such as two tenor drones) are rendered once: the other
      takes a copy and applies its own pan;
    - the jobs of one note run in the order they were asked, a note's second
      job after every note's first.

    A job's output holds the note's two channels after its pan. The bank keeps
    room for maxJobs jobs of up to the prepared block; a job it cannot take is
    left to the caller, and so is every later job of the block.
*/
class ResamplerBank
{
public:
    /** scalar: note by note, the resamplers' own code; sse2: filters side by
        side, two lanes a register; avx2: filters and interpolation side by
        side, four lanes a register. */
    using Kernel = SimdLevel;

    /** The most jobs one block holds. */
    static constexpr int maxJobs = EngineLimits::resamplerBankJobs;

    ResamplerBank();
    ~ResamplerBank();

    /** OFF: room for blocks of up to maxBlock samples from resamplers prepared
        for blocks of maxBlock. */
    void prepare (int maxBlock);

    /** OFF: frees the room; every job is refused until prepared again. */
    void release();

    /** OFF: the kernel to render with (AVX2 only where the processor has it);
        bestSimdLevel() unless set. */
    void setKernel (Kernel kernel) noexcept;
    Kernel getKernel() const noexcept { return kernel; }

    /** RT: forgets the jobs of the last block. */
    void beginBlock() noexcept;

    /** RT: asks for count samples (count > 0) of the resampler's note, after its
        earlier jobs of the block. Returns the job's index, or -1 when the bank
        cannot take it (full, or longer than the prepared block): the caller
        then renders it itself, in its turn, and every later job of the block too. */
    int add (VornResampler& resampler, int count) noexcept;

    /** RT: renders every job asked since beginBlock. */
    void render() noexcept;

    /** A rendered job: its samples on both channels (channel 1 written only when
        the pan was applied), or cleared: silence on every channel, as a note
        that cannot play leaves its region. */
    struct Output
    {
        const float* channels[2];
        int count;
        bool cleared;
        bool panned;
    };

    /** RT: the output of a job of the last render. */
    Output getOutput (int job) const noexcept;

    /** The jobs of the last block, and how many took the rendering of an identical note. */
    int getNumJobs() const noexcept { return numJobs; }
    int getNumShared() const noexcept { return numShared; }

private:
    struct Job
    {
        VornResampler* resampler;
        int count;
        int round; // the note's earlier jobs in the block
        double ratio;
        int leader; // the job whose rendering this one takes, or -1
        bool cleared, panned;
    };

    void renderRound (int round) noexcept;
    bool classify (int job, int firstOfRound) noexcept;
    void renderLanes (const int* lanes, int numLanes) noexcept;
    void prefilter (const int* lanes, int numLanes, const int* readAt, const int* readCount) noexcept;
    void runFilters (ResamplerLanes::FilterBatch& batch) noexcept;
    void finishJob (int job) noexcept;
    float* channel (int job, int c) const noexcept;

    std::array<Job, maxJobs> jobs {};
    std::array<int, maxJobs> order {}; // job indices of the round being rendered
    int numJobs = 0, numShared = 0;
    bool closed = true;

    int maxBlock = 0, laneSize = 0;
    juce::HeapBlock<float> outputs; // per job, two channels of maxBlock
    juce::HeapBlock<float> arena; // per lane, a working copy of a history
    juce::HeapBlock<float> interleaved; // maxBlock x maxLanes lane outputs
    Kernel kernel = Kernel::scalar;

    JUCE_DECLARE_NON_COPYABLE (ResamplerBank)
};
