#include "VoiceFixtures.h"
#include "engine/AudioThreadGate.h"
#include "engine/FadeGate.h"
#include "engine/MonoRender.h"
#include "engine/VornVoiceSource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cornavox::test
{

namespace
{
constexpr double voiceRate = 48000.0;
constexpr double dip = 0.456;

/** A voice over "Flat": three samples of constant level at the device rate, so
    the output is the gain envelope times the level. Low (NOTE 70) holds 0.8,
    Mid (NOTE 71) 0.6 and High (NOTE 72) 0.4. */
struct FlatVoice
{
    static constexpr float low = 0.8f, mid = 0.6f, high = 0.4f;

    explicit FlatVoice (bool chanter = false, bool mono = true, int blockSize = 512)
        : voice (chanter, 1)
    {
        std::vector<InstrumentSample::Settings> settings;
        for (auto [name, note, level] : { std::tuple { "Low", 70, low }, { "Mid", 71, mid }, { "High", 72, high } })
        {
            juce::AudioBuffer<float> audio (1, 6000);
            juce::FloatVectorOperations::fill (audio.getWritePointer (0), level, audio.getNumSamples());
            library.writer.addAudio (juce::String (name) + ".wav", audio, voiceRate, { 32 });
            auto s = sampleSettings (name, juce::String (name) + ".wav", 1000, 5000);
            s.note = note;
            settings.push_back (s);
        }
        addInstrument (library.writer, settings, "Flat.CHT", "Flat");
        voice.addInstrument ("Flat.CHT", &library.finish());

        auto lowNote = noteElement ("Flat", "Low", true);
        auto highNote = noteElement ("Flat", "High");
        auto midNote = noteElement ("Flat", "Mid");
        EXPECT_TRUE (
            voice.loadVoice (*voiceElement (chanter, mono, 0, { lowNote.get(), highNote.get(), midNote.get() })));

        voice.setTransitionTime (4.6);
        voice.setCrossfadeShare (41.0);
        voice.setDipLevel (dip);
        voice.prepareToPlay (blockSize, voiceRate);
        voice.start (false);
    }

    /** Renders count samples in blocks of blockSize, each inside an audio block mark. */
    juce::AudioBuffer<float> render (int count, int blockSize)
    {
        juce::AudioBuffer<float> out (2, count);
        out.clear();
        for (int done = 0; done < count; done += blockSize)
        {
            AudioThreadGate::ScopedBlock block;
            voice.renderChannel (out, done, juce::jmin (blockSize, count - done), 0);
        }
        return out;
    }

    MemoryLibrary library;
    VornVoiceSource voice;
};

/** The transition from Low to High at 48 kHz as a 512-sample block renders it:
    fade-out 65, crossfade 90, fade-in 65, then the new note. */
float expectedTransition (int j)
{
    const double d = dip;
    if (j < 65)
        return static_cast<float> (FlatVoice::low * (1.0 + j * (d - 1.0) / 65.0));
    if (j < 155)
    {
        const double u = (j - 65) / 90.0;
        return static_cast<float> (d * (FlatVoice::low * (1.0 - u) + FlatVoice::high * u));
    }
    if (j < 220)
        return static_cast<float> (FlatVoice::high * (d + (j - 155) * (1.0 - d) / 65.0));
    return FlatVoice::high;
}
} // namespace

TEST (VoiceTransition, ThreePhasesAt48kHzInOne512SampleBlock)
{
    FlatVoice flat;
    auto steady = flat.render (512, 512);
    EXPECT_FLOAT_EQ (steady.getSample (0, 511), FlatVoice::low);

    flat.voice.startNote (1, 0);
    auto out = flat.render (512, 512);
    for (int j = 0; j < 512; ++j)
    {
        ASSERT_NEAR (out.getSample (0, j), expectedTransition (j), 1.0e-5) << "sample " << j;
        ASSERT_EQ (out.getSample (1, j), out.getSample (0, j)) << "sample " << j;
    }

    EXPECT_EQ (flat.voice.getChannel (0).getCurrentNote(), 1);
    EXPECT_EQ (flat.voice.getChannel (0).getPendingNote(), -1);
    EXPECT_FALSE (flat.voice.getNote (0, 0)->isPlaying());
}

TEST (VoiceTransition, ThirtyTwoSampleBlocksFollowTheElapsedTime)
{
    FlatVoice flat (false, true, 32);
    flat.render (64, 32);
    flat.voice.startNote (1, 0);

    // The first block ends inside the fade-out, its ramp exactly on the elapsed time.
    auto first = flat.render (32, 32);
    EXPECT_EQ (flat.voice.getChannel (0).getPhase(), VoiceChannel::Phase::fadeOut);
    const double fadeSeconds = (0.0046 - 0.0046 * 0.41) / 2.0;
    for (int j = 0; j < 32; ++j)
        ASSERT_NEAR (first.getSample (0, j), FlatVoice::low * (1.0 + (dip - 1.0) * (j / voiceRate) / fadeSeconds),
                     1.0e-5);

    // Block by block, the whole envelope stays with the one-block render.
    auto rest = flat.render (480, 32);
    for (int j = 32; j < 512; ++j)
        ASSERT_NEAR (rest.getSample (0, j - 32), expectedTransition (j), 0.01) << "sample " << j;
    EXPECT_EQ (flat.voice.getChannel (0).getCurrentNote(), 1);
}

TEST (VoiceTransition, FirstNoteAfterStartHasNoFadeOutAndNoOldNote)
{
    FlatVoice flat (true);
    flat.voice.startNote (1, 0);
    auto out = flat.render (512, 512);
    for (int j = 0; j < 90; ++j)
        ASSERT_NEAR (out.getSample (0, j), FlatVoice::high * dip * j / 90.0, 1.0e-5) << "sample " << j;
    for (int j = 90; j < 155; ++j)
        ASSERT_NEAR (out.getSample (0, j), FlatVoice::high * (dip + (j - 90) * (1.0 - dip) / 65.0), 1.0e-5);
    EXPECT_FLOAT_EQ (out.getSample (0, 400), FlatVoice::high);
    EXPECT_FALSE (flat.voice.getNote (0, 0)->isPlaying());
    EXPECT_FALSE (flat.voice.getChannel (0).isFirstNote());
}

TEST (VoiceTransition, AFirstNoteThatIsTheStartNoteIsHeardAndLeftWithAFade)
{
    // The note the chanter starts on is asked for first: it sounds at once, so
    // the next note passes from it through all three phases instead of cutting it.
    FlatVoice flat (true);
    flat.voice.startNote (0, 0);
    auto first = flat.render (512, 512);
    EXPECT_FLOAT_EQ (first.getSample (0, 0), FlatVoice::low);
    EXPECT_FALSE (flat.voice.getChannel (0).isFirstNote());

    flat.voice.startNote (1, 0);
    auto out = flat.render (512, 512);
    for (int j = 0; j < 512; ++j)
        ASSERT_NEAR (out.getSample (0, j), expectedTransition (j), 1.0e-5) << "sample " << j;
}

TEST (VoiceTransition, NewRequestsDuringATransitionEndOnTheNoteAskedForLast)
{
    // Back to the sounding note during its fade-out: the channel stays on it.
    {
        FlatVoice flat (false, true, 32);
        flat.voice.startNote (1, 0);
        flat.render (32, 32);
        flat.voice.startNote (0, 0);
        auto out = flat.render (512, 32);
        EXPECT_EQ (flat.voice.getChannel (0).getCurrentNote(), 0);
        EXPECT_EQ (flat.voice.getChannel (0).getPendingNote(), -1);
        EXPECT_FLOAT_EQ (out.getSample (0, 511), FlatVoice::low);
    }

    // A third note during the fade-in passes on from the note being faded in,
    // without a silent gap.
    {
        FlatVoice flat (false, true, 32);
        flat.voice.startNote (1, 0);
        juce::AudioBuffer<float> out (2, 32);
        while (flat.voice.getChannel (0).getPhase() != VoiceChannel::Phase::fadeIn)
            out = flat.render (32, 32);
        flat.voice.startNote (2, 0);
        auto after = flat.render (512, 32);
        for (int j = 0; j < 512; ++j)
            ASSERT_GT (after.getSample (0, j), 0.15f) << "sample " << j;
        EXPECT_EQ (flat.voice.getChannel (0).getCurrentNote(), 2);
        EXPECT_FLOAT_EQ (after.getSample (0, 511), FlatVoice::mid);
    }
}

TEST (VoiceRendering, PolyphonicVoiceClearsTheWholeBufferAndAddsEveryPlayingNote)
{
    FlatVoice flat (false, false);
    flat.voice.startNote (1, 0);

    juce::AudioBuffer<float> out (2, 1024);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (out.getWritePointer (c), 9.0f, 1024);
    flat.voice.renderChannel (out, 100, 600, 0);

    EXPECT_EQ (out.getSample (0, 50), 0.0f);
    EXPECT_EQ (out.getSample (1, 900), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 100), FlatVoice::low + FlatVoice::high);
    EXPECT_FLOAT_EQ (out.getSample (1, 699), FlatVoice::low + FlatVoice::high);

    // Mono render: channel 0 only.
    MonoRender::set (true);
    flat.voice.renderChannel (out, 0, 256, 0);
    MonoRender::set (false);
    EXPECT_FLOAT_EQ (out.getSample (0, 10), FlatVoice::low + FlatVoice::high);
    EXPECT_EQ (out.getSample (1, 10), 0.0f);

    // A stopped voice fades out from where its notes were, along the stop's
    // fade, and then renders silence in its region.
    flat.voice.stopAllNotes();
    flat.voice.renderChannel (out, 0, 512, 0);
    const int fade = FadeGate::lengthAt (voiceRate);
    ASSERT_LT (fade, 512);
    for (int j = 0; j < fade; ++j)
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR (out.getSample (c, j), (FlatVoice::low + FlatVoice::high) * FadeGate::gainAt (j, fade), 1.0e-6)
                << "sample " << j;
    EXPECT_EQ (out.getMagnitude (fade, 512 - fade), 0.0f);
    flat.voice.renderChannel (out, 0, 256, 0);
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
}

