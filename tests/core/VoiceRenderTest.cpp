#include "VoiceFixtures.h"
#include "effects/EffectSource.h"
#include "engine/AudioThreadGate.h"
#include "engine/MonoRender.h"
#include "engine/PeriodEstimator.h"
#include "engine/ResamplerBank.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cornavox::test
{

namespace
{
constexpr double deviceRate = 48000.0;

/** A chanter with its second voice, the three drones of the test library and
    the valve noise, prepared at 48 kHz with the chanter's transition as the
    engine sets it. The buffers hold two blocks. */
struct Pipes
{
    explicit Pipes (int blockSize)
        : block (blockSize)
    {
        chanter.addInstrument ("TestChanter.CHT", library.pipes);
        drones.addInstrument ("TestDrones.DRO", library.pipes);
        EXPECT_TRUE (chanter.loadVoice (library.voice (true)));
        chanter.loadSecondVoice (nullptr);
        EXPECT_TRUE (drones.loadVoice (library.voice (false)));

        chanter.setTransitionTime (4.6);
        chanter.setCrossfadeShare (41.0);
        chanter.setDipLevel (0.456);
        chanter.prepareToPlay (blockSize, deviceRate);
        drones.prepareToPlay (blockSize, deviceRate);
        valve.prepareToPlay (blockSize, deviceRate);
        chanter.start (true);
        drones.start (true);

        for (auto* buffer : { &melody, &second, &droneOut, &noise })
            buffer->setSize (2, 2 * blockSize);
    }

    /** One audio block of every voice (count samples, the block by default). */
    void renderBlock (int count = 0)
    {
        count = count > 0 ? count : block;
        AudioThreadGate::ScopedBlock scope;
        chanter.renderChannel (melody, 0, count, 0);
        chanter.renderChannel (second, 0, count, 1);
        valve.renderBlock (noise, 0, count);
        drones.renderChannel (droneOut, 0, count, 0);
    }

    /** The same block as the engine renders it: planned, rendered by bank, mixed. */
    void renderBlockThrough (ResamplerBank& bank, int count)
    {
        AudioThreadGate::ScopedBlock scope;
        bank.beginBlock();
        chanter.planChannel (bank, melody, 0, count, 0);
        chanter.planChannel (bank, second, 0, count, 1);
        valve.planBlock (bank, noise, 0, count);
        drones.planChannel (bank, droneOut, 0, count, 0);
        bank.render();
        chanter.mixChannel (melody, 0, count, 0);
        chanter.mixChannel (second, 0, count, 1);
        valve.mixChannel (noise, 0, count, 0);
        drones.mixChannel (droneOut, 0, count, 0);
    }

    /** Renders count samples and returns channel 0 of the melody, second voice or drones. */
    juce::AudioBuffer<float> record (int count, juce::AudioBuffer<float>& which)
    {
        juce::AudioBuffer<float> out (1, count);
        for (int done = 0; done < count; done += block)
        {
            renderBlock();
            out.copyFrom (0, done, which, 0, 0, juce::jmin (block, count - done));
        }
        return out;
    }

    /** The period of the last half of a recording, in samples at the device rate. */
    double period (juce::AudioBuffer<float>& which, double minPeriod, double maxPeriod)
    {
        auto out = record (8192, which);
        return PeriodEstimator::estimate (out.getReadPointer (0, 4096), 4096, minPeriod, maxPeriod);
    }

    const int block;
    EngineParameters parameters;
    TestLibrary library;
    VornChanterSource chanter { *parameters.manager };
    VornDroneSource drones { *parameters.manager };
    std::unique_ptr<LibraryEntry> valveLibrary { LibraryEntry::createStored (LibraryEntry::Stored::valve) };
    EffectSource valve { chanter, drones, *parameters.manager, valveLibrary.get() };
    juce::AudioBuffer<float> melody, second, droneOut, noise;
};

/** The period at the device rate of a test-library sample of the given period at 44.1 kHz, times a pitch factor. */
double expectedPeriod (int recordedPeriod, double factor = 1.0)
{
    return recordedPeriod * deviceRate / 44100.0 / factor;
}
} // namespace

TEST (VoiceRender, MeasuredPitchesOfMelodySecondVoiceAndDrones)
{
    Pipes pipes (256);

    // Melody C (74, period 75) and its fifth from table 0, E (77, period 63).
    pipes.chanter.noteOn (74, 0);
    EXPECT_NEAR (pipes.period (pipes.melody, 40, 200), expectedPeriod (75), 0.1);
    EXPECT_NEAR (pipes.period (pipes.second, 40, 200), expectedPeriod (63), 0.1);

    // Tempered: C a major third above the fundamental (LowA, period 95) in equal temperament.
    pipes.chanter.setTempered (true);
    pipes.chanter.updatePitch();
    EXPECT_NEAR (pipes.period (pipes.melody, 40, 200), expectedPeriod (95, std::pow (2.0, 4.0 / 12.0)), 0.1);

    // The voice pitch factor moves every note.
    pipes.chanter.setTempered (false);
    pipes.chanter.setPitchFactor (1.25);
    pipes.chanter.updatePitch();
    EXPECT_NEAR (pipes.period (pipes.melody, 40, 200), expectedPeriod (75, 1.25), 0.1);

    // Drone 1 alone (Tenor, period 190), then an octave lower.
    auto& parameters = pipes.parameters;
    parameters.get<VornBoolParameter> ("DRONE_ON_2").setValue (false, false);
    parameters.get<VornBoolParameter> ("DRONE_ON_3").setValue (false, false);
    EXPECT_NEAR (pipes.period (pipes.droneOut, 100, 500), expectedPeriod (190), 0.3);
    parameters.get<VornDoubleParameter> ("DRONE_DETUNE_1").setValue (-12.0, false);
    EXPECT_NEAR (pipes.period (pipes.droneOut, 100, 900), expectedPeriod (190, 0.5), 0.6);
}

TEST (VoiceRender, TransitionsAndDronesRenderWithoutAllocating)
{
    for (int block : { 64, 256 })
    {
        Pipes pipes (block);
        pipes.renderBlock();

        // Two seconds with a new melody note every 0.1 s.
        const int notes[] = { 70, 74, 77, 72, 80, 75, 82, 68 };
        const int blocksPerNote = static_cast<int> (0.1 * deviceRate) / block;
        AllocationCounter counter;
        for (int b = 0, n = 0; b < static_cast<int> (2.0 * deviceRate) / block; ++b)
        {
            if (b % blocksPerNote == 0)
                pipes.chanter.noteOn (notes[n++ % 8], 0);
            pipes.renderBlock();
        }
        EXPECT_EQ (counter.count(), 0) << "block " << block;
        EXPECT_GT (pipes.melody.getMagnitude (0, block), 0.01f);
        EXPECT_GT (pipes.second.getMagnitude (0, block), 0.01f);
        EXPECT_GT (pipes.droneOut.getMagnitude (0, block), 0.01f);
    }
}

TEST (VoiceRender, ThroughTheResamplerBankEveryVoiceGivesTheSameBits)
{
    // Note changes with transitions shorter than a block and longer, the valve
    // now and then, a mono stretch, blocks shorter and longer than prepared;
    // through every kernel, and through a bank refusing every note (the voices
    // then render them in their turn).
    std::vector<std::pair<ResamplerBank::Kernel, int>> banks = { { ResamplerBank::Kernel::scalar, 256 },
                                                                 { ResamplerBank::Kernel::sse2, 256 },
                                                                 { ResamplerBank::Kernel::sse2, 16 } };
    if (processorHasAvx2())
        banks.push_back ({ ResamplerBank::Kernel::avx2, 256 });

    for (const auto& [kernel, bankBlock] : banks)
    {
        SCOPED_TRACE (juce::String (simdLevelName (kernel)) + ", bank for " + juce::String (bankBlock));
        Pipes direct (256), banked (256);
        ResamplerBank bank;
        bank.setKernel (kernel);
        bank.prepare (bankBlock);

        const int notes[] = { 70, 74, 77, 72, 80, 75, 82, 68 };
        int shared = 0;
        for (int b = 0; b < 300; ++b)
        {
            const int count = b % 23 == 22 ? 512 : b % 7 == 3 ? 37 : 256;
            for (auto* pipes : { &direct, &banked })
            {
                if (b % 5 == 0)
                    pipes->chanter.setTransitionTime (b % 10 == 0 ? 2.0 : 40.0);
                if (b % 6 == 0)
                    pipes->chanter.noteOn (notes[(b / 6) % 8], 0);
                if (b % 40 == 20)
                    pipes->valve.noteOn (1, 0);
            }
            MonoRender::set (b >= 100 && b < 120);
            direct.renderBlock (count);
            banked.renderBlockThrough (bank, count);
            shared += bank.getNumShared();

            for (auto which : { &Pipes::melody, &Pipes::second, &Pipes::noise, &Pipes::droneOut })
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ (std::memcmp ((direct.*which).getReadPointer (c), (banked.*which).getReadPointer (c),
                                            static_cast<size_t> (count) * sizeof (float)),
                               0)
                        << "block " << b << ", channel " << c;
        }
        MonoRender::set (false);
        EXPECT_GT (direct.noise.getMagnitude (0, 0, 256) + direct.melody.getMagnitude (0, 0, 256), 0.01f);
        // The two tenor drones share one rendering whenever the bank takes them.
        EXPECT_EQ (shared > 0, bankBlock == 256);
    }
}
} // namespace cornavox::test
