/*
 * Tests a pitch-changing resampler that reads a looping sample note and renders it at a set ratio,
 * together with the gate that holds back the freeing of audio data until the audio block reading
 * it is over. Each test builds a TonePlayer, which writes one sample into an in-memory library,
 * makes an instrument from it, hands its first sample to a note and prepares a resampler over that
 * note at 44100 Hz. A test then starts the note's chain, sets a ratio and pulls blocks, checking
 * pitch, ratio limits, allocation-free rendering, mono rendering, whole-note renders and the
 * filter state after a second prepare.
 */
#include "engine/VornResampler.h"
#include "SoundFixtures.h"
#include "engine/AudioThreadGate.h"
#include "engine/EngineLimits.h"
#include "engine/MonoRender.h"
#include "engine/PeriodEstimator.h"
#include "engine/ResamplerFilter.h"
#include "engine/SampleNote.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>


#include <atomic>
#include <cstring>
#include <cmath>
#include <thread>

namespace cornavox::test
{
namespace
{
/** A looping note on a sample of known period, with its resampler. */
struct TonePlayer
{
    // Writes the audio as "t.wav" at 44100 Hz, with start and end as the sample's frame range,
    // which later tests treat as the loop. blockSize only sets what prepareToPlay is told; some
    // tests then render blocks longer than it.
    TonePlayer (int period, int start, int end, juce::AudioBuffer<float> audio, int blockSize = 512)
    {
        library.writer.addAudio ("t.wav", audio, 44100.0, { 32 });
        addInstrument (library.writer, { sampleSettings ("T", "t.wav", start, end) });
        instrument = std::make_unique<Instrument> ("Test.CHT", &library.finish());
        note.setSample (instrument->getSample (0), 0, 0, "Test");
        resampler.prepareToPlay (blockSize, 44100.0);
        juce::ignoreUnused (period);
    }