TEST (VoiceLoading, AFailedLoadKeepsTheVoiceAsItWas)
{
    FlatVoice flat;
    RecordedAlerts alerts;
    auto good = noteElement ("Flat", "High");
    auto missing = noteElement ("Flat", "Nope");
    auto voice = voiceElement (false, false, 0, { good.get(), missing.get() });

    EXPECT_FALSE (flat.voice.loadVoice (*voice));
    EXPECT_EQ (alerts.titles, juce::StringArray ("Note or instrument not found"));
    EXPECT_EQ (alerts.texts, juce::StringArray ("Instrument:Flat note:Nope"));

    EXPECT_EQ (flat.voice.getNumNotes(), 3);
    EXPECT_EQ (flat.voice.getNoteName (0), "Low");
    EXPECT_TRUE (flat.voice.isMono());
    EXPECT_TRUE (flat.voice.isSounding());
    EXPECT_FLOAT_EQ (flat.render (256, 256).getSample (0, 200), FlatVoice::low);

    // A note of an unknown instrument fails the same way.
    auto stranger = noteElement ("Other", "Low");
    EXPECT_FALSE (flat.voice.addNote (*stranger));
    EXPECT_EQ (flat.voice.getNumNotes(), 3);
}

TEST (VoiceLoading, VoiceElementAttributesAndReferenceNote)
{
    FlatVoice flat;
    auto low = noteElement ("Flat", "Low");

    struct Case
    {
        const char* mono; // nullptr: absent
        int bb3force; // 0: absent
        bool expectMono;
        int expectReference;
        int expectWritten; // 0: not written
    };
    const Case cases[] = {
        { nullptr, 0, true, 72, 0 }, // the instrument's Bb3 (70) plus the transposition 2
        { "0", 0, false, 72, 0 },
        { "1", 69, true, 71, 69 },
    };

    flat.voice.setTransposition (2);
    for (auto& c : cases)
    {
        auto voice = voiceElement (false, true, 0, { low.get() });
        voice->removeAttribute ("MONO");
        if (c.mono != nullptr)
            voice->setAttribute ("MONO", c.mono);
        if (c.bb3force != 0)
            voice->setAttribute ("BB3FORCE", c.bb3force);

        ASSERT_TRUE (flat.voice.loadVoice (*voice));
        EXPECT_EQ (flat.voice.isMono(), c.expectMono);
        EXPECT_EQ (flat.voice.getReferenceNote(), c.expectReference);

        juce::XmlElement preset ("PRESET");
        auto* saved = flat.voice.saveVoice (preset);
        EXPECT_EQ (saved->getIntAttribute ("BB3FORCE", 0), c.expectWritten);
        EXPECT_EQ (saved->getIntAttribute ("FONDAMENTALE", -1), 0);
        EXPECT_EQ (saved->getNumChildElements(), 1);
    }

    // The reference note follows the transposition.
    flat.voice.setTransposition (-1);
    EXPECT_EQ (flat.voice.getReferenceNote(), 68);

    // Without ISCHANTER a voice stays the kind it was built as.
    for (bool builtAsChanter : { false, true })
    {
        VornVoiceSource voice (builtAsChanter, 1);
        voice.addInstrument ("Flat.CHT", flat.library.entry.get());
        auto element = voiceElement (true, true, 0, { low.get() });
        element->removeAttribute ("ISCHANTER");
        ASSERT_TRUE (voice.loadVoice (*element));
        EXPECT_EQ (voice.isChanter(), builtAsChanter);
    }
}

