/*
 * Tests the effect cores one at a time, with no parameters involved. The reverb is checked against
 * a plain per-sample version of the same comb and all-pass network. The echo, shelving equaliser,
 * stereo spreader, vibrato and flanger lines, humanize drift and tap-tempo series are checked
 * against worked numbers. The AVX2 lane paths must match band-by-band processing bit for bit, and
 * a stereo ring must clear fully. Helpers build seeded noise or sines, run a process callback in
 * blocks of any size and compare sample by sample, so most tests also show that block boundaries
 * leave the output unchanged.
 */
#include <gtest/gtest.h>

#include "effects/EchoLine.h"
#include "effects/ExtReverb.h"
#include "effects/FlangerLine.h"
#include "effects/HumanizeDrift.h"
#include "effects/ShelfEqualiser.h"
#include "effects/StereoRing.h"
#include "effects/StereoSpreader.h"
#include "effects/TapTempo.h"
#include "effects/VibratoLine.h"
#include "base/SimdLevel.h"
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
// Two equal-length channels, filled with zeros.
struct Stereo
{
    explicit Stereo (int n)
        : left ((size_t)n, 0.0f)
        , right ((size_t)n, 0.0f)
    {
    }
    int size() const { return (int)left.size(); }
    std::vector<float> left, right;
};

// Uniform noise in [-1, 1) on each channel from a fixed seed, so every run sees the same signal.
Stereo noise (int n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    Stereo s (n);
    for (int i = 0; i < n; ++i)
    {
        s.left[(size_t)i] = value (random);
        s.right[(size_t)i] = value (random);
    }
    return s;
}

Stereo tone (int n, double frequency, double sampleRate)
{
    Stereo s (n);
    for (int i = 0; i < n; ++i)
        s.left[(size_t)i] = s.right[(size_t)i] = (float)std::sin (2.0 * M_PI * frequency * i / sampleRate);
    return s;
}

/** Runs process (left, right, count) over the signal in blocks of the given size. */
template <typename Process> void inBlocks (Stereo& s, int block, Process&& process)
{
    // The last block takes whatever is left, so the block size need not divide the length.
    for (int done = 0; done < s.size(); done += block)
        process (s.left.data() + done, s.right.data() + done, std::min (block, s.size() - done));
}

double signalRms (const std::vector<float>& x, int from)
{
    double sum = 0.0;
    for (size_t i = (size_t)from; i < x.size(); ++i)
        sum += (double)x[i] * x[i];
    // RMS from index from to the end; from must be below the size, or the division is by zero.
    return std::sqrt (sum / (double)(x.size() - (size_t)from));
}

void expectClose (const Stereo& actual, const Stereo& expected, float tolerance, const std::string& what = {})
{
    // An ASSERT here only returns from this helper, so the calling test carries on after the first
    // failing sample.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.left.size(); ++i)
    {
        ASSERT_NEAR (actual.left[i], expected.left[i], tolerance) << what << " at " << i;
        ASSERT_NEAR (actual.right[i], expected.right[i], tolerance) << what << " at " << i;
    }
}

/** The reverb core written plainly, one sample and one filter at a time. */
struct PlainReverb
{
    // One delay buffer with its read/write index, plus the one-pole state the combs use.
    struct Filter
    {
        std::vector<float> b;
        size_t k = 0;
        float store = 0.0f;
    };
    // Index 0 is the left network and 1 the right; every right buffer is 23 samples longer than
    // its left one.
    Filter combs[2][8], allPasses[2][4];
    float feedback, wet1, wet2, dry;

