// Our resampler against the framework's ResamplingAudioSource, driven the way
// the engine drove it before it had its own: the output must be the same to the
// bit for the chanter, the drones and the valve, at 44.1, 48 and 96 kHz, with
// the ratio changing at every block (across the filter's bypass band, up and
// down, far enough up that calls are split) and blocks of 1 to 1024 samples.

#include "VoiceFixtures.h"
#include "engine/EngineLimits.h"
#include "engine/Instrument.h"
#include "engine/LibraryEntry.h"
#include "engine/SampleNote.h"
#include "engine/VornResampler.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace cornavox::test;

namespace
{
/** The framework's resampler prepared and driven as the engine drove it: room
    for four prepared blocks, prepared at ratio 1, the ratio set before every
    block, and long blocks split so that its buffer never grows. */
class FrameworkResampler
{
public:
    FrameworkResampler (SampleNote& n, int blockSize)
        : note (n)
        , resampler (&n, false, 1)
    {
        capacity = juce::jmax (blockSize, EngineLimits::resamplerMinimumBlock) * EngineLimits::resamplerInputBlocks + 32;
        resampler.setResamplingRatio (1.0);
        resampler.prepareToPlay (capacity - 32, 48000.0);
    }

    void render (juce::AudioBuffer<float>& out, int start, int count, double ratio)
    {
        resampler.setResamplingRatio (ratio);
        const double fits = std::floor ((capacity - 12) / ratio);
        const int piece = fits >= count ? count : juce::jmax (1, static_cast<int> (fits));
        for (int done = 0; done < count; done += piece)
            resampler.getNextAudioBlock (
                juce::AudioSourceChannelInfo (&out, start + done, juce::jmin (piece, count - done)));
        note.applyPan (out, start, count);
    }

private:
    SampleNote& note;
    juce::ResamplingAudioSource resampler;
    int capacity = 0;
};

/** The test library's chanter and drones and the stored valve noise. */
struct Sounds
{
    Sounds()
        : valveLibrary (LibraryEntry::createStored (LibraryEntry::Stored::valve))
        , chanter ("TestChanter.CHT", library.pipes)
        , drones ("TestDrones.DRO", library.pipes)
        , valve ("vorn.fx", valveLibrary.get())
    {
    }

    TestLibrary library;
    std::unique_ptr<LibraryEntry> valveLibrary;
    Instrument chanter, drones, valve;
};

enum class Voice
{
    chanter,
    drone,
    valve
};

struct Source
{
    Voice voice;
    const char* sample;
    float pan;
};

/** One note played by one resampler, the note started as its voice starts it. */
struct Player
{
    Player (Sounds& sounds, const Source& source)
        : kind (source.voice)
    {
        auto& instrument = kind == Voice::chanter ? sounds.chanter : kind == Voice::drone ? sounds.drones : sounds.valve;
        const int index = instrument.indexOfSample (source.sample);
        sample = instrument.getSample (index);
        note.setSample (sample, 0, index, instrument.getName());
        note.setLooping (kind != Voice::valve);
        note.setPan (source.pan);
        note.setGain (0.8f);
        restart();
    }

    void restart() { note.startChain (kind != Voice::chanter); }

