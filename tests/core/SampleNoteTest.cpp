/*
 * Tests playback of one SampleNote on a ramp whose value encodes its own index, so a render can be
 * turned back into the sample indices it read. RampNote builds a one-sample in-memory library and
 * instrument around the ramp, and setPosition reaches a start point by rendering from the chain's
 * start rather than seeking. indicesOf decodes a render, and run with operator+ builds the
 * expected index lists. Other tests cover the loop crossfade, gain and pan, mono rendering,
 * renderBlockAt and the XML round trip of a note's settings.
 */
#include "engine/SampleNote.h"
#include "SoundFixtures.h"
#include "engine/MonoRender.h"

#include <gtest/gtest.h>

namespace cornavox::test
{

namespace
{
/** One note on a ramp sample (value (i + 1) / 100000 at i), 32-bit so values are exact. */
struct RampNote
{
    // By default the loop runs from 100 to 1100, END exclusive as run (1000, 1100) in the table
    // shows, inside 1300 samples and with no crossfade.
    explicit RampNote (int start = 100, int end = 1100, int cross = 0, int length = 1300, float sampleGain = 1.0f)
    {
        auto settings = sampleSettings ("R", "r.wav", start, end, cross);
        settings.gain = sampleGain;
        library.writer.addAudio ("r.wav", ramp (length), 44100.0, { 32 });
        addInstrument (library.writer, { settings });
        instrument = std::make_unique<Instrument> ("Test.CHT", &library.finish());
        note.setSample (instrument->getSample (0), 0, 0, "Test");
    }

    void setPosition (int position)
    {
        // Reaching a position the way playback does: render up to it from 0.
        note.startChain (true);
        if (position > 0)
        {
            juce::AudioBuffer<float> skip (2, position);
            note.getNextAudioBlock (juce::AudioSourceChannelInfo (skip));
        }
    }

    // Index 0 maps to 1e-5 rather than 0, so a rendered zero can only mean silence; index 200
    // gives 0.002.
    static float at (int index) { return static_cast<float> (index + 1) / 100000.0f; }