    // wet1 scales a channel's own network and wet2 the other channel's; with width 1, wet2 is 0
    // and each side hears only its own network.
    PlainReverb (float room, float wet, float dryLevel, float width)
        : feedback (room)
        , wet1 (wet * (width / 2.0f + 0.5f))
        , wet2 (wet * (1.0f - width) / 2.0f)
        , dry (dryLevel)
    {
        const int combLengths[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
        const int allPassLengths[] = { 556, 441, 341, 225 };
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < 8; ++i)
                combs[c][i].b.assign ((size_t)(combLengths[i] + 23 * c), 0.0f);
            for (int i = 0; i < 4; ++i)
                allPasses[c][i].b.assign ((size_t)(allPassLengths[i] + 23 * c), 0.0f);
        }
    }

    void process (float& left, float& right)
    {
        // Both channels are summed and scaled by 0.015 into one mono input shared by the two
        // networks.
        const float input = (left + right) * 0.015f;
        float acc[2] = { 0.0f, 0.0f };
        for (int c = 0; c < 2; ++c)
        {
            for (auto& f : combs[c])
            {
                const float out = f.b[f.k];
                // Comb: the stored value becomes 0.8 of the sample read plus 0.2 of its old self,
                // and that damped value, times feedback, is added to the input written back.
                f.store = out * 0.8f + f.store * 0.2f;
                f.b[f.k] = input + f.store * feedback;
                f.k = (f.k + 1) % f.b.size();
                acc[c] += out;
            }
            for (auto& f : allPasses[c])
            {
                const float bufferOut = f.b[f.k];
                // All-pass: the output is the buffered value minus the input, and the buffer takes
                // the input plus half the buffered value.
                const float out = bufferOut - acc[c];
                f.b[f.k] = acc[c] + bufferOut * 0.5f;
                f.k = (f.k + 1) % f.b.size();
                acc[c] = out;
            }
        }
        // The dry part uses the samples as they came in, copied before left is overwritten.
        const float l = left, r = right;
        left = acc[0] * wet1 + acc[1] * wet2 + l * dry;
        right = acc[1] * wet1 + acc[0] * wet2 + r * dry;
    }
};
} // namespace

TEST (ExtReverb, ImpulseReachesEachChannelAfterItsShortestComb)
{
    ExtReverb reverb;
    reverb.setWet (1.0f);
    reverb.setDry (0.0f);
    reverb.setWidth (1.0f); // no cross-feed, so each channel shows its own combs
    Stereo s (2048);
    s.left[0] = 1.0f;
    inBlocks (s, 256, [&] (float* l, float* r, int n) { reverb.processStereo (l, r, l, r, n); });

    auto firstNonZero = [] (const std::vector<float>& x)
    {
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i] != 0.0f)
                return (int)i;
        return -1;
    };
    // Both networks take the same mono sum, so the impulse reaches the left after its shortest
    // comb (1116) and the right after 1116 + 23 = 1139.
    EXPECT_EQ (firstNonZero (s.left), 1116);
    EXPECT_EQ (firstNonZero (s.right), 1139);
    // The first echo has passed one comb and four empty all-passes (each -1).
    EXPECT_NEAR (s.left[1116], 0.015f, 1e-7f);
    EXPECT_NEAR (s.right[1139], 0.015f, 1e-7f);
}

TEST (ExtReverb, MatchesThePlainAlgorithmWhateverTheBlocking)
{
    // The same room value goes to the plain version and to setRoom, so only the processing is
    // compared.
    const float room = 0.7f * 0.28f + 0.7f;
    const auto input = noise (12000, 7);
    PlainReverb plain (room, 0.85f, 0.15f, 1.9f);
    Stereo expected = input;
    for (int i = 0; i < expected.size(); ++i)
        plain.process (expected.left[(size_t)i], expected.right[(size_t)i]);

    // Blocks from 1 to 3000 samples, some longer than any comb, must all match the per-sample
    // version within 1e-5.
    for (int block : { 1, 100, 256, 1000, 3000 })
    {
        ExtReverb reverb;
        reverb.setRoom (room);
        reverb.setWet (0.85f);
        reverb.setDry (0.15f);
        reverb.setWidth (1.9f);
        Stereo s = input;
        inBlocks (s, block, [&] (float* l, float* r, int n) { reverb.processStereo (l, r, l, r, n); });
        expectClose (s, expected, 1e-5f, "block " + std::to_string (block));
    }
}

TEST (ExtReverb, NoWetMeansTheInputUnchanged)
{
    ExtReverb reverb;
    reverb.setWet (0.0f);
    reverb.setDry (1.0f);
    const auto input = noise (4000, 3);
    Stereo s = input;
    inBlocks (s, 512, [&] (float* l, float* r, int n) { reverb.processStereo (l, r, l, r, n); });
    // Exact equality: with no wet part and a dry level of 1, every bit must pass through.
    EXPECT_EQ (s.left, input.left);
    EXPECT_EQ (s.right, input.right);
}