    Voice kind;
    InstrumentSample* sample = nullptr;
    SampleNote note { nullptr, 0 };
};

/** The ratio of a block: the note's own ratio moved a little, or put inside
    the filter's bypass band, above it, far above it (calls split) or below. */
double ratioFor (juce::Random& random, double base, int block)
{
    switch (block % 7)
    {
        case 0:
            return 1.0 + (random.nextDouble() * 2.0 - 1.0) * 0.00012;
        case 1:
            return base * (1.3 + random.nextDouble());
        case 2:
            return 8.0 + random.nextDouble() * (EngineLimits::maximumResamplingRatio - 8.0);
        case 3:
            return base * (0.25 + 0.5 * random.nextDouble());
        default:
            return base * (1.0 + (random.nextDouble() * 2.0 - 1.0) * 0.02);
    }
}

/** The blocks of a run: their lengths and ratios, the same for every renderer. */
struct Schedule
{
    std::vector<int> lengths;
    std::vector<std::vector<double>> ratios; // [block][note]
    int total = 0;
};

Schedule scheduleFor (const std::vector<double>& baseRatios, double seconds, double rate, int seed, int fixedBlock)
{
    Schedule s;
    juce::Random random (seed);
    for (int block = 0; s.total < seconds * rate; ++block)
    {
        const int length = fixedBlock > 0 ? fixedBlock : 1 + random.nextInt (1024);
        std::vector<double> ratios;
        for (double base : baseRatios)
            ratios.push_back (ratioFor (random, base, block));
        s.lengths.push_back (length);
        s.ratios.push_back (ratios);
        s.total += length;
    }
    return s;
}

/** Where the first difference lies, or -1 when a and b are the same to the bit. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (c, i), b.getReadPointer (c, i), sizeof (float)) != 0)
                return i;
    return -1;
}

/** Plays every source through the framework's resampler by the schedule;
    the valve starts again every 0.25 s. */
std::vector<juce::AudioBuffer<float>> renderByFramework (Sounds& sounds, const std::vector<Source>& sources,
                                                         const Schedule& schedule, double rate, int preparedBlock)
{
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::unique_ptr<FrameworkResampler>> resamplers;
    std::vector<juce::AudioBuffer<float>> outputs;
    for (auto& source : sources)
    {
        players.push_back (std::make_unique<Player> (sounds, source));
        resamplers.push_back (std::make_unique<FrameworkResampler> (players.back()->note, preparedBlock));
        outputs.emplace_back (2, schedule.total);
    }

    const int restartEvery = static_cast<int> (0.25 * rate);
    for (size_t block = 0, at = 0; block < schedule.lengths.size(); at += schedule.lengths[block++])
        for (size_t k = 0; k < sources.size(); ++k)
        {
            if (players[k]->kind == Voice::valve && at / restartEvery != (at + schedule.lengths[block]) / restartEvery)
                players[k]->restart();
            resamplers[k]->render (outputs[k], static_cast<int> (at), schedule.lengths[block], schedule.ratios[block][k]);
        }
    return outputs;
}

/** The same through our per-note resampler. */
std::vector<juce::AudioBuffer<float>> renderByNotes (Sounds& sounds, const std::vector<Source>& sources,
                                                     const Schedule& schedule, double rate, int preparedBlock)
{
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::unique_ptr<VornResampler>> resamplers;
    std::vector<juce::AudioBuffer<float>> outputs;
    for (auto& source : sources)
    {
        players.push_back (std::make_unique<Player> (sounds, source));
        resamplers.push_back (std::make_unique<VornResampler> (players.back()->note));
        resamplers.back()->prepareToPlay (preparedBlock, rate);
        outputs.emplace_back (2, schedule.total);
    }

    const int restartEvery = static_cast<int> (0.25 * rate);
    for (size_t block = 0, at = 0; block < schedule.lengths.size(); at += schedule.lengths[block++])
        for (size_t k = 0; k < sources.size(); ++k)
        {
            if (players[k]->kind == Voice::valve && at / restartEvery != (at + schedule.lengths[block]) / restartEvery)
                players[k]->restart();
            resamplers[k]->setRatio (schedule.ratios[block][k]);
            resamplers[k]->getNextAudioBlock (
                juce::AudioSourceChannelInfo (&outputs[k], static_cast<int> (at), schedule.lengths[block]));
        }
    return outputs;
}

const std::vector<Source> everySource = { { Voice::chanter, "F", -0.3f },     { Voice::chanter, "HighA", 0.0f },
                                          { Voice::chanter, "LowG", 0.5f },   { Voice::drone, "Tenor", -0.4f },
                                          { Voice::drone, "Bass", 0.4f },     { Voice::valve, "plop", 0.0f } };

std::vector<double> baseRatios (const std::vector<Source>& sources, Sounds& sounds, double rate)
{
    std::vector<double> ratios;
    for (auto& source : sources)
        ratios.push_back (Player (sounds, source).sample->getSampleRate() / rate);
    return ratios;
}

struct Run
{
    double rate;
    int preparedBlock;
    int fixedBlock; // 0: every block of a random length from 1 to 1024
};

const Run runs[] = { { 44100.0, 256, 0 }, { 48000.0, 256, 1 }, { 48000.0, 1024, 0 },
                     { 96000.0, 512, 0 }, { 96000.0, 64, 1024 } };
} // namespace

TEST (ResamplerEquality, PerNoteResamplerMatchesTheFrameworkToTheBit)
{
    Sounds sounds;
    for (const auto& run : runs)
    {
        SCOPED_TRACE (juce::String (run.rate) + " Hz, prepared for " + juce::String (run.preparedBlock)
                      + ", blocks of " + (run.fixedBlock > 0 ? juce::String (run.fixedBlock) : "1 to 1024"));
        const auto schedule = scheduleFor (baseRatios (everySource, sounds, run.rate), run.fixedBlock == 1 ? 0.1 : 1.0,
                                           run.rate, static_cast<int> (run.rate) + run.preparedBlock, run.fixedBlock);
        const auto expected = renderByFramework (sounds, everySource, schedule, run.rate, run.preparedBlock);
        const auto actual = renderByNotes (sounds, everySource, schedule, run.rate, run.preparedBlock);
        for (size_t k = 0; k < everySource.size(); ++k)
        {
            ASSERT_GT (expected[k].getMagnitude (0, 0, schedule.total), 0.01f) << everySource[k].sample;
            EXPECT_EQ (firstDifference (expected[k], actual[k]), -1) << everySource[k].sample;
        }
    }
}
