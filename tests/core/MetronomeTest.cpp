#include "effects/Metronome.h"
#include "EngineFixtures.h"
#include "support/ParameterProbes.h"

#include <gtest/gtest.h>

namespace cornavox::test
{

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

struct Tick
{
    int block;
    float level; // the click's peak in its first block
    int beat; // METRONOME_BEAT after the block
};

/** Renders the metronome voice alone, block after block, and notes the ticks. */
struct MetronomeProbe
{
    explicit MetronomeProbe (EngineRig& r, int size = blockSize)
        : rig (r)
        , buffer (2, size)
    {
    }

    /** Blocks for seconds; every block that starts a click is a tick. */
    std::vector<Tick> run (double seconds)
    {
        std::vector<Tick> ticks;
        const int blocks = juce::roundToInt (seconds * rate / buffer.getNumSamples());
        for (int b = 0; b < blocks; ++b, ++counted)
        {
            rig.engine->getMetronome().renderBlock (buffer, 0, buffer.getNumSamples());
            const float start = buffer.getMagnitude (0, 0, 16);
            if (start > 0.0f && previousEnd == 0.0f)
                ticks.push_back ({ counted, buffer.getMagnitude (0, 0, buffer.getNumSamples()),
                                   juce::roundToInt (rig.number ("METRONOME_BEAT").getValue()) });
            previousEnd = buffer.getMagnitude (0, buffer.getNumSamples() - 16, 16);
        }
        return ticks;
    }

    EngineRig& rig;
    juce::AudioBuffer<float> buffer;
    float previousEnd = 0.0f;
    int counted = 0;
};
} // namespace

TEST (Metronome, AccentsAndBeatsOfEachMeasure)
{
    struct Case
    {
        int measure;
        std::vector<float> accents; // relative to the first tick
        std::vector<int> beats;
        double secondsApart;
    };
    const Case cases[] = {
        { 4, { 1, 0.2f, 0.2f, 0.2f, 1 }, { 1, 2, 3, 0, 1 }, 1.0 },
        { 5, { 1, 0.2f, 0.5f, 0.2f, 0.5f, 0.2f, 1 }, { 1, 2, 3, 4, 5, 0, 1 }, 1.0 },
        { 3, { 1, 0.2f, 0.2f, 1 }, { 1, 2, 0, 1 }, 1.0 },
        { 2, { 1, 0.2f, 1 }, { 1, 0, 1 }, 1.0 },
        // "click": a click every other half beat; the silent halves show dark.
        { 1, { 1, 1, 1 }, { 1, 1, 1 }, 1.0 },
    };

    EngineRig rig (rate, blockSize);
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.measure);
        rig.list ("METRONOME_MEASURE").selectId (c.measure, false);
        rig.flag ("METRONOME_ON").setValue (true, false);
        EXPECT_EQ (rig.number ("METRONOME_BEAT").getValue(), 0.0);

        MetronomeProbe probe (rig);
        const auto ticks = probe.run (static_cast<double> (c.accents.size()) - 0.5);
        ASSERT_EQ (ticks.size(), c.accents.size());
        // The last tick is a bar's first, as loud as the first one. The very
        // first click of the voice differs slightly: the resampler starts empty.
        const float full = ticks.back().level;
        EXPECT_NEAR (ticks[0].level / full, 1.0f, 0.05f);
        for (size_t i = 0; i < ticks.size(); ++i)
        {
            if (i > 0)
                EXPECT_NEAR (ticks[i].level / full, c.accents[i], 1.0e-4) << "tick " << i;
            EXPECT_EQ (ticks[i].beat, c.beats[i]) << "tick " << i;
            if (i > 0) // a tick sounds at the start of the block it falls in
                EXPECT_NEAR ((ticks[i].block - ticks[i - 1].block) * blockSize / rate, c.secondsApart,
                             blockSize / rate);
        }

        if (c.measure == 1)
        {
            // A quarter beat after the silent half beat the beat is still dark.
            probe.run (0.25);
            EXPECT_EQ (rig.number ("METRONOME_BEAT").getValue(), 16.0);
        }

        rig.flag ("METRONOME_ON").setValue (false, false);
        EXPECT_EQ (rig.number ("METRONOME_BEAT").getValue(), 16.0);
        probe.run (0.2); // the last click dies away
    }
}

TEST (Metronome, ALongBlockSoundsOneClickAndKeepsTheBarInPlace)
{
    EngineRig rig (rate, blockSize);
    rig.number ("METRONOME_TEMPO").setValue (300.0, false); // a beat every 0.2 s
    rig.flag ("METRONOME_ON").setValue (true, false);

    // Blocks of 0.475 s: ticks at 0, 0.2, ..., 1.8 s fall into four blocks.
    MetronomeProbe probe (rig, 22800);
    const auto ticks = probe.run (1.9);
    ASSERT_EQ (ticks.size(), 4u);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (ticks[static_cast<size_t> (b)].block, b);

    // One click per block: the rest of the last one is silent.
    const int clickLength = juce::roundToInt (0.09 * rate);
    EXPECT_EQ (probe.buffer.getMagnitude (0, clickLength, probe.buffer.getNumSamples() - clickLength), 0.0f);

    // Ten ticks have passed: the bar goes on from the third beat.
    EXPECT_EQ (rig.engine->getMetronome().getTickIndex(), 10 % 4);
    EXPECT_EQ (rig.number ("METRONOME_BEAT").getValue(), 2.0);
}