TEST (EchoLine, ImpulseEchoesByMixAndFeedback)
{
    struct Case
    {
        float mix;
        bool feedback;
        float at100, at200, at300;
    };
    // Each echo is mix times the one before it, e.g. 0.25, 0.0625 and 0.015625 at 100, 200 and 300
    // samples with feedback on; without feedback only the first echo appears.
    const Case cases[] = {
        { 0.5f, false, 0.5f, 0.0f, 0.0f },
        { 0.5f, true, 0.5f, 0.25f, 0.125f },
        { 0.25f, true, 0.25f, 0.0625f, 0.015625f },
        { 1.0f, false, 1.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        EchoLine echo;
        // At a 1000 Hz rate 0.1 s is 100 samples, and the 64-sample blocks do not divide it.
        echo.prepare (1000.0);
        echo.setDelaySeconds (0.1);
        ASSERT_EQ (echo.getDelaySamples(), 100);
        Stereo s (400);
        s.left[0] = s.right[0] = 1.0f;
        inBlocks (s, 64, [&] (float* l, float* r, int n) { echo.process (l, r, n, c.mix, c.feedback); });

        std::vector<float> expected (400, 0.0f);
        expected[0] = 1.0f;
        expected[100] = c.at100;
        expected[200] = c.at200;
        expected[300] = c.at300;
        for (size_t i = 0; i < 400; ++i)
        {
            ASSERT_FLOAT_EQ (s.left[i], expected[i]) << "mix " << c.mix << " feedback " << c.feedback << " at " << i;
            ASSERT_FLOAT_EQ (s.right[i], expected[i]);
        }
    }
}

TEST (EchoLine, DelayStaysInsideTheLineForAnyLengthAndBlock)
{
    EchoLine echo;
    echo.prepare (8000.0);
    echo.setDelaySeconds (0.0);
    Stereo now (10);
    now.left[3] = 1.0f;
    echo.process (now.left.data(), now.right.data(), 10, 0.5f, false);
    // 1 + 0.5 × 1: at zero delay the sample is echoed onto itself.
    EXPECT_FLOAT_EQ (now.left[3], 1.5f); // zero delay: the sample itself joins in

    echo.reset();
    echo.setDelaySeconds (100.0); // far longer than the line
    const int d = echo.getDelaySamples();
    // 100 s is held to the line's maximum, which is more than 4 s at 8 kHz.
    EXPECT_EQ (d, echo.getMaxDelaySamples());
    EXPECT_GT (d, 8000 * 4);
    Stereo s (d + 6000);
    s.left[5] = 1.0f;
    inBlocks (s, 5000, [&] (float* l, float* r, int n) { echo.process (l, r, n, 0.5f, true); });
    // Only one echo lies inside the signal: the first at d + 5, of height 0.5. The second, at 2d +
    // 5, lies past the end d + 6000 because d > 32000.
    for (int i = 6; i < s.size(); ++i)
        ASSERT_EQ (s.left[(size_t)i], i == d + 5 ? 0.5f : 0.0f) << i;
}

TEST (ShelfEqualiser, FlatGainsPassTheSignalAndTrebleLiftsHighTones)
{
    const double chanterCorners[] = { 500.0, 2067.0, 4944.0 };
    const double widths[] = { 1000.0, 5000.0, 10000.0 };
    const double rate = 48000.0;
    {
        // With no setGain call the equaliser passes noise to within 1e-5.
        ShelfEqualiser eq (chanterCorners, widths, rate);
        const auto input = noise (4096, 11);
        Stereo s = input;
        inBlocks (s, 256, [&] (float* l, float* r, int n) { eq.process (l, r, n); });
        expectClose (s, input, 1e-5f);
    }

    ShelfEqualiser eq (chanterCorners, widths, rate);
    eq.setGain (2, 2.0);
    auto high = tone (24000, 20000.0, rate);
    auto low = tone (24000, 40.0, rate);
    const double highIn = signalRms (high.left, 4800), lowIn = signalRms (low.left, 4800);
    inBlocks (high, 256, [&] (float* l, float* r, int n) { eq.process (l, r, n); });
    // Reset between the signals so the low tone does not start from the high tone's filter state.
    eq.reset();
    inBlocks (low, 256, [&] (float* l, float* r, int n) { eq.process (l, r, n); });
    // (1 + 1 + 2) / 3 = 4/3 at 20 kHz, on both channels, while 40 Hz stays at 1.
    EXPECT_NEAR (signalRms (high.left, 4800) / highIn, 4.0 / 3.0, 0.02);
    EXPECT_NEAR (signalRms (high.right, 4800) / highIn, 4.0 / 3.0, 0.02);
    EXPECT_NEAR (signalRms (low.left, 4800) / lowIn, 1.0, 0.01);
}

TEST (StereoSpreader, FlatShelvesCancelAndRaisedShelvesPushEvenRegionsLeft)
{
    const double rate = 48000.0;
    EXPECT_NEAR (StereoSpreader::bandCentre (0), 352.7, 0.05);
    EXPECT_NEAR (StereoSpreader::bandWidth (7), 1106.4, 0.05);
    {
        StereoSpreader spreader (rate);
        // At gain 1 the reference below reduces to eight equal terms of alternating sign, which
        // cancel, so the signal passes.
        spreader.setGain (1.0);
        const auto input = noise (4096, 5);
        Stereo s = input;
        inBlocks (s, 256, [&] (float* l, float* r, int n) { spreader.process (l, r, n); });
        expectClose (s, input, 1e-5f);
    }

    // Returns left and right output RMS over input RMS for a sine at the given frequency, after
    // 0.1 s of settling.
    auto levels = [rate] (double frequency)
    {
        StereoSpreader spreader (rate);
        spreader.setGain (1.3);
        auto s = tone (24000, frequency, rate);
        const double in = signalRms (s.left, 4800);
        inBlocks (s, 256, [&] (float* l, float* r, int n) { spreader.process (l, r, n); });
        return std::pair { signalRms (s.left, 4800) / in, signalRms (s.right, 4800) / in };
    };
    // Between the centres of bands 0 and 1, 4 and 5 (even): pushed left.
    for (double f : { 466.0, 1598.0 })
    {
        const auto [l, r] = levels (f);
        // The left ends up more than three times as loud as the right.
        EXPECT_GT (l / r, 3.0) << f;
    }
    // Between bands 1 and 2, 5 and 6 (odd): the terms nearly cancel.
    for (double f : { 634.0, 2173.0 })
    {
        const auto [l, r] = levels (f);
        EXPECT_NEAR (l, 1.0, 0.2) << f;
        EXPECT_NEAR (r, 1.0, 0.2) << f;
    }
}

TEST (StereoSpreader, EqualsSixteenSeparateBandFilters)
{
    // One filter per band on left + right stands for a left and a right filter
    // per band whose outputs are summed.
    const double rate = 44100.0;
    // Eight high shelves per channel at the spreader's band centres, with a Q of centre / width ×
    // 0.5 and a gain of 1.45.
    juce::IIRFilter left[8], right[8];
    for (int b = 0; b < 8; ++b)
    {
        const auto c = juce::IIRCoefficients::makeHighShelf (
            rate, StereoSpreader::bandCentre (b), StereoSpreader::bandCentre (b) / StereoSpreader::bandWidth (b) * 0.5,
            1.45f);
        left[b].setCoefficients (c);
        right[b].setCoefficients (c);
    }
    const auto input = noise (6000, 9);
    Stereo expected = input;
    std::vector<float> bandLeft (6000), bandRight (6000);
    std::vector<float> shift (6000, 0.0f);
    for (int b = 0; b < 8; ++b)
    {
        bandLeft = input.left;
        bandRight = input.right;
        left[b].processSamples (bandLeft.data(), 6000);
        right[b].processSamples (bandRight.data(), 6000);
        for (size_t i = 0; i < 6000; ++i)
            shift[i] += (b % 2 == 0 ? 1.0f : -1.0f) * (bandLeft[i] + bandRight[i]);
    }
    for (size_t i = 0; i < 6000; ++i)
    {
        expected.left[i] += shift[i];
        expected.right[i] -= shift[i];
    }

    StereoSpreader spreader (rate);
    spreader.setGain (1.45);
    Stereo s = input;
    inBlocks (s, 300, [&] (float* l, float* r, int n) { spreader.process (l, r, n); });
    // Blocks of 300 samples, compared with the reference within 1e-4.
    expectClose (s, expected, 1e-4f);
}

TEST (VibratoLine, DelayFollowsTheSweepAtQuarterPeriods)
{
    const double rate = 48000.0;
    for (auto shape : { VibratoLine::Shape::triangle, VibratoLine::Shape::raisedCosine })
    {
        VibratoLine vibrato;
        vibrato.prepare (rate);
        Stereo s (40000);
        for (int i = 0; i < s.size(); ++i)
            s.left[(size_t)i] = s.right[(size_t)i] = (float)i; // a ramp: output i - delay
        // A depth of 0.002 s at 48 kHz is 96 samples, and at 1 Hz a quarter period is 12000
        // samples, so both shapes must give 48, 96 and 48 at the quarter points.
        inBlocks (s, 256, [&] (float* l, float* r, int n) { vibrato.process (l, r, n, 0.002f, 1.0f, 0.0f, shape); });

        auto delayAt = [&] (int i) { return (double)i - s.left[(size_t)i]; };
        EXPECT_NEAR (delayAt (0), 0.0, 1e-6);
        EXPECT_NEAR (delayAt (12000), 48.0, 0.02); // 1 ms at a quarter period
        EXPECT_NEAR (delayAt (24000), 96.0, 0.02); // the full 2 ms at half
        EXPECT_NEAR (delayAt (36000), 48.0, 0.02);
    }
}

TEST (VibratoLine, NoDepthOrNoRatePassesTheSignal)
{
    const auto input = noise (1000, 2);
    // Either zero depth or zero rate must leave every sample exactly as it was.
    for (auto [depth, rate] : { std::pair { 0.0f, 5.0f }, std::pair { 0.002f, 0.0f } })
    {
        VibratoLine vibrato;
        Stereo s = input;
        vibrato.process (s.left.data(), s.right.data(), s.size(), depth, rate, 0.5f, VibratoLine::Shape::triangle);
        EXPECT_EQ (s.left, input.left);
    }
}

TEST (FlangerLine, StartsAtZeroDelayAndItsClockWraps)
{
    FlangerLine flanger;
    flanger.prepare (1000.0);
    Stereo s (4);
    s.left = { 0.5f, 0.0f, 0.0f, 0.0f };
    flanger.process (s.left.data(), s.right.data(), 4, 0.003f, 0.1f, 0.4f, 0.0f);
    // At the start the delay is 0, so 0.5 is scaled by 1 plus the 0.4 passed third: 0.7.
    EXPECT_FLOAT_EQ (s.left[0], 0.5f * 1.4f);

    flanger.reset();
    Stereo quiet (256);
    for (int block = 0; block < 43; ++block) // 11 s of sweeps of 10 s
        flanger.process (quiet.left.data(), quiet.right.data(), 256, 0.003f, 0.1f, 0.5f, 0.1f);
    // 43 × 256 / 1000 = 11.008 s, which wraps at the 10 s sweep to 1.008.
    EXPECT_NEAR (flanger.getPhase(), std::fmod (43 * 256 / 1000.0, 10.0), 1e-6);
}

TEST (HumanizeDrift, TheExampleDriftAndTheVolumeFloor)
{
    HumanizeDrift drift;
    double s = 0.0;
    for (int block = 0; block < 1875; ++block) // 10 s in blocks of 256 at 48 kHz
        s = drift.advance (256, 48000.0, 42.1);
    EXPECT_NEAR (drift.getClock(), 10.0, 1e-6);
    const double expected = std::sin (8.42) + std::sin (5.473) + std::sin (1.4314);
    EXPECT_NEAR (s, expected, 1e-5);
    EXPECT_NEAR (HumanizeDrift::pitchFactor (s, 48.7), expected * 48.7 / 30000.0 + 1.0, 1e-8);
    EXPECT_NEAR (HumanizeDrift::volumeFactor (s, 45.5), expected * 45.5 / 300.0 + 1.0, 1e-6);
    // −3 × 100 / 300 + 1 = 0, so only the floor keeps the factor at or above 0.01.
    EXPECT_GE (HumanizeDrift::volumeFactor (-3.0, 100.0), 0.01);
}

TEST (TapTempo, SequencesOfTaps)
{
    struct Step
    {
        double secondsBefore; // clock advance before the tap (one block)
        double expected; // mean interval it yields, or -1 for none
    };
    // Each step advances the clock, then taps. First: 0.5, then mean(0.5, 0.6) = 0.55. A 2.5 s gap
    // yields nothing and starts over, so the next 0.4 stands alone. A tap with no advance is
    // dropped, and the 0.3 after it averages with 0.5 to 0.4. Last: a 3 s lead gives no interval,
    // then 1.0, mean(1.0, 1.9) = 1.45 and mean(1.0, 1.9, 1.0) = 1.3.
    const std::vector<std::vector<Step>> sequences = {
        { { 0.0, -1 }, { 0.5, 0.5 }, { 0.6, 0.55 } },
        { { 0.0, -1 }, { 0.5, 0.5 }, { 2.5, -1 }, { 0.4, 0.4 } }, // a long pause starts a new series
        { { 0.0, -1 }, { 0.5, 0.5 }, { 0.0, -1 }, { 0.3, 0.4 } }, // two taps in one block: the second is ignored
        { { 0.0, -1 }, { 0.0, -1 }, { 0.0, -1 } }, // no device runs: nothing is set
        { { 3.0, -1 }, { 1.0, 1.0 }, { 1.9, 1.45 }, { 1.0, 1.3 } },
    };
    for (size_t n = 0; n < sequences.size(); ++n)
    {
        TapTempo taps;
        for (size_t i = 0; i < sequences[n].size(); ++i)
        {
            const auto& step = sequences[n][i];
            taps.advance (step.secondsBefore);
            const auto mean = taps.tap();
            if (step.expected < 0)
                EXPECT_FALSE (mean.has_value()) << "sequence " << n << " tap " << i;
            else
            {
                ASSERT_TRUE (mean.has_value()) << "sequence " << n << " tap " << i;
                EXPECT_NEAR (*mean, step.expected, 1e-9) << "sequence " << n << " tap " << i;
            }
        }
    }
}

TEST (ShelfLanes, EqualiserAndSpreaderGiveTheSameBitsInLanesAsOneBandAfterAnother)
{
    if (!processorHasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor: the bands always run one after another";

    const double corners[] = { 386.0, 1342.0, 6168.0 };
    const double widths[] = { 1000.0, 5000.0, 10000.0 };
    const auto input = noise (6000, 21);
    // Blocks shorter than, equal to and longer than the eight samples taken at a time.
    for (int block : { 1, 7, 8, 9, 64, 255, 1000 })
    {
        // Index 0 runs the bands one after another and index 1 in lanes; everything else is the
        // same.
        ShelfEqualiser eq[2] = { { corners, widths, 48000.0 }, { corners, widths, 48000.0 } };
        StereoSpreader spreader[2] = { StereoSpreader (44100.0), StereoSpreader (44100.0) };
        Stereo out[2] = { input, input };
        for (int k = 0; k < 2; ++k)
        {
            eq[k].useLanes (k == 1);
            spreader[k].useLanes (k == 1);
            eq[k].setGain (0, 0.3);
            eq[k].setGain (2, 1.8);
            spreader[k].setGain (1.5);
            inBlocks (out[k], block,
                      [&] (float* l, float* r, int n)
                      {
                          eq[k].process (l, r, n);
                          spreader[k].process (l, r, n);
                      });
        }
        // memcmp demands identical bits, not closeness.
        EXPECT_EQ (std::memcmp (out[0].left.data(), out[1].left.data(), out[0].left.size() * sizeof (float)), 0)
            << block;
        EXPECT_EQ (std::memcmp (out[0].right.data(), out[1].right.data(), out[0].right.size() * sizeof (float)), 0)
            << block;
        // The gains must really change the signal, so the match does not come from two untouched
        // copies.
        EXPECT_NE (out[0].left, input.left);
    }
}

TEST (StereoRing, ClearZeroesWhateverWroteIntoTheRings)
{
    // A clear after nothing was written may skip its work; after any write it must not.
    const std::vector<std::pair<const char*, std::function<void (StereoRing&)>>> writers = {
        { "nothing", [] (StereoRing&) {} },
        { "write",
          [] (StereoRing& ring)
          {
              const float ones[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
              ring.write (ones, ones, 4);
          } },
        { "sweep",
          [] (StereoRing& ring)
          {
              float l[4] = { 1.0f, 2.0f, 3.0f, 4.0f }, r[4] = { 4.0f, 3.0f, 2.0f, 1.0f };
              const float delays[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
              ring.sweep (l, r, 4, delays, 0.5f, 0.5f, 0.5f);
          } },
        { "data", [] (StereoRing& ring) { ring.leftData()[7] = ring.rightData()[3] = 1.0f; } },
    };
    // Each writer runs on a fresh ring of 16 samples per channel. Advancing by 5 moves the write
    // index, so the clear must also reset it to 0.
    for (const auto& [name, writeInto] : writers)
    {
        StereoRing ring;
        ring.allocate (16);
        writeInto (ring);
        ring.advance (5);
        ring.clear();
        EXPECT_EQ (ring.getWriteIndex(), 0) << name;
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE (ring.leftData()[i] == 0.0f && ring.rightData()[i] == 0.0f) << name << " at " << i;
        // Written again after the clear: the next clear zeroes again.
        writeInto (ring);
        ring.clear();
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE (ring.leftData()[i] == 0.0f && ring.rightData()[i] == 0.0f) << name << " at " << i;
    }
}
