/*
 * Tests the libraries that the offline make-test-library command writes, plus the two stored
 * effect libraries. For every chanter, drone and effect file, each sample is loaded and checked.
 * Its frequency must be its rate divided by the period the generator used, its loop must span
 * whole periods, and the rendered note must repeat exactly across loop junctions. The test also
 * checks that the file formats vary and that special variants such as END 0, CROSS and an attack
 * before START are read correctly. It also checks that every preset note names an instrument and
 * sample that exist. The stored valve and metronome libraries must play once, without looping, and
 * then fall silent.
 */
#include "SoundFixtures.h"
#include "engine/LibraryCollection.h"
#include "engine/PeriodEstimator.h"
#include "engine/SampleFileReader.h"
#include "engine/SampleNote.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace cornavox::test
{

namespace
{
/** The periods the test library generator gives its samples, by sample name. */
int periodOf (const juce::String& sample)
{
    // An unknown name gives 0, which the test's ASSERT_GT on the period catches.
    const std::pair<const char*, int> periods[]
        = { { "LowG", 106 }, { "LowA", 95 }, { "B", 84 },     { "C", 75 },     { "D", 71 },
            { "E", 63 },     { "F", 56 },    { "HighG", 53 }, { "HighA", 51 }, { "Tenor", 190 },
            { "Bass", 380 }, { "A", 95 },    { "puff", 100 } };
    for (auto& [name, period] : periods)
        if (sample == name)
            return period;
    return 0;
}

/** The format a sample file was written in. */
juce::String formatOf (const LibraryEntry& library, const InstrumentSample& sample)
{
    Message problem;
    // If the file cannot be opened, the problem text is returned, so the format comparison fails
    // with the reason in view.
    auto reader = SampleFileReader::open (library.createInputStream (sample.getFile()), sample.getFile(), problem);
    if (reader == nullptr)
        return problem.inEnglish();
    // Formatted as "bits[f]/channels/rate", where "f" marks floating-point data, for example
    // "32f/1/44100".
    return juce::String (reader->bitsPerSample) + (reader->usesFloatingPointData ? "f" : "") + "/"
        + juce::String (reader->numChannels) + "/" + juce::String (reader->sampleRate);
}
} // namespace

TEST (GeneratedLibraries, TestLibraryHasEveryVariantWithExactPitchesAndSeamlessLoops)
{
    ScratchFolder scratch;
    juce::String output;
    // The command writes the libraries into the scratch folder, and its output is shown if it
    // exits with a non-zero code.
    ASSERT_EQ (runOffline ({ "make-test-library", scratch.folder().getFullPathName() }, output), 0) << output;

    LibraryCollection collection (scratch.folder());
    // The test expects four entries, with entries 1 to 3 being the generated folder libraries and
    // the archive.
    ASSERT_EQ (collection.size(), 4);
    EXPECT_EQ (collection[1].getChanterNames(), juce::StringArray ("TestChanter.CHT"));
    EXPECT_EQ (collection[1].getPresetListNames(), juce::StringArray ("TestPresets.PST"));
    EXPECT_EQ (collection[2].getChanterNames(), juce::StringArray ("small.cht"));
    auto& archive = collection[3];
    EXPECT_FALSE (archive.isFolder());
    EXPECT_EQ (archive.getChanterNames(), juce::StringArray ("Archive Chanter.CHT"));
    EXPECT_EQ (archive.getDroneNames(), juce::StringArray ("drones/Archive Drones.DRO"));
    EXPECT_EQ (archive.getEffectNames(), juce::StringArray ("Archive Effect.FX"));
    EXPECT_EQ (archive.getPresetListNames(), juce::StringArray ("Factory.PST"));

    juce::StringArray formats;
    int samplesChecked = 0;
    for (int i = 0; i < collection.size(); ++i)
    {
        auto& library = collection[i];
        juce::StringArray files;
        for (auto kind :
             { LibraryEntry::FileKind::chanter, LibraryEntry::FileKind::drone, LibraryEntry::FileKind::effect })
            files.addArray (library.getNames (kind));

        for (auto& file : files)
        {
            // Records any alerts raised while the instrument is built. Every generated file must
            // load without any.
            RecordedAlerts alerts;
            Instrument instrument (file, &library);
            ASSERT_GT (instrument.getNumSamples(), 0) << file;
            EXPECT_TRUE (alerts.titles.isEmpty()) << file << ": " << alerts.texts.joinIntoString ("; ");

            for (int s = 0; s < instrument.getNumSamples(); ++s)
            {
                auto* sample = instrument.getSample (s);
                SCOPED_TRACE ((file + " " + sample->getName()).toStdString());
                // Given a null element, so the note has no settings from a preset. setSample loads
                // the sample, and the next line checks that.
                SampleNote note (nullptr, 0);
                note.setSample (sample, 0, s, instrument.getName());
                ASSERT_TRUE (sample->isLoaded());
                if (file == "TestChanter.CHT")
                    formats.add (sample->getName() + ":" + formatOf (library, *sample));

                const int period = periodOf (sample->getName());
                ASSERT_GT (period, 0);
                // For example, LowG at 44100 Hz with period 106 should be about 416.04 Hz. The
                // tolerance of 5e-6 of that value calls for six matching digits.
                auto frequency = sample->getSampleRate() / period;
                EXPECT_NEAR (sample->getFrequency(), frequency, frequency * 5.0e-6) << "six digits";
                EXPECT_EQ ((sample->getEnd() - sample->getStart()) % period, 0);

                // Played through several loops, the note is periodic everywhere,
                // across every loop junction too.
                note.startChain (false);
                // Four loop lengths of output, so the note passes through at least three loop
                // junctions.
                juce::AudioBuffer<float> out (1, 4 * (sample->getEnd() - sample->getStart()));
                note.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
                float worst = 0.0f;
                // Compares each output sample with the one a period later. In a seamless loop,
                // every pair is nearly equal.
                for (int k = 0; k + period < out.getNumSamples(); ++k)
                    worst = juce::jmax (worst, std::abs (out.getSample (0, k + period) - out.getSample (0, k)));
                EXPECT_LT (worst, 1.0e-4f);
                // Searches only between 0.8 and 1.2 periods over the first 2048 samples, so a
                // multiple of the period cannot be chosen.
                EXPECT_NEAR (PeriodEstimator::estimate (out.getReadPointer (0), 2048, period * 0.8, period * 1.2),
                             period, 0.01);
                ++samplesChecked;
            }
        }
    }
    // Nine samples come from TestChanter.CHT (the nine formats below), and the rest from the other
    // files.
    EXPECT_EQ (samplesChecked, 9 + 2 + 1 + 2 + 1 + 1);
    EXPECT_EQ (formats.joinIntoString (" "),
               "LowG:16/1/44100 LowA:24/1/44100 B:32f/1/44100 C:16/2/44100 "
               "D:16/1/44100 E:16/1/44100 F:16/1/44100 HighG:16/1/44100 "
               "HighA:16/1/48000");

    // The variants a reader must take: END 0, CROSS, an attack before START, and
    // a second channel that is never played (so never kept).
    Instrument chanter ("TestChanter.CHT", &collection[1]);
    for (int s = 0; s < chanter.getNumSamples(); ++s)
        chanter.getSample (s)->acquireAudio();
    auto* e = chanter.getSample (chanter.indexOfSample ("E"));
    // The expected end is two frames before the sample's length.
    EXPECT_EQ (e->getEnd(), e->getLength() - 2);
    // Two periods of F (56 frames each).
    EXPECT_EQ (chanter.getSample (chanter.indexOfSample ("F"))->getCross(), 2 * 56);
    auto* highG = chanter.getSample (chanter.indexOfSample ("HighG"));
    // The attack before START is loud, while the part from START on is quieter.
    EXPECT_GT (highG->getAudio()->buffer.getMagnitude (0, 0, highG->getStart()), 0.85f);
    EXPECT_LT (highG->getAudio()->buffer.getMagnitude (0, highG->getStart(), 1000), 0.6f);
    auto* c = chanter.getSample (chanter.indexOfSample ("C"));
    // The file has two channels (C:16/2 above), but the loaded buffer keeps only one.
    EXPECT_EQ (c->getAudio()->buffer.getNumChannels(), 1);
    EXPECT_GT (c->getAudio()->buffer.getMagnitude (0, 0, c->getLength()), 0.1f) << "the first channel is kept";
    // Every acquireAudio above is paired with a release here.
    for (int s = 0; s < chanter.getNumSamples(); ++s)
        chanter.getSample (s)->releaseAudio();

    // Every note of every preset names an instrument and a sample that exist.
    for (auto [library, list] :
         { std::pair<LibraryEntry*, const char*> { &collection[1], "TestPresets.PST" }, { &archive, "Factory.PST" } })
    {
        juce::String text;
        // Reads at most 1 << 20 bytes of the preset list.
        ASSERT_TRUE (library->readText (list, text, 1 << 20).wasOk());
        auto root = juce::parseXML (text);
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName ("VORN_PRESET_LIST"));
        auto* preset = root->getChildByName ("PRESET");
        ASSERT_NE (preset, nullptr);
        int notes = 0;
        for (auto* voice : preset->getChildWithTagNameIterator ("VOICE"))
        {
            for (auto* n : voice->getChildWithTagNameIterator ("NOTE"))
            {
                bool found = false;
                for (auto& file :
                     library->getChanterNames().isEmpty() ? juce::StringArray() : library->getChanterNames())
                    found = found || Instrument (file, library).getName() == n->getStringAttribute ("INSTRUMENT");
                for (auto& file : library->getDroneNames())
                {
                    Instrument drones (file, library);
                    // For a drone, the sample named must also exist in that instrument.
                    found = found
                        || (drones.getName() == n->getStringAttribute ("INSTRUMENT")
                            && drones.indexOfSample (n->getStringAttribute ("SAMPLE")) >= 0);
                }
                EXPECT_TRUE (found) << n->getStringAttribute ("INSTRUMENT") << " " << n->getStringAttribute ("SAMPLE");
                ++notes;
            }
        }
        EXPECT_GE (notes, 5);
    }
}