    // Members are built in declaration order: the instrument is made from what the library
    // finishes, and the resampler takes the note, so the library must come before the instrument
    // and the note before the resampler.
    MemoryLibrary library;
    std::unique_ptr<Instrument> instrument;
    SampleNote note { nullptr, 0 };
    VornResampler resampler { note };
};
} // namespace

TEST (VornResampler, OutputPitchIsInputPitchTimesRatio)
{
    const int period = 100; // 441 Hz
    // The loop spans frames 1000 to 5000, which is 40 whole periods, inside a 6000-sample tone.
    TonePlayer player (period, 1000, 1000 + 40 * period, periodicTone (period, 6000));
    player.note.startChain (false);

    // One note plays through every ratio, so each ratio starts from wherever the previous one left
    // the note.
    for (double ratio : { 0.5, 0.7937, 1.0, 1.5, 2.0 })
    {
        ASSERT_TRUE (player.resampler.setRatio (ratio));
        juce::AudioBuffer<float> out (2, 512);
        std::vector<float> mono;
        for (int block = 0; block < 20; ++block)
        {
            player.resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
            // Blocks 0 to 3 are dropped, so only blocks 4 to 19 (16 × 512 = 8192 samples) go to
            // the estimator.
            if (block >= 4)
                mono.insert (mono.end(), out.getReadPointer (0), out.getReadPointer (0) + 512);
        }

        // With a 100-sample period and ratio 2.0, the expected period is 50 samples and the search
        // window runs from 35 to 65.
        auto expected = period / ratio;
        auto measured
            = PeriodEstimator::estimate (mono.data(), static_cast<int> (mono.size()), expected * 0.7, expected * 1.3);
        ASSERT_GT (measured, 0.0) << ratio;
        // The error in cents is 1200 · log2(expected / measured); for example, a measured period
        // of 50.1 against 50 is about 3.5 cents and fails.
        EXPECT_LT (std::abs (1200.0 * std::log2 (expected / measured)), 3.0) << "ratio " << ratio;
        // With the note's pan left centred, channel 1 is expected to hold exactly channel 0's
        // values.
        EXPECT_EQ (out.getSample (1, 100), out.getSample (0, 100)) << "centred pan copies channel 0";
    }
}

TEST (VornResampler, RatiosAreCheckedAndClamped)
{
    TonePlayer player (100, 100, 1100, periodicTone (100, 1200));
    ASSERT_TRUE (player.resampler.setRatio (1.25));
    // A negative, NaN or infinite ratio is refused, and the ratio set before it (1.25) stays in
    // place.
    for (double bad : { -0.5, std::nan (""), std::numeric_limits<double>::infinity() })
    {
        EXPECT_FALSE (player.resampler.setRatio (bad));
        EXPECT_EQ (player.resampler.getRatio(), 1.25);
    }
    // A finite ratio above the limit is accepted but stored as
    // EngineLimits::maximumResamplingRatio.
    EXPECT_TRUE (player.resampler.setRatio (1000.0));
    EXPECT_EQ (player.resampler.getRatio(), EngineLimits::maximumResamplingRatio);

    // At ratio 0 the note stands still and the output is silent.
    EXPECT_TRUE (player.resampler.setRatio (0.0));
    player.note.startChain (false);
    juce::AudioBuffer<float> out (2, 64);
    // A 1.0 is planted in the buffer, so a magnitude of 0 proves the block overwrote it with
    // silence rather than leaving it untouched.
    out.setSample (0, 10, 1.0f);
    player.resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
    EXPECT_EQ (out.getMagnitude (0, 64), 0.0f);
    // At ratio 0 the note's position stays at the sample start, frame 100.
    EXPECT_EQ (player.note.getPosition(), 100);
}

TEST (VornResampler, RendersWithoutAllocatingAtAnyRatioOrBlockLength)
{
    {
        // This block checks the counter itself, so that a zero count later means no allocation
        // happened rather than that none was seen: one make_unique counts as 1, and a zeroed
        // HeapBlock of 100000 floats (400000 bytes) must show as heap growth.
        AllocationCounter counting;
        auto allocated = std::make_unique<int> (1);
        ASSERT_EQ (counting.count(), 1) << "the counter sees allocations";
        juce::HeapBlock<float> grown (100000, true);
        volatile float touched = grown[99999];
        juce::ignoreUnused (touched);
        ASSERT_GE (counting.heapGrowth(), 400000u) << "and heap growth";
    }

    // Prepared for 256 samples, yet blocks of up to 4096 are rendered below, so a block longer
    // than the prepared size must also render without allocating.
    TonePlayer player (100, 1000, 5000, periodicTone (100, 5100), 256);
    player.note.startChain (true);
    juce::AudioBuffer<float> out (2, 4096);

    for (double ratio : { 0.25, 1.0, 3.0, EngineLimits::maximumResamplingRatio })
    {
        ASSERT_TRUE (player.resampler.setRatio (ratio));
        for (int length : { 64, 256, 4096 })
        {
            AllocationCounter allocations;
            {
                // The ScopedBlock marks the render as an audio-thread block, as a real audio
                // callback would run it.
                AudioThreadGate::ScopedBlock block;
                player.resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 0, length));
            }
            EXPECT_EQ (allocations.count(), 0) << "ratio " << ratio << ", " << length << " samples";
            // Heap growth under 1024 bytes is allowed besides a count of zero.
            EXPECT_LT (allocations.heapGrowth(), 1024u) << "ratio " << ratio << ", " << length << " samples";
        }
    }
    // This magnitude check shows the allocation-free blocks did produce sound rather than skipping
    // the work.
    EXPECT_GT (out.getMagnitude (0, 0, 4096), 0.1f);

    // Released, it stays silent rather than grow its buffer back.
    player.resampler.releaseResources();
    AllocationCounter allocations;
    // After releaseResources, a 4096-sample block gets neither new heap nor output: it renders
    // silence.
    player.resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 0, 4096));
    EXPECT_LT (allocations.heapGrowth(), 1024u);
    EXPECT_EQ (out.getMagnitude (0, 0, 4096), 0.0f);
}

TEST (VornResampler, MonoRenderResamplesChannelZeroOnly)
{
    TonePlayer player (100, 1000, 5000, periodicTone (100, 5100));
    // At pan 1.0, channel 0 is expected at 0.7 times channel 1's magnitude.
    player.note.setPan (1.0f);
    player.note.startChain (false);
    ASSERT_TRUE (player.resampler.setRatio (1.5));

    juce::AudioBuffer<float> out (2, 256);
    player.resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
    EXPECT_NEAR (out.getMagnitude (0, 0, 256), 0.7f * out.getMagnitude (1, 0, 256), 1e-6f);

    // Channel 1 is filled with 3.0, so any sample the mono render wrote there would show.
    juce::FloatVectorOperations::fill (out.getWritePointer (1), 3.0f, 256);
    // MonoRender is process-wide, so it is switched back off straight after the block, keeping it
    // from reaching other tests.
    MonoRender::set (true);
    player.resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
    MonoRender::set (false);
    EXPECT_GT (out.getMagnitude (0, 0, 256), 0.1f);
    EXPECT_EQ (out.getMagnitude (1, 0, 256), 3.0f);
    EXPECT_EQ (out.getSample (1, 255), 3.0f);
}