TEST (Metronome, TheClickIsInTheOutputAtTheMasterVolume)
{
    EngineRig rig (rate, blockSize);
    juce::AudioBuffer<float> silent, loud, quieter;
    rig.play (0.5, &silent);

    // Each switch-on clicks at once; the first click ever only fills the resampler.
    auto& on = rig.flag ("METRONOME_ON");
    on.setValue (true, false);
    rig.play (0.5);
    on.setValue (false, false);
    on.setValue (true, false);
    rig.play (0.5, &loud);
    on.setValue (false, false);
    rig.number ("VOLUME").setValue (0.5, false);
    on.setValue (true, false);
    rig.play (0.5, &quieter);

    EXPECT_EQ (silent.getMagnitude (0, silent.getNumSamples()), 0.0f);
    const float level = loud.getMagnitude (0, loud.getNumSamples());
    EXPECT_GT (level, 0.05f);
    EXPECT_NEAR (quieter.getMagnitude (0, quieter.getNumSamples()) / level, 0.5f, 1.0e-4f);
}

TEST (Metronome, TheTempoFollowsThePlayerThroughTheSync)
{
    EngineRig rig (rate, blockSize);
    auto& tempo = rig.number ("METRONOME_TEMPO");
    auto& player = rig.number ("PLAYER_TEMPO");
    auto& sync = rig.list ("METRONOME_SYNC");
    EXPECT_EQ (sync.getItemIds(), juce::Array<int> ({ 2, 3, 4 }));
    EXPECT_EQ (sync.getSelectedId(), 2);

    player.setValue (60.0, false);
    sync.selectId (3, false); // "X 2"
    EXPECT_EQ (tempo.getValue(), 120.0);

    tempo.setValue (61.0, false);
    EXPECT_EQ (player.getValue(), 31.0); // 30.5 snapped
    deliverPostedMessages(); // the player's change message comes back
    EXPECT_EQ (tempo.getValue(), 62.0);

    sync.selectId (4, false); // "X 1/2"
    EXPECT_EQ (tempo.getValue(), 16.0);
    player.setValue (90.0, false);
    deliverPostedMessages();
    EXPECT_EQ (tempo.getValue(), 45.0);
}

TEST (Metronome, PreferencesElement)
{
    EngineRig rig (rate, blockSize);
    auto& metronome = rig.engine->getMetronome();
    auto& tempo = rig.number ("METRONOME_TEMPO");
    auto& sync = rig.list ("METRONOME_SYNC");
    auto& measure = rig.list ("METRONOME_MEASURE");

    // Saved and loaded: tempo and sync come back together.
    rig.number ("METRONOME_VOLUME").setValue (2.5, false);
    sync.selectId (4, false);
    tempo.setValue (50.0, false);
    measure.selectId (5, false);
    juce::XmlElement saved ("VORN_CONFIG");
    metronome.saveToXml (saved);
    EXPECT_EQ (
        saved.getChildByName ("METRONOME")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
        "<METRONOME volume=\"2.5\" tempo=\"50\" sync=\"4\" mesure=\"5\"/>");

    sync.selectId (2, false);
    tempo.setValue (70.0, false);
    measure.selectId (2, false);
    rig.number ("METRONOME_VOLUME").setValue (1.0, false);
    metronome.loadFromXml (saved);
    EXPECT_EQ (tempo.getValue(), 50.0);
    EXPECT_EQ (rig.number ("PLAYER_TEMPO").getValue(), 100.0);
    EXPECT_EQ (sync.getSelectedId(), 4);
    EXPECT_EQ (measure.getSelectedId(), 5);
    EXPECT_EQ (metronome.getTicksPerBar(), 6);
    EXPECT_EQ (rig.number ("METRONOME_VOLUME").getValue(), 2.5);

    struct Case
    {
        const char* element;
        int sync, measure, ticksPerBar;
        double tempo;
    };
    const Case cases[] = {
        { "<METRONOME sync=\"1\" mesure=\"3\"/>", 2, 3, 3, 60.0 }, // no item 1: "X 1"
        { "<METRONOME sync=\"0\" mesure=\"4.9\" tempo=\"80\"/>", 2, 4, 4, 80.0 },
        { "<METRONOME sync=\"2\" mesure=\"7\"/>", 2, -1, 4, 60.0 }, // no measure 7: none, bar kept
        { "<METRONOME tempo=\"fast\" mesure=\"1e300\"/>", 2, -1, 4, 60.0 }, // not a number: kept
        { "<METRONOME/>", 2, 1, 2, 60.0 }, // the defaults
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        tempo.setValue (60.0, false);
        juce::XmlElement preferences ("VORN_CONFIG");
        preferences.addChildElement (juce::parseXML (c.element).release());
        metronome.loadFromXml (preferences);
        EXPECT_EQ (sync.getSelectedId(), c.sync);
        EXPECT_EQ (measure.getSelectedId(), c.measure);
        EXPECT_EQ (metronome.getTicksPerBar(), c.ticksPerBar);
        EXPECT_EQ (tempo.getValue(), c.tempo);
    }
}
} // namespace cornavox::test