TEST (GeneratedLibraries, StoredValveAndMetronome)
{
    struct Case
    {
        LibraryEntry::Stored which;
        const char* file;
        const char* instrument;
        const char* sample;
        const char* sound;
        float gain;
        juce::String format;
        int length;
    };
    for (auto c : { Case { LibraryEntry::Stored::valve, "vorn.fx", "EFFET_VORN", "plop", "valve.wav", 5.0f,
                           "32f/1/88200", 63151 },
                    Case { LibraryEntry::Stored::metronome, "metronome.fx", "METRONOME", "click", "metronome.wav", 1.0f,
                           "16/1/44100", 3528 } })
    {
        auto library = LibraryEntry::createStored (c.which);
        // A stored library has an empty path and no folder.
        EXPECT_EQ (library->getPath(), "");
        EXPECT_FALSE (library->isFolder());
        ASSERT_EQ (library->getEffectNames(), juce::StringArray (c.file));

        Instrument instrument (c.file, library.get());
        EXPECT_EQ (instrument.getName(), c.instrument);
        ASSERT_EQ (instrument.getNumSamples(), 1);
        auto* sample = instrument.getSample (0);
        EXPECT_EQ (sample->getName(), c.sample);
        EXPECT_EQ (sample->getFile(), c.sound);
        EXPECT_EQ (sample->getNote(), 1);
        EXPECT_EQ (sample->getFrequency(), 400.0f);
        EXPECT_EQ (sample->getPitch(), 1.0f);
        EXPECT_EQ (sample->getGain(), c.gain);
        EXPECT_EQ (formatOf (*library, *sample), c.format);

        // The voices play it once, as a note that does not loop.
        auto element = juce::parseXML ("<NOTE LOOP=\"0\"/>");
        SampleNote note (element.get(), 0);
        note.setSample (sample, 0, 0, instrument.getName());
        EXPECT_EQ (sample->getLength(), c.length);
        note.startChain (true);
        // The buffer is 100 frames longer than the sample, so the note must end inside it.
        juce::AudioBuffer<float> out (2, c.length + 100);
        note.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
        EXPECT_FALSE (note.isPlaying());
        // Dividing by the gain puts both sounds on the same scale before the level check.
        auto level = out.getMagnitude (0, 0, c.length / 4) / c.gain;
        EXPECT_GT (level, 0.05f);
        // This window runs from 200 frames before the end to 100 frames past it, and must stay
        // under 1% of the raw early level.
        EXPECT_LT (out.getMagnitude (0, c.length - 200, 300), 0.01f * level * c.gain) << "it dies away";
    }
}
} // namespace cornavox::test