TEST (VornResampler, WholeNoteRender)
{
    struct Case
    {
        double ratio;
        bool activeAtStart;
        int length;
        float loopStart, loopEnd;
    };
    // At ratio 1 from START, the 4000-frame loop gives loop points 0 and 4000. At ratio 2 with the
    // attack, the 1000 frames before START take 500 output samples and the loop 2000 more, giving
    // 500 and 2500. In both cases the length is loopEnd plus 2.
    for (auto c : { Case { 1.0, false, 4002, 0.0f, 4000.0f }, Case { 2.0, true, 2502, 500.0f, 2500.0f } })
    {
        TonePlayer player (100, 1000, 5000, ramp (5200));
        player.note.setActiveAtStart (c.activeAtStart);
        player.note.startChain (false);
        ASSERT_TRUE (player.resampler.setRatio (c.ratio));

        int length = 0;
        float loopStart = -1.0f, loopEnd = -1.0f;
        // loopStart and loopEnd start at -1, so equality below proves the render wrote them.
        auto rendered = player.resampler.renderWholeNote (length, loopStart, loopEnd);
        ASSERT_NE (rendered, nullptr);
        EXPECT_EQ (length, c.length);
        EXPECT_EQ (rendered->getNumSamples(), c.length);
        EXPECT_EQ (rendered->getNumChannels(), 2);
        EXPECT_EQ (loopStart, c.loopStart);
        EXPECT_EQ (loopEnd, c.loopEnd);

        // Active at start, the render opens with the attack (the ramp's first
        // samples); otherwise with START.
        auto first = rendered->getSample (0, 4);
        if (c.activeAtStart)
            EXPECT_LT (first, 0.001f);
        else
            EXPECT_NEAR (first, static_cast<float> (1004 + 1) / 100000.0f, 1e-5f);

        // Afterwards the note is playing again at frame 1000 and no longer marked as under a
        // whole-note render.
        EXPECT_TRUE (player.note.isPlaying()) << "the play state comes back";
        EXPECT_EQ (player.note.getPosition(), 1000);
        EXPECT_FALSE (player.note.isUnderWholeNoteRender());
    }

    SampleNote unprepared (nullptr, 0);
    VornResampler resampler (unprepared);
    int length = 0;
    float a = 0, b = 0;
    // A note with no sample gives a null render.
    EXPECT_EQ (resampler.renderWholeNote (length, a, b), nullptr);
}

TEST (VornResampler, AWholeNoteRenderDuringPlaybackStartsAtItsOwnStart)
{
    // Ramp sample i holds (i + 1) / 100000: the value tells where it came from.
    TonePlayer player (100, 1000, 5000, ramp (5200));
    player.note.startChain (false);
    ASSERT_TRUE (player.resampler.setRatio (1.0));
    juce::AudioBuffer<float> live (2, 512);
    player.resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (live));
    // After one 512-sample block at ratio 1, the last output is frame 1000 + 511 = 1511, which
    // holds 1512 / 100000.
    ASSERT_NEAR (live.getSample (0, 511), 1512.0f / 100000.0f, 1e-6f);

    int length = 0;
    float loopStart = 0.0f, loopEnd = 0.0f;
    auto rendered = player.resampler.renderWholeNote (length, loopStart, loopEnd);
    ASSERT_NE (rendered, nullptr);
    // The render's first sample is frame 1000 (value 1001 / 100000), not the live position.
    EXPECT_NEAR (rendered->getSample (0, 0), 1001.0f / 100000.0f, 1e-6f) << "nothing left from live playback";

    // Live playback goes on where it was, not from the end of the render.
    player.resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (live));
    // The next live block resumes at frame 1512 (value 1513 / 100000), right after the last live
    // sample.
    EXPECT_NEAR (live.getSample (0, 0), 1513.0f / 100000.0f, 5e-5f);
}