TEST (VoiceNotes, NotesSharingAMidiNoteStartTogether)
{
    FlatVoice flat (false, false);
    auto low = noteElement ("Flat", "Low");
    auto high = noteElement ("Flat", "High");
    high->setAttribute ("TRANSPOSITION", -2); // plays MIDI note 70 too
    ASSERT_TRUE (flat.voice.loadVoice (*voiceElement (false, false, 0, { low.get(), high.get() })));

    flat.voice.noteOn (70, 0);
    EXPECT_TRUE (flat.voice.getNote (0, 0)->isPlaying());
    EXPECT_TRUE (flat.voice.getNote (0, 1)->isPlaying());
    EXPECT_EQ (flat.voice.indexOfNote (70), 0);
    EXPECT_TRUE (flat.voice.hasNote (-1));
    EXPECT_FALSE (flat.voice.hasNote (72));

    flat.voice.noteOff (70, 0);
    EXPECT_FALSE (flat.voice.getNote (0, 0)->isPlaying());
    EXPECT_FALSE (flat.voice.getNote (0, 1)->isPlaying());
}

TEST (VoiceNotes, RangePositionsAndPitchFactors)
{
    FlatVoice flat (true);
    EXPECT_FLOAT_EQ (flat.voice.getNote (0, 0)->getRangePosition(), -1.0f);
    EXPECT_FLOAT_EQ (flat.voice.getNote (0, 1)->getRangePosition(), 1.0f);
    EXPECT_FLOAT_EQ (flat.voice.getNote (0, 2)->getRangePosition(), 0.0f);

    // All notes on one number: no division by zero.
    auto low = noteElement ("Flat", "Low");
    auto high = noteElement ("Flat", "High");
    high->setAttribute ("TRANSPOSITION", -2);
    ASSERT_TRUE (flat.voice.loadVoice (*voiceElement (true, true, 0, { low.get(), high.get() })));
    EXPECT_FLOAT_EQ (flat.voice.getNote (0, 0)->getRangePosition(), 0.0f);
    EXPECT_FLOAT_EQ (flat.voice.getNote (0, 1)->getRangePosition(), 0.0f);

    // Note transposition and voice transposition both enter the pitch factor.
    EXPECT_NEAR (flat.voice.getNotePitchFactor (1), std::pow (2.0, -2.0 / 12.0), 1.0e-9);
    flat.voice.setTransposition (12);
    EXPECT_NEAR (flat.voice.getNotePitchFactor (0), 2.0, 1.0e-9);
    EXPECT_NEAR (flat.voice.getNoteFrequency (82), 882.0, 1.0e-3);
}

