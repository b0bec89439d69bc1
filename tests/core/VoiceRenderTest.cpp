#include "VoiceFixtures.h"
#include "engine/AudioThreadGate.h"
#include "engine/PeriodEstimator.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace cornavox::test;

namespace
{
constexpr double deviceRate = 48000.0;

/** A chanter with its second voice and the three drones of the test library,
    prepared at 48 kHz with the chanter's transition as the engine sets it. */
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
        chanter.start (true);
        drones.start (true);

        for (auto* buffer : { &melody, &second, &droneOut })
            buffer->setSize (2, blockSize);
    }

    /** One audio block of every voice. */
    void renderBlock()
    {
        AudioThreadGate::ScopedBlock scope;
        chanter.renderChannel (melody, 0, block, 0);
        chanter.renderChannel (second, 0, block, 1);
        drones.renderChannel (droneOut, 0, block, 0);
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
    juce::AudioBuffer<float> melody, second, droneOut;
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