TEST (VornResampler, AWholeNoteRenderWaitsForTheBlockUnderWay)
{
    // A block that began before the render may still be rendering the note:
    // the render marks the note at once but drives it only once that block is over.
    TonePlayer player (100, 1000, 5000, ramp (5200));
    player.note.startChain (false);
    ASSERT_TRUE (player.resampler.setRatio (1.0));

    // inside tells the main thread the block has begun; over is set only as the block ends;
    // markSeen records whether the block saw the render's mark.
    std::atomic<bool> inside { false }, over { false }, markSeen { false };
    std::thread audio (
        [&]
        {
            AudioThreadGate::ScopedBlock block;
            inside.store (true);
            // The block sees the render's mark, however late a busy machine
            // lets the render begin, then goes on a while: a render that did
            // not wait for it would be over first.
            const auto deadline = juce::Time::getMillisecondCounter() + 30000;
            while (!player.note.isUnderWholeNoteRender() && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (1);
            markSeen.store (player.note.isUnderWholeNoteRender());
            juce::Thread::sleep (30);
            over.store (true);
        });
    // renderWholeNote is called only once the block is under way, so it must meet that block.
    while (!inside.load())
        std::this_thread::yield();

    int length = 0;
    float loopStart = 0.0f, loopEnd = 0.0f;
    auto rendered = player.resampler.renderWholeNote (length, loopStart, loopEnd);
    // over must already be true when the render returns, proving the render waited until the block
    // ended.
    EXPECT_TRUE (over.load());
    audio.join();
    EXPECT_TRUE (markSeen.load());
    ASSERT_NE (rendered, nullptr);
    // 4002 matches the ratio-1 whole-note length of the previous test.
    EXPECT_EQ (length, 4002);
}

TEST (AudioThreadGate, FreesOnlyAfterTheRunningBlock)
{
    struct Flagged
    {
        explicit Flagged (bool& f)
            : flag (f)
        {
        }
        ~Flagged() { flag = true; }
        bool& flag;
    };

    bool deleted = false;
    // Retired with no block running, the object is destroyed inside retire.
    AudioThreadGate::retire (std::make_unique<Flagged> (deleted));
    EXPECT_TRUE (deleted) << "no block runs: deleted at once";

    deleted = false;
    {
        AudioThreadGate::ScopedBlock block;
        AudioThreadGate::retire (std::make_unique<Flagged> (deleted));
        // While a block runs, collect does not free it: it stays pending.
        AudioThreadGate::collect();
        EXPECT_FALSE (deleted);
        EXPECT_EQ (AudioThreadGate::getNumPending(), 1);
    }
    // Once the block has ended, collect destroys it and the pending count returns to 0.
    AudioThreadGate::collect();
    EXPECT_TRUE (deleted);
    EXPECT_EQ (AudioThreadGate::getNumPending(), 0);
}

TEST (AudioThreadGate, SampleAudioOutlivesTheBlockThatReadsIt)
{
    TonePlayer player (100, 100, 1100, periodicTone (100, 1200));
    auto* sample = player.instrument->getSample (0);
    {
        AudioThreadGate::ScopedBlock block;
        const auto* audio = sample->getAudio();
        ASSERT_NE (audio, nullptr);
        // Taking the sample from the note unloads it during the block; its audio goes to the
        // pending list rather than being freed.
        player.note.setSample (nullptr, -1, -1, {});
        EXPECT_FALSE (sample->isLoaded());
        EXPECT_EQ (AudioThreadGate::getNumPending(), 1);
        // The audio pointer read before the unload still points at live data inside the block.
        EXPECT_EQ (audio->length, 1102) << "still readable inside the block";
    }
    AudioThreadGate::collect();
    EXPECT_EQ (AudioThreadGate::getNumPending(), 0);
}

TEST (VornResampler, PreparedAgainItFiltersForTheRatioItPlaysAt)
{
    // The framework's resampler keeps the ratio it last filtered for across a
    // prepare that resets its filter to ratio 1, so a note that goes on at the
    // same ratio afterwards plays unfiltered. Ours starts over at ratio 1.
    TonePlayer player (100, 1000, 5000, periodicTone (100, 5100), 256);
    player.note.startChain (false);
    juce::AudioBuffer<float> out (2, 256);
    for (double ratio : { 0.5, 3.0 })
    {
        // Each ratio renders a block, is prepared again, then renders one more block at the same
        // ratio.
        ASSERT_TRUE (player.resampler.setRatio (ratio));
        player.resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
        player.resampler.prepareToPlay (256, 44100.0);
        player.resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (out));

        const auto expected = ResamplerFilter::forRatio (ratio);
        const auto& actual = player.resampler.getState().coefficients;
        // After the second prepare, the coefficients must equal, byte for byte, those built for
        // the ratio being played.
        EXPECT_EQ (std::memcmp (&expected, &actual, sizeof (expected)), 0) << ratio;
        // b0 must also differ from ratio 1's, so a filter left at its reset state fails here.
        EXPECT_NE (actual.b0, ResamplerFilter::forRatio (1.0).b0) << ratio;
    }
}
} // namespace cornavox::test