TEST (VoiceNotes, TemperedPitchesAreBuiltOnTheFundamentalsNaturalPitch)
{
    FlatVoice flat (true);
    // Mid is tuned 3 % sharp of the samples' 441 Hz; the fundamental (Low) stays.
    flat.voice.setNaturalFrequency (2, 441.0 * 1.03);
    flat.voice.start (true);

    EXPECT_NEAR (flat.voice.getTemperedFrequency (2), 441.0 * std::pow (2.0, 1.0 / 12.0), 1.0e-3);
    EXPECT_NEAR (flat.voice.getNotePitchFactor (2), 1.03, 1.0e-6);
    flat.voice.setTempered (true);
    EXPECT_NEAR (flat.voice.getNotePitchFactor (2), std::pow (2.0, 1.0 / 12.0), 1.0e-6);

    // A change of the note's transposition returns to the natural scale.
    flat.voice.setNoteTransposition (2, 0);
    EXPECT_FALSE (flat.voice.isTempered());

    // A tuning edit made before any device is prepared is kept.
    VornVoiceSource unprepared (true, 1);
    unprepared.addInstrument ("Flat.CHT", flat.library.entry.get());
    auto low = noteElement ("Flat", "Low");
    ASSERT_TRUE (unprepared.loadVoice (*voiceElement (true, true, 0, { low.get() })));
    unprepared.setNaturalFrequency (0, 450.0);
    EXPECT_NEAR (unprepared.getNaturalFrequency (0), 450.0, 1.0e-3);
}

