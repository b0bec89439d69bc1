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
#include "engine/ResamplerBank.h"
#include "engine/VornResampler.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cornavox::test
{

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
    bool ahead = false; // one input sample ahead
    bool nudged = false; // one step of ratio higher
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

/** The ratio of a block (u from 0 to 1, drawn once a block for every note):
    the note's own ratio moved a little, or put inside the filter's bypass
    band, above it, far above it (calls split) or below. */
double ratioFor (double u, double base, int block)
{
    switch (block % 7)
    {
        case 0:
            return 1.0 + (u * 2.0 - 1.0) * 0.00012;
        case 1:
            return base * (1.3 + u);
        case 2:
            return 8.0 + u * (EngineLimits::maximumResamplingRatio - 8.0);
        case 3:
            return base * (0.25 + 0.5 * u);
        default:
            return base * (1.0 + (u * 2.0 - 1.0) * 0.02);
    }
}

/** The blocks of a run: their lengths, ratios, and where a block is asked in
    two calls (0: one call), the same for every renderer. */
struct Schedule
{
    std::vector<int> lengths;
    std::vector<std::vector<double>> ratios; // [block][note]
    std::vector<std::vector<int>> splits; // [block][note]
    int total = 0;
};

/** Chanter notes are asked in two calls in a third of the blocks, as a
    transition asks them. */
Schedule scheduleFor (const std::vector<Source>& sources, const std::vector<double>& baseRatios, double seconds,
                      double rate, int seed, int fixedBlock)
{
    Schedule s;
    juce::Random random (seed);
    for (int block = 0; s.total < seconds * rate; ++block)
    {
        const int length = fixedBlock > 0 ? fixedBlock : 1 + random.nextInt (1024);
        const double u = random.nextDouble();
        const int split = length > 1 && random.nextInt (3) == 0 ? 1 + random.nextInt (length - 1) : 0;
        std::vector<double> ratios;
        std::vector<int> splits;
        for (size_t k = 0; k < sources.size(); ++k)
        {
            const double ratio = ratioFor (u, baseRatios[k], block);
            ratios.push_back (sources[k].nudged ? std::nextafter (ratio, 2.0) : ratio);
            splits.push_back (sources[k].voice == Voice::chanter ? split : 0);
        }
        s.lengths.push_back (length);
        s.ratios.push_back (ratios);
        s.splits.push_back (splits);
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

/** The notes of a run and what each renderer made of them. renderCall (note,
    output, start, count, ratio) renders one call; endBlock runs after every
    block's calls. The valve starts again every 0.25 s. */
struct Rendering
{
    Rendering (Sounds& sounds, const std::vector<Source>& sources, const Schedule& schedule)
    {
        for (auto& source : sources)
        {
            players.push_back (std::make_unique<Player> (sounds, source));
            outputs.emplace_back (2, schedule.total);
            // A note one sample ahead of its twin.
            if (source.ahead)
            {
                juce::AudioBuffer<float> one (1, 1);
                players.back()->note.getNextAudioBlock (juce::AudioSourceChannelInfo (one));
            }
        }
    }

    template <typename RenderCall, typename EndBlock>
    void run (const Schedule& schedule, double rate, RenderCall&& renderCall, EndBlock&& endBlock)
    {
        const int restartEvery = static_cast<int> (0.25 * rate);
        for (size_t block = 0, at = 0; block < schedule.lengths.size(); at += schedule.lengths[block++])
        {
            const int length = schedule.lengths[block];
            for (size_t k = 0; k < players.size(); ++k)
            {
                if (players[k]->kind == Voice::valve && at / restartEvery != (at + length) / restartEvery)
                    players[k]->restart();
                const int split = schedule.splits[block][k];
                const double ratio = schedule.ratios[block][k];
                if (split > 0)
                    renderCall (k, outputs[k], static_cast<int> (at), split, ratio);
                renderCall (k, outputs[k], static_cast<int> (at) + split, length - split, ratio);
            }
            endBlock();
        }
    }

    std::vector<std::unique_ptr<Player>> players;
    std::vector<juce::AudioBuffer<float>> outputs;
};

std::vector<juce::AudioBuffer<float>> renderByFramework (Sounds& sounds, const std::vector<Source>& sources,
                                                         const Schedule& schedule, double rate, int preparedBlock)
{
    Rendering rendering (sounds, sources, schedule);
    std::vector<std::unique_ptr<FrameworkResampler>> resamplers;
    for (auto& player : rendering.players)
        resamplers.push_back (std::make_unique<FrameworkResampler> (player->note, preparedBlock));
    rendering.run (
        schedule, rate, [&] (size_t k, auto& out, int at, int count, double ratio)
        { resamplers[k]->render (out, at, count, ratio); }, [] {});
    return rendering.outputs;
}

/** The notes through our resamplers, one by one or through a bank with a kernel. */
struct OurRendering
{
    OurRendering (Sounds& sounds, const std::vector<Source>& sources, const Schedule& schedule, double rate,
                  int preparedBlock)
        : rendering (sounds, sources, schedule)
    {
        for (auto& player : rendering.players)
        {
            resamplers.push_back (std::make_unique<VornResampler> (player->note));
            resamplers.back()->prepareToPlay (preparedBlock, rate);
        }
    }

    std::vector<juce::AudioBuffer<float>> byNotes (const Schedule& schedule, double rate)
    {
        rendering.run (
            schedule, rate,
            [&] (size_t k, auto& out, int at, int count, double ratio)
            {
                resamplers[k]->setRatio (ratio);
                resamplers[k]->getNextAudioBlock (juce::AudioSourceChannelInfo (&out, at, count));
            },
            [] {});
        return rendering.outputs;
    }

    /** Through a bank: every call of a block is a job; the outputs are put in
        place after the block's render, and calls the bank refused are rendered
        then, in their order, as the engine does. */
    std::vector<juce::AudioBuffer<float>> byBank (const Schedule& schedule, double rate, ResamplerBank::Kernel kernel,
                                                  int bankBlock)
    {
        ResamplerBank bank;
        bank.setKernel (kernel);
        bank.prepare (bankBlock);
        struct Placed
        {
            size_t note;
            int job, at, count;
        };
        std::vector<Placed> placed;
        bank.beginBlock();
        rendering.run (
            schedule, rate,
            [&] (size_t k, auto&, int at, int count, double ratio)
            {
                resamplers[k]->setRatio (ratio);
                placed.push_back ({ k, bank.add (*resamplers[k], count), at, count });
            },
            [&]
            {
                bank.render();
                shared += bank.getNumShared();
                for (auto& p : placed)
                {
                    if (p.job < 0)
                    {
                        resamplers[p.note]->getNextAudioBlock (
                            juce::AudioSourceChannelInfo (&rendering.outputs[p.note], p.at, p.count));
                        continue;
                    }
                    const auto out = bank.getOutput (p.job);
                    for (int c = 0; c < 2; ++c)
                        if (out.cleared)
                            rendering.outputs[p.note].clear (c, p.at, out.count);
                        else
                            rendering.outputs[p.note].copyFrom (c, p.at, out.channels[c], out.count);
                }
                placed.clear();
                bank.beginBlock();
            });
        return rendering.outputs;
    }

    Rendering rendering;
    std::vector<std::unique_ptr<VornResampler>> resamplers;
    int shared = 0;
};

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

struct ResamplerSetting
{
    double rate;
    int preparedBlock; // the resamplers'
    int fixedBlock; // 0: every block of a random length from 1 to 1024
    int bankBlock; // the longest job the bank takes: longer ones are rendered after it
};

const ResamplerSetting settings[] = { { 44100.0, 256, 0, 1024 },
                             { 48000.0, 256, 1, 256 },
                             { 48000.0, 1024, 0, 1024 },
                             { 96000.0, 512, 0, 512 },
                             { 96000.0, 64, 1024, 1024 } };

std::vector<ResamplerBank::Kernel> kernelsHere()
{
    std::vector<ResamplerBank::Kernel> kernels { ResamplerBank::Kernel::scalar, ResamplerBank::Kernel::sse2 };
    if (processorHasAvx2())
        kernels.push_back (ResamplerBank::Kernel::avx2);
    return kernels;
}

/** Renders sources by the framework, note by note and through a bank with every
    kernel, and expects the same bits from all. Returns the shared renderings
    of each bank run. */
std::vector<int> expectEqualRenderings (Sounds& sounds, const std::vector<Source>& sources, const ResamplerSetting& run)
{
    SCOPED_TRACE (juce::String (run.rate) + " Hz, prepared for " + juce::String (run.preparedBlock) + ", blocks of "
                  + (run.fixedBlock > 0 ? juce::String (run.fixedBlock) : "1 to 1024"));
    const auto schedule = scheduleFor (sources, baseRatios (sources, sounds, run.rate), run.fixedBlock == 1 ? 0.1 : 1.0,
                                       run.rate, static_cast<int> (run.rate) + run.preparedBlock, run.fixedBlock);
    const auto expected = renderByFramework (sounds, sources, schedule, run.rate, run.preparedBlock);
    for (size_t k = 0; k < sources.size(); ++k)
        EXPECT_GT (expected[k].getMagnitude (0, 0, schedule.total), 0.01f) << sources[k].sample;

    const auto check = [&] (const std::vector<juce::AudioBuffer<float>>& actual, const char* how)
    {
        for (size_t k = 0; k < sources.size(); ++k)
            EXPECT_EQ (firstDifference (expected[k], actual[k]), -1) << sources[k].sample << " " << k << ", " << how;
    };
    check (OurRendering (sounds, sources, schedule, run.rate, run.preparedBlock).byNotes (schedule, run.rate),
           "note by note");

    std::vector<int> shared;
    for (auto kernel : kernelsHere())
    {
        OurRendering ours (sounds, sources, schedule, run.rate, run.preparedBlock);
        check (ours.byBank (schedule, run.rate, kernel, run.bankBlock), simdLevelName (kernel));
        shared.push_back (ours.shared);
    }
    return shared;
}
} // namespace

TEST (ResamplerEquality, EveryNoteTheSameToTheBitAsTheFrameworkRendersIt)
{
    Sounds sounds;
    for (const auto& run : settings)
        expectEqualRenderings (sounds, everySource, run);
}

TEST (ResamplerEquality, IdenticalNotesRenderOnceAndNearTwinsApart)
{
    // Two tenors alike but for their pan share; one a sample ahead and one a
    // step of ratio higher do not.
    const std::vector<Source> drones = { { Voice::drone, "Tenor", -0.4f },
                                         { Voice::drone, "Tenor", 0.4f },
                                         { Voice::drone, "Tenor", 0.4f, true },
                                         { Voice::drone, "Tenor", 0.4f, false, true },
                                         { Voice::drone, "Bass", 0.0f } };
    Sounds sounds;
    const ResamplerSetting run { 48000.0, 256, 256, 256 };
    const auto shared = expectEqualRenderings (sounds, drones, run);
    const int blocks = static_cast<int> (std::ceil (run.rate / run.fixedBlock));
    EXPECT_EQ (shared.front(), blocks) << "the scalar kernel shares too";
    for (int count : shared)
        EXPECT_EQ (count, shared.front());
}
} // namespace cornavox::test