    MemoryLibrary library;
    std::unique_ptr<Instrument> instrument;
    SampleNote note { nullptr, 0 };
};

/** The ramp indices a render reads, or -1 for silence. */
std::vector<int> indicesOf (const juce::AudioBuffer<float>& out, int offset, int count)
{
    std::vector<int> indices;
    for (int i = 0; i < count; ++i)
    {
        auto v = out.getSample (0, offset + i);
        // Rounding absorbs float error in the scaling: 0.00101 × 100000 rounds to 101, giving
        // index 100.
        indices.push_back (v == 0.0f ? -1 : juce::roundToInt (v * 100000.0f) - 1);
    }
    return indices;
}

// Half-open: run (100, 103) yields 100, 101, 102.
std::vector<int> run (int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back (i);
    return v;
}

std::vector<int> operator+ (std::vector<int> a, const std::vector<int>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST (SampleNote, RenderTable)
{
    struct Case
    {
        const char* what;
        bool loop;
        int position, count;
        std::vector<int> expected;
        int positionAfter;
        bool playingAfter;
    };
    // Lengths follow the 1000-sample loop: in the last case 50 samples to END, two whole loops and
    // 50 from START make 2100, leaving the position at 150. A one-shot's position still moves on
    // by the whole request while it falls silent.
    const std::vector<Case> cases {
        { "loop wraps from END to START", true, 1000, 300, run (1000, 1100) + run (100, 300), 300, true },
        { "one-shot stops at END", false, 1000, 300, run (1000, 1100) + std::vector<int> (200, -1), 300, false },
        { "request at END plays from START", true, 1100, 50, run (100, 150), 150, true },
        { "a one-shot at END is silent", false, 1100, 50, std::vector<int> (50, -1), 150, false },
        { "inside the loop", true, 500, 100, run (500, 600), 600, true },
        { "from the attack", true, 0, 120, run (0, 120), 120, true },
        { "a request longer than the loop wraps again", true, 1050, 2100,
          run (1050, 1100) + run (100, 1100) + run (100, 1100) + run (100, 150), 150, true },
    };

    for (auto& c : cases)
    {
        RampNote n;
        n.note.setLooping (c.loop);
        n.setPosition (c.position);
        // Rendering at offset 4 into a cleared buffer 8 samples longer lets the checks below catch
        // any write just before or after the requested region.
        juce::AudioBuffer<float> out (2, c.count + 8);
        out.clear();
        n.note.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 4, c.count));

        EXPECT_EQ (indicesOf (out, 4, c.count), c.expected) << c.what;
        EXPECT_EQ (n.note.getPosition(), c.positionAfter) << c.what;
        EXPECT_EQ (n.note.isPlaying(), c.playingAfter) << c.what;
        EXPECT_EQ (out.getSample (0, 3), 0.0f) << "nothing outside the region: " << c.what;
        EXPECT_EQ (out.getSample (0, c.count + 4), 0.0f) << c.what;
    }
}

TEST (SampleNote, ShortLoopWithLongRequestsStaysInsideItsAudio)
{
    for (int cross : { 0, 4 })
    {
        // A 10-sample loop ending two samples before the audio does; a zero would mean silence and
        // a value above at (110) a read past index 110.
        RampNote n (100, 110, cross, 112);
        n.note.startChain (true);
        juce::AudioBuffer<float> out (1, 5000);
        for (int block = 0; block < 3; ++block)
        {
            n.note.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (out.getSample (0, i) > 0.0f && out.getSample (0, i) <= RampNote::at (110)) << i;
        }
        EXPECT_TRUE (n.note.getPosition() >= 100 && n.note.getPosition() <= 110);
    }
}

TEST (SampleNote, CrossfadeRunsTheLoopEndIntoItsStart)
{
    // With a crossfade of 50, the zone is the loop's last 50 samples, 1050 to 1099, which land at
    // out 50 to 99.
    RampNote n (100, 1100, 50);
    n.setPosition (1000);
    juce::AudioBuffer<float> out (1, 200);
    n.note.getNextAudioBlock (juce::AudioSourceChannelInfo (out));

    // Before the zone the loop plays as it is; through it, the 50 samples before
    // START fade in, so the last one before the wrap is START - 1.
    EXPECT_EQ (out.getSample (0, 49), RampNote::at (1049));
    for (int k = 0; k < 50; ++k)
    {
        // The weight is 0.02 at k = 0 and reaches 1 at k = 49, so that sample is wholly at (99),
        // the one before START.
        float w = (k + 1) / 50.0f;
        EXPECT_NEAR (out.getSample (0, 50 + k), RampNote::at (1050 + k) * (1 - w) + RampNote::at (50 + k) * w, 2e-7f);
    }
    EXPECT_NEAR (out.getSample (0, 99), RampNote::at (99), 1e-7f);
    EXPECT_EQ (out.getSample (0, 100), RampNote::at (100));
}

TEST (SampleNote, GainAndPanLaw)
{
    struct Case
    {
        float pan, left, right;
    };
    // The three cases fit a law that keeps the side panned toward at 1 and scales the other by 1 −
    // 0.3 × |pan|: 0.7 at -1, 0.85 at 0.5.
    for (auto c : { Case { -1.0f, 1.0f, 0.7f }, Case { 0.5f, 0.85f, 1.0f }, Case { 0.0f, 1.0f, 1.0f } })
    {
        RampNote n (100, 1100, 0, 1300, 2.0f);
        n.note.setGain (0.5f);
        n.note.setSideFactor (10.0f);
        n.note.setRangePosition (-1.0f); // (10 x -1 + 1) x 0.5 x 2 = -9
        n.note.setPan (c.pan);
        n.setPosition (200);
        juce::AudioBuffer<float> out (2, 10);
        n.note.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
        EXPECT_NEAR (out.getSample (0, 0), -9.0f * RampNote::at (200) * c.left, 1e-6f) << c.pan;
        EXPECT_NEAR (out.getSample (1, 0), -9.0f * RampNote::at (200) * c.right, 1e-6f) << c.pan;
    }
}

TEST (SampleNote, MonoRenderLeavesChannelOneAlone)
{
    RampNote n;
    n.note.setPan (-1.0f);
    n.setPosition (200);
    juce::AudioBuffer<float> out (2, 16);
    out.clear();
    juce::FloatVectorOperations::fill (out.getWritePointer (1), 7.0f, 16);

    // MonoRender is switched through a static call, so it is switched back right after the render
    // to keep later tests rendering in stereo.
    MonoRender::set (true);
    n.note.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
    MonoRender::set (false);

    EXPECT_EQ (out.getSample (0, 0), RampNote::at (200));
    EXPECT_EQ (out.getMagnitude (1, 0, 16), 7.0f);
    EXPECT_EQ (out.getSample (1, 15), 7.0f);
}

TEST (SampleNote, RenderBlockAtRestoresThePlayState)
{
    RampNote n;
    n.setPosition (300);
    n.note.stopChain();
    juce::AudioBuffer<float> out (2, 1000);
    // Renders from 1050 although the note is stopped; afterwards it must again be stopped at
    // position 0.
    n.note.renderBlockAt (out, 1050);
    EXPECT_EQ (indicesOf (out, 0, 60), run (1050, 1100) + run (100, 110));
    EXPECT_FALSE (n.note.isPlaying());
    EXPECT_EQ (n.note.getPosition(), 0);
}

TEST (SampleNote, NoteElementRoundTrip)
{
    juce::XmlElement voice ("VOICE");
    auto* e = voice.createNewChildElement ("NOTE");
    e->setAttribute ("NAME", "Low A");
    e->setAttribute ("INSTRUMENT", "Pipes");
    e->setAttribute ("SAMPLE", "LowA");
    e->setAttribute ("PITCH", "1.5");
    e->setAttribute ("GAIN", "0.9");
    e->setAttribute ("PAN", "-0.25");
    e->setAttribute ("TRANSPOSITION", "-12");
    e->setAttribute ("ACTIVEATSTART", "Yes");
    e->setAttribute ("LOOP", "false");

    // The voice transposition of 2 gives 2^(2/12) and TRANSPOSITION -12 gives 0.5, so the pitch
    // factor is 0.5 × 1.5 × 2^(2/12).
    SampleNote note (e, 2);
    EXPECT_EQ (note.getName(), "Low A");
    EXPECT_FLOAT_EQ (note.getTemperedPitch(), 1.0f);
    EXPECT_DOUBLE_EQ (note.getTranspositionFactor(), 0.5);
    EXPECT_DOUBLE_EQ (note.getVoiceTranspositionFactor(), std::pow (2.0, 2.0 / 12.0));
    EXPECT_TRUE (note.isActiveAtStart());
    EXPECT_FALSE (note.isLooping());
    EXPECT_DOUBLE_EQ (note.getPitchFactor (false), 0.5 * 1.5 * std::pow (2.0, 2.0 / 12.0));

    juce::XmlElement saved ("VOICE");
    note.saveToXml (saved);
    note.setLooping (true);
    note.saveToXml (saved);
    auto* first = saved.getChildElement (0);
    // GAIN comes back as the float 0.9 printed in full, Yes and false as 1 and 0, and TMPPITCH is
    // added; the second save, made while looping, leaves LOOP out.
    EXPECT_EQ (first->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<NOTE NAME=\"Low A\" INSTRUMENT=\"Pipes\" SAMPLE=\"LowA\" PITCH=\"1.5\" TMPPITCH=\"1\" "
               "GAIN=\"0.89999997615814208984\" PAN=\"-0.25\" TRANSPOSITION=\"-12\" ACTIVEATSTART=\"1\" LOOP=\"0\"/>");
    EXPECT_FALSE (saved.getChildElement (1)->hasAttribute ("LOOP"));

    SampleNote defaults (nullptr, 0);
    EXPECT_EQ (defaults.getName(), "unknown");
    EXPECT_TRUE (defaults.isLooping());
    // Built from the VOICE element itself, which has no NAME, the note is named DEFAULT, unlike
    // the unknown of a null element.
    SampleNote empty (&voice, 0);
    EXPECT_EQ (empty.getName(), "DEFAULT");
}
} // namespace cornavox::test