TEST (VoiceNotes, SampleReplacementKeepsTheNoteAndItsPitch)
{
    FlatVoice flat (true);
    flat.voice.setNaturalFrequency (1, 445.0); // High: MIDI 72
    flat.voice.replaceNoteSample (1, 0, 0); // now played from Low (NOTE 70)

    EXPECT_EQ (flat.voice.getNote (0, 1)->getSampleName(), "Low");
    EXPECT_EQ (flat.voice.getNoteTransposition (1), 2);
    EXPECT_EQ (flat.voice.getPlayedNote (1), 72);
    EXPECT_NEAR (flat.voice.getNaturalFrequency (1), 445.0, 1.0e-3);

    // setNoteSample binds without keeping anything.
    flat.voice.setNoteSample (1, 0, 1);
    EXPECT_EQ (flat.voice.getNote (0, 1)->getSampleName(), "Mid");
    EXPECT_EQ (flat.voice.getPlayedNote (1), 73);
    flat.voice.setNoteSample (1, 5, 0); // no such instrument: nothing
    EXPECT_EQ (flat.voice.getNote (0, 1)->getSampleName(), "Mid");
}

TEST (VoiceNotes, ChangingTheInstrumentPicksTheNearestRecordingAndKeepsEveryNote)
{
    FlatVoice flat (true);
    MemoryLibrary other;
    juce::AudioBuffer<float> audio (1, 6000);
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), 0.5f, audio.getNumSamples());
    other.writer.addAudio ("o.wav", audio, voiceRate, { 32 });
    std::vector<InstrumentSample::Settings> settings;
    for (auto [name, note] : { std::pair { "S69", 69 }, { "S71a", 71 }, { "S71b", 71 }, { "S73", 73 }, { "S70", 70 } })
    {
        auto s = sampleSettings (name, "o.wav", 1000, 5000);
        s.note = note;
        s.frequency = static_cast<float> (440.0 * std::pow (2.0, (note - 69) / 12.0));
        settings.push_back (s);
    }
    addInstrument (other.writer, settings, "Other.CHT", "Other");
    ASSERT_TRUE (flat.voice.addInstrument ("Other.CHT", &other.finish()));

    // Notes: Low (70, played as 68), High (72), Mid (71).
    flat.voice.setNoteTransposition (0, -2);
    std::vector<double> before;
    for (int i = 0; i < 3; ++i)
        before.push_back (flat.voice.getNaturalFrequency (i));

    flat.voice.changeInstrument (1);

    struct Expected
    {
        const char* sample;
        int played;
    };
    // 68: nearest is S69, not exact, so the last recording of its own note 70;
    // 72: three at distance 1, the later wins; 71: exact, the later of two.
    const Expected expected[] = { { "S70", 68 }, { "S73", 72 }, { "S71b", 71 } };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (flat.voice.getNote (0, i)->getSampleName(), expected[i].sample);
        EXPECT_EQ (flat.voice.getNote (0, i)->getInstrumentName(), "Other");
        EXPECT_EQ (flat.voice.getPlayedNote (i), expected[i].played);
        EXPECT_NEAR (flat.voice.getNaturalFrequency (i), before[(size_t)i], before[(size_t)i] * 1.0e-6);
    }
    EXPECT_EQ (flat.voice.getFirstNoteInstrument(), 1);

    // The new recordings sound: the current note plays the other instrument's level.
    auto out = flat.render (512, 512);
    EXPECT_NEAR (out.getSample (0, 511), 0.5f, 1.0e-4f);
}
} // namespace cornavox::test
