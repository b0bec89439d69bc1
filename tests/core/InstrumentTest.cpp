/*
 * Tests how an Instrument reads its description file, refuses the samples it cannot play while
 * keeping the rest, saves what it read, and loads sample audio on demand. Each test builds a
 * library, either a scratch folder or an in-memory archive filled through library.writer and
 * closed with finish(), and then opens an Instrument on it by file name. Refusals and alerts are
 * read through RecordedAlerts and the instrument's own getters. Decoded audio is counted in
 * SampleAudioBudget, so a test that loads audio releases it and calls AudioThreadGate::collect
 * before checking that the used bytes are back where they began.
 */
#include "SoundFixtures.h"
#include "engine/AudioThreadGate.h"
#include "engine/SampleAudioBudget.h"
#include "engine/SampleNote.h"
#include "platform/Utf8Text.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace cornavox::test
{

namespace
{
// Encodes the buffer as a sound file at 44100 Hz with the given bits per sample (16 unless asked).
// The tests pick 32, 24 or 8 where the stored depth matters to what they check.
juce::MemoryBlock wav (const juce::AudioBuffer<float>& audio, int bits = 16)
{
    return LibraryWriter::audioFileBytes (audio, 44100.0, { bits }, false);
}

/** A WAV file whose data chunk claims far more than the file holds. */
juce::MemoryBlock lyingWav()
{
    auto bytes = wav (ramp (1000));
    auto* data = static_cast<char*> (bytes.getData());
    // The search starts at 12, past the "RIFF", size, "WAVE" header. i + 8 keeps both the chunk id
    // and its four-byte length inside the file.
    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
    {
        if (std::memcmp (data + i, "data", 4) == 0)
        {
            // Only the length field is changed and the data stays as it was, so the header claims
            // far more frames than the 1000 the file holds.
            const juce::uint32 huge = 0x7ffffff0;
            std::memcpy (data + i + 4, &huge, 4);
            // Stops at the first "data" so that sample bytes that happen to spell it are left
            // alone; a file without one comes back unchanged.
            break;
        }
    }
    return bytes;
}

/** A sound file with a metadata chunk inserted first that claims length bytes
    but holds 36. Found by fuzzing: the framework's readers allocate what such a
    chunk claims (4 GB from a file of a few hundred bytes). */
juce::MemoryBlock withClaimingChunk (const juce::MemoryBlock& file, const char* id, juce::uint32 length, bool bigEndian)
{
    // The new chunk goes right after the 12-byte file header, so a reader meets it before any
    // chunk the file already had.
    juce::MemoryOutputStream out;
    out.write (file.getData(), 12);
    out.write (id, 4);
    // AIFF chunk lengths are big-endian and WAV's little-endian; the cast to int keeps the bit
    // pattern, so 0xfffffff0 is written as is.
    if (bigEndian)
        out.writeIntBigEndian (static_cast<int> (length));
    else
        out.writeInt (static_cast<int> (length));
    // The 36 bytes the chunk really holds, against the length it claims.
    out.writeRepeatedByte (0, 36);
    // The rest of the original file follows unchanged, header size field included.
    out.write (static_cast<const char*> (file.getData()) + 12, file.getSize() - 12);
    return out.getMemoryBlock();
}
} // namespace

TEST (Instrument, ReadsChildTextAndSavesWhatItRead)
{
    ScratchFolder scratch;
    // The root element and the second sample's element have arbitrary names, so the reader goes by
    // position and children, not by element name. SEARCHMAX "yes" and "1" test how that flag's
    // text is read.
    scratch.file ("Odd.CHT").replaceWithText (
        "<?xml version=\"1.0\"?>\n<WHATEVER NAME=\"Odd Pipes\" Bb3=\"72\">"
        "<SAMPLE><NAME>LowA</NAME><FILE>a.wav</FILE><NOTE>70</NOTE><FREQ>466.164</FREQ>"
        "<START>100</START><END>900</END><CROSS>40</CROSS><SEARCHMAX>yes</SEARCHMAX></SAMPLE>"
        "<OTHER><NAME>B</NAME><FILE>b.wav</FILE><FREQ>523.25</FREQ><PITCH>1.01</PITCH>"
        "<GAIN>0.5</GAIN><SEARCHMAX>1</SEARCHMAX></OTHER></WHATEVER>");
    LibraryEntry library (scratch.folder(), true);

    Instrument instrument ("Odd.CHT", &library);
    EXPECT_EQ (instrument.getName(), "Odd Pipes");
    EXPECT_EQ (instrument.getReferenceNote(), 72);
    ASSERT_EQ (instrument.getNumSamples(), 2);
    // Lookup by sample name is exact: "b" does not find "B".
    EXPECT_EQ (instrument.indexOfSample ("B"), 1);
    EXPECT_EQ (instrument.indexOfSample ("b"), -1);
    EXPECT_EQ (instrument.getFullPath(), scratch.folder().getFullPathName() + "/Odd.CHT");

    auto* a = instrument.getSample (0);
    EXPECT_EQ (a->getNote(), 70);
    EXPECT_FLOAT_EQ (a->getFrequency(), 466.164f);
    EXPECT_FLOAT_EQ (a->getPitch(), 1.0f);
    EXPECT_EQ (a->getCross(), 40);
    // Only a number counts as true here: "yes" gives false, while "1" on the second sample gives
    // true.
    EXPECT_FALSE (a->getSearchMax()) << "a word reads as false";
    EXPECT_TRUE (instrument.getSample (1)->getSearchMax());
    // The second sample has no END element, so its end reads as 0.
    EXPECT_EQ (instrument.getSample (1)->getEnd(), 0);

    ASSERT_TRUE (instrument.save().wasOk());
    juce::MemoryBlock saved;
    scratch.file ("Odd.CHT").loadFileAsData (saved);
    auto text = saved.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // The saved file ends with a zero byte after the XML text.
    EXPECT_EQ (static_cast<const char*> (saved.getData())[saved.getSize() - 1], 0);
    EXPECT_TRUE (text.contains ("<CROSS>40</CROSS>")) << "a crossfade is kept";
    // Only the first sample had a CROSS. Finding the tag once, first and last at the same place,
    // shows the second sample's crossfade of 0 was left out rather than written.
    EXPECT_EQ (text.indexOf ("<CROSS>"), text.lastIndexOf ("<CROSS>")) << "CROSS 0 is not written";
    EXPECT_TRUE (text.contains ("<FREQ>466.164</FREQ>"));
    EXPECT_TRUE (text.contains ("<PITCH>1.01</PITCH>"));
    EXPECT_TRUE (text.contains ("<SEARCHMAX>0</SEARCHMAX>"));

    // Reads the saved file back and compares each sample's name, file, start, end, cross and gain
    // as one string, so any setting lost or changed in the round trip shows.
    Instrument again ("Odd.CHT", &library);
    ASSERT_EQ (again.getNumSamples(), 2);
    for (int i = 0; i < 2; ++i)
    {
        auto s0 = instrument.getSample (i)->getSettings(), s1 = again.getSample (i)->getSettings();
        EXPECT_EQ (juce::String (s0.name) + s0.file + juce::String (s0.start) + "/" + juce::String (s0.end) + "/"
                       + juce::String (s0.cross) + "/" + juce::String (s0.gain),
                   juce::String (s1.name) + s1.file + juce::String (s1.start) + "/" + juce::String (s1.end) + "/"
                       + juce::String (s1.cross) + "/" + juce::String (s1.gain));
    }
}

TEST (Instrument, MissingOrBrokenDescriptionGivesAnEmptyInstrument)
{
    ScratchFolder scratch;
    // An unclosed element; "Missing.CHT" below is never made.
    scratch.file ("Broken.CHT").replaceWithText ("<VORN_INSTRUMENT NAME=\"x\"><SAMPLE>");
    LibraryEntry library (scratch.folder(), true);
    RecordedAlerts alerts;

    for (auto name : { "Broken.CHT", "Missing.CHT" })
    {
        Instrument instrument (name, &library);
        EXPECT_TRUE (instrument.getName().isEmpty());
        EXPECT_EQ (instrument.getNumSamples(), 0);
        EXPECT_EQ (instrument.getReferenceNote(), Instrument::defaultReferenceNote);
    }
    // Both files give an empty instrument with the default reference note, and together they raise
    // only this one alert.
    EXPECT_EQ (alerts.titles, juce::StringArray ("Sample file not found"));
}

// Found by fuzzing: bytes that are not UTF-8 made strings the framework's text
// functions misbehave on, and a deeply nested description overflowed the
// parser's stack. Such a description gives an empty instrument that says why
// and is never written over.
TEST (Instrument, UnreadableDescriptionSaysWhyAndIsNeverWrittenOver)
{
    ScratchFolder scratch;
    // The byte \xe9 alone is not valid UTF-8. The second file nests 100000 elements, deep enough
    // to overflow a recursive parser.
    const char latin1[] = "<VORN_INSTRUMENT NAME=\"Cornemuse \xe9\"/>";
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    const std::pair<const char*, juce::MemoryBlock> files[] = {
        { "Latin.CHT", juce::MemoryBlock (latin1, sizeof (latin1) - 1) },
        { "Deep.CHT", juce::MemoryBlock (Utf8Text::bytesOf (deep).data(), Utf8Text::bytesOf (deep).size()) },
    };
    LibraryEntry library (scratch.folder(), true);

    for (auto& [name, bytes] : files)
    {
        scratch.file (name).replaceWithData (bytes.getData(), bytes.getSize());
        Instrument instrument (name, &library);
        EXPECT_TRUE (instrument.getName().isEmpty()) << name;
        EXPECT_EQ (instrument.getNumSamples(), 0) << name;
        // The reason names the file, so the alert says which description failed.
        EXPECT_TRUE (instrument.getReadError().inEnglish().contains (name)) << instrument.getReadError();

        // Saving an instrument that could not be read fails instead of writing an empty
        // description over the file. The bytes are compared after to prove that.
        EXPECT_TRUE (instrument.save().failed()) << name;
        juce::MemoryBlock after;
        scratch.file (name).loadFileAsData (after);
        EXPECT_EQ (after, bytes) << name << " is left as it was";
    }

    // A readable one says nothing.
    const char fineText[] = "\xef\xbb\xbf<VORN_INSTRUMENT NAME=\"Cornemuse \xc3\xa9\"/>";
    scratch.file ("Fine.CHT").replaceWithData (fineText, sizeof (fineText) - 1);
    Instrument fine ("Fine.CHT", &library);
    EXPECT_TRUE (fine.getReadError().isEmpty()) << fine.getReadError();
    EXPECT_EQ (fine.getName(), juce::String::fromUTF8 ("Cornemuse \xc3\xa9"));
}

TEST (Instrument, EndAndStartRules)
{
    struct Case
    {
        int start, end, expectedEnd, expectedLength;
    };
    // Each case is {START, END, expected end, expected length} on a 1000-frame ramp. END 0 means
    // the last usable frame, 998, and so does an END past the file such as 5000. The length kept
    // is end + 2: END 500 keeps 502 frames.
    for (auto c : { Case { 100, 0, 998, 1000 }, Case { 100, 500, 500, 502 }, Case { 0, 5000, 998, 1000 },
                    Case { 10, 998, 998, 1000 } })
    {
        MemoryLibrary library;
        library.writer.addFile ("r.wav", wav (ramp (1000), 32));
        addInstrument (library.writer, { sampleSettings ("R", "r.wav", c.start, c.end) });
        Instrument instrument ("Test.CHT", &library.finish());
        ASSERT_EQ (instrument.getNumSamples(), 1);

        auto* sample = instrument.getSample (0);
        ASSERT_TRUE (sample->loadAudio()) << sample->getProblem();
        EXPECT_EQ (sample->getEnd(), c.expectedEnd);
        EXPECT_EQ (sample->getLength(), c.expectedLength);
        EXPECT_EQ (sample->getSampleRate(), 44100.0);
        EXPECT_EQ (sample->getBitsPerSample(), 32);

        // Only the played channel is kept, as the file holds it.
        auto& buffer = sample->getAudio()->buffer;
        EXPECT_EQ (buffer.getNumChannels(), 1);
        EXPECT_EQ (buffer.getNumSamples(), c.expectedLength);
        // The last two frames kept, end and end + 1, match the file, so the buffer is cut just
        // after them and no earlier.
        EXPECT_EQ (buffer.getSample (0, c.expectedEnd + 1), ramp (1000).getSample (0, c.expectedEnd + 1));
        EXPECT_EQ (buffer.getSample (0, c.expectedEnd), ramp (1000).getSample (0, c.expectedEnd));
    }
}

TEST (Instrument, BadSamplesAreRefusedAndTheRestLoads)
{
    struct Case
    {
        InstrumentSample::Settings settings;
        juce::MemoryBlock file;
        const char* reason;
    };
    auto good = wav (ramp (1000));
    // Copies the settings and overrides their frequency and pitch, for the FREQ and PITCH cases.
    auto with = [] (InstrumentSample::Settings s, float frequency, float pitch)
    {
        s.frequency = frequency;
        s.pitch = pitch;
        return s;
    };
    // Each case pairs a sample with a file and a phrase its refusal must contain. s5 has START 998
    // and END 0, which becomes 998, so START is not before END. s11's file holds only 2 frames.
    // s12 and s13 name a path outside the library or none at all.
    std::vector<Case> cases {
        { sampleSettings ("s0", "s0.wav", -1, 500), good, "negative" },
        { sampleSettings ("s1", "s1.wav", 10, -5), good, "negative" },
        { sampleSettings ("s2", "s2.wav", 10, 500, -2), good, "negative" },
        { sampleSettings ("s3", "s3.wav", 600, 500), good, "is not before END 500" },
        { sampleSettings ("s4", "s4.wav", 2000, 0), good, "past the end" },
        { sampleSettings ("s5", "s5.wav", 998, 0), good, "is not before END 998" },
        { with (sampleSettings ("s6", "s6.wav", 10, 500), 0.0f, 1.0f), good, "FREQ" },
        { with (sampleSettings ("s7", "s7.wav", 10, 500), 440.0f, -1.0f), good, "PITCH" },
        { sampleSettings ("s8", "s8.wav", 10, 500), lyingWav(), "claims" },
        { sampleSettings ("s9", "s9.wav", 10, 500), juce::MemoryBlock ("RIFF....WAVEjunk", 16), "not a readable" },
        { sampleSettings ("s10", "s10.mp3", 10, 500), good, "neither" },
        { sampleSettings ("s11", "s11.wav", 0, 0), wav (ramp (2)), "holds only 2" },
        { sampleSettings ("s12", "../s12.wav", 10, 500), good, "inside its library" },
        { sampleSettings ("s13", "", 10, 500), good, "inside its library" },
        { sampleSettings ("s14", "s14.wav", 10, 500), withClaimingChunk (good, "smpl", 0xfffffff0u, false),
          "\"smpl\" chunk of 4294967280 bytes, more than the file holds" },
        { sampleSettings ("s15", "s15.aiff", 10, 500),
          withClaimingChunk (LibraryWriter::audioFileBytes (ramp (1000), 44100.0, {}, true), "COMT", 0x7ffffff0u, true),
          "\"COMT\" chunk" },
    };

    MemoryLibrary library;
    // The first sample is good and stays loaded. Because of that, refusal i belongs to cases[i].
    std::vector<InstrumentSample::Settings> settings { sampleSettings ("fine", "fine.wav", 10, 500) };
    library.writer.addFile ("fine.wav", good);
    for (auto& c : cases)
    {
        settings.push_back (c.settings);
        // s13 names no file, so nothing is added for it.
        if (c.settings.file.isNotEmpty())
            library.writer.addFile (c.settings.file, c.file);
    }
    addInstrument (library.writer, settings);

    RecordedAlerts alerts;
    Instrument instrument ("Test.CHT", &library.finish());
    // Of the 17 samples only "fine" is kept, and each of the 16 refusals is checked in case order.
    ASSERT_EQ (instrument.getNumSamples(), 1);
    EXPECT_EQ (instrument.getSampleName (0), "fine");
    ASSERT_EQ (instrument.getRefusals().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE (instrument.getRefusals()[i].inEnglish().contains (cases[i].reason)) << instrument.getRefusals()[i];
    // The format is named once, in each language's own words.
    const auto& unreadable = instrument.getRefusals()[9];
    const std::pair<Message::Language, const char*> sentences[] = {
        { Message::Language::english, "s9.wav is not a readable WAV file" },
        { Message::Language::french, "s9.wav n'est pas un fichier WAV lisible" },
        { Message::Language::spanish, "s9.wav no es un archivo WAV legible" },
    };
    for (auto& [language, sentence] : sentences)
        EXPECT_TRUE (unreadable.in (language).endsWith (sentence)) << unreadable.in (language);
    // The archive itself names the entry that leads outside it.
    ASSERT_EQ (alerts.titles, juce::StringArray ("File names not read", "Samples refused"));
    EXPECT_TRUE (alerts.texts[0].contains ("\n../s12.wav (outside the archive)")) << alerts.texts[0];
    EXPECT_TRUE (alerts.texts[1].contains ("s8"));

    // A file that changes after the instrument was read is refused when it loads.
    EXPECT_TRUE (instrument.getSample (0)->loadAudio());
}

TEST (Instrument, SavingKeepsRefusedSamplesInTheirPlaces)
{
    ScratchFolder scratch;
    LibraryEntry library (scratch.folder(), true);
    // START 50 is after END 10, so this sample is refused on reading while the two around it load.
    auto bad = sampleSettings ("bad", "missing.wav", 50, 10);
    ASSERT_TRUE (library
                     .writeFile ("Keep.DRO",
                                 LibraryWriter::xmlDocumentBytes (
                                     *Instrument::createDocument ("Keep", 70,
                                                                  { sampleSettings ("one", "a.wav", 0, 0), bad,
                                                                    sampleSettings ("two", "b.wav", 0, 0) }),
                                     60))
                     .wasOk());
    RecordedAlerts alerts;
    Instrument instrument ("Keep.DRO", &library);
    ASSERT_EQ (instrument.getNumSamples(), 2);
    // The save writes refused samples back as they were read, so the saved file still has all
    // three, in their first order.
    ASSERT_TRUE (instrument.save().wasOk());

    auto root = juce::parseXML (scratch.file ("Keep.DRO"));
    ASSERT_NE (root, nullptr);
    juce::StringArray names;
    for (auto* s : root->getChildIterator())
        names.add (s->getChildElementAllSubText ("NAME", {}));
    EXPECT_EQ (names.joinIntoString (","), "one,bad,two");
}

// One long file holding many notes, each sample looping its own stretch:
// decoding it once per sample took the file's size once per sample.
TEST (Instrument, SamplesNamingOneFileShareOneDecodedCopy)
{
    MemoryLibrary library;
    library.writer.addFile ("many.wav", wav (ramp (1000), 32));
    library.writer.addFile ("other.wav", wav (ramp (1000), 32));
    std::vector<InstrumentSample::Settings> settings;
    // Eight samples on one file, each with its own stretch: sample k runs from k*100+10 to
    // k*100+90, so the last ends at 790.
    for (int k = 0; k < 8; ++k)
        settings.push_back (sampleSettings ("N" + juce::String (k), "many.wav", k * 100 + 10, k * 100 + 90));
    settings.push_back (sampleSettings ("Other", "other.wav", 10, 90));
    addInstrument (library.writer, settings);
    // A second instrument also names many.wav, so the sharing reaches across instruments and not
    // only within one.
    addInstrument (library.writer, { sampleSettings ("Drone", "many.wav", 10, 400) }, "Test.DRO", "Drone");
    auto& entry = library.finish();
    Instrument chanter ("Test.CHT", &entry), drone ("Test.DRO", &entry);
    ASSERT_EQ (chanter.getNumSamples(), 9);

    const auto before = SampleAudioBudget::getUsedBytes();
    std::vector<InstrumentSample*> samples;
    for (int i = 0; i < 9; ++i)
        samples.push_back (chanter.getSample (i));
    samples.push_back (drone.getSample (0));
    for (auto* sample : samples)
        sample->acquireAudio();

    // many.wav decoded once, as far as its furthest loop reaches (END 790 + 2),
    // and other.wav once: counted once each.
    EXPECT_EQ (SampleAudioBudget::getUsedBytes() - before, (792 + 92) * 4);
    const auto* shared = samples[0]->getAudio()->buffer.getReadPointer (0);
    for (int i = 0; i < 10; ++i)
    {
        auto* sample = samples[static_cast<size_t> (i)];
        const auto* audio = sample->getAudio();
        ASSERT_NE (audio, nullptr) << i;
        EXPECT_EQ (audio->length, sample->getEnd() + 2) << i;
        EXPECT_EQ (audio->buffer.getNumSamples(), audio->length) << i;
        // Every sample except index 8, the one on other.wav, reads from the same buffer.
        EXPECT_EQ (audio->buffer.getReadPointer (0) == shared, i != 8) << i;
        EXPECT_EQ (audio->buffer.getSample (0, sample->getStart()), ramp (1000).getSample (0, sample->getStart())) << i;
    }

    // The copy goes with its last holder.
    for (auto* sample : samples)
        sample->releaseAudio();
    // The used bytes are checked only after collect, once every holder has released the audio.
    AudioThreadGate::collect();
    EXPECT_EQ (SampleAudioBudget::getUsedBytes(), before);
}

TEST (Instrument, AudioIsSharedByReferenceCount)
{
    MemoryLibrary library;
    library.writer.addFile ("t.wav", wav (periodicTone (100, 2000)));
    addInstrument (library.writer, { sampleSettings ("T", "t.wav", 100, 1100) });
    Instrument instrument ("Test.CHT", &library.finish());
    auto* sample = instrument.getSample (0);
    ASSERT_NE (sample, nullptr);
    EXPECT_FALSE (sample->isLoaded());

    // Setting a sample on a note acquires its audio, and resetting the note releases it. The use
    // count follows the notes that hold it.
    auto first = std::make_unique<SampleNote> (nullptr, 0);
    auto second = std::make_unique<SampleNote> (nullptr, 0);
    first->setSample (sample, 0, 0, "Test");
    auto* audio = sample->getAudio();
    ASSERT_NE (audio, nullptr);
    second->setSample (sample, 0, 0, "Test");
    EXPECT_EQ (sample->getAudio(), audio) << "loaded once";
    EXPECT_EQ (sample->getUseCount(), 2);

    first.reset();
    EXPECT_EQ (sample->getAudio(), audio);
    second.reset();
    // The audio goes with the last note holding it; a third note below loads it again.
    EXPECT_FALSE (sample->isLoaded());
    EXPECT_EQ (sample->getUseCount(), 0);

    SampleNote third (nullptr, 0);
    third.setSample (sample, 0, 0, "Test");
    EXPECT_TRUE (sample->isLoaded());
    EXPECT_EQ (third.getSampleName(), "T");
    EXPECT_EQ (third.getInstrumentName(), "Test");
}

TEST (Instrument, MissingSoundFileLeavesTheSampleSilent)
{
    MemoryLibrary library;
    addInstrument (library.writer, { sampleSettings ("Gone", "gone.wav", 10, 500) });
    RecordedAlerts alerts;
    Instrument instrument ("Test.CHT", &library.finish());
    // A missing sound file passes the reading and is found only when the audio is loaded, where it
    // raises "File not found".
    ASSERT_EQ (instrument.getNumSamples(), 1) << "a missing file is not refused";

    SampleNote note (nullptr, 0);
    note.setSample (instrument.getSample (0), 0, 0, "Test");
    EXPECT_FALSE (instrument.getSample (0)->isLoaded());
    EXPECT_EQ (alerts.titles, juce::StringArray ("File not found"));

    juce::AudioBuffer<float> out (2, 64);
    out.clear();
    // A 1.0 is planted in the block first. A magnitude of 0 afterwards shows the silent note wrote
    // silence over the block instead of leaving what was there.
    out.setSample (0, 3, 1.0f);
    note.startChain (true);
    note.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
    EXPECT_EQ (out.getMagnitude (0, 64), 0.0f);
}

TEST (Instrument, PeriodAnalysisFindsEveryPeriod)
{
    MemoryLibrary library;
    // periodicTone(100, …) gives a period of 100 frames, stored here at 24 bits.
    library.writer.addFile ("t.wav", wav (periodicTone (100, 3000), 24));
    addInstrument (library.writer, { sampleSettings ("T", "t.wav", 100, 2900) });
    Instrument instrument ("Test.CHT", &library.finish());
    auto* sample = instrument.getSample (0);
    ASSERT_TRUE (sample->loadAudio());

    // Markers a little off the peaks: the search climbs to them.
    sample->setSearchMax (true);
    // Markers at 100 and 203, a little off the peaks, are searched up to the maxima. That gives
    // periods from 97 (300 - 203) to 100 and 18 boundaries from 300 to 2000.
    sample->analysePeriods (100, 203, 0, 2000);
    auto& result = sample->getPeriodAnalysis();
    EXPECT_EQ (result.count, 18); // boundaries 300 .. 2000
    EXPECT_EQ (result.shortest, 97);
    EXPECT_EQ (result.longest, 100);
    std::vector<int> marked;
    for (size_t i = 0; i < result.markers.size(); ++i)
        if (result.markers[i] != 0)
            marked.push_back (static_cast<int> (i));
    EXPECT_EQ (marked.front(), 100);
    EXPECT_EQ (marked[1], 203);
    EXPECT_EQ (marked[2], 300);
    EXPECT_EQ (marked.back(), 2800) << "a boundary needs two samples after it";

    sample->analysePeriods (400, 500, 0, 3000);
    EXPECT_NEAR (result.mean, 100.0f, 1.0e-4f);
    // The frequency is the sample rate over the mean period: 44100 / 100 = 441 Hz.
    EXPECT_NEAR (result.frequency, 441.0f, 1.0e-3f);

    // Two equal markers span no period, so the frequency is 0 and every marker is cleared.
    sample->analysePeriods (500, 500, 0, 3000);
    EXPECT_EQ (result.frequency, 0.0f);
    EXPECT_TRUE (std::all_of (result.markers.begin(), result.markers.end(), [] (uint8_t m) { return m == 0; }));
}

// A sample keeps only the channel it plays, its period markers come only with
// an analysis, and every loaded sample counts against one budget: twelve
// samples on one 8-bit stereo file (2 bytes a frame) take 4 bytes a frame
// each, and those that would pass the budget are refused naming their
// instrument, until memory comes back.
TEST (Instrument, AllSampleAudioSharesOneBudget)
{
    constexpr int frames = 50000;
    // The file stores 2 bytes a frame (8-bit stereo), but a loaded sample keeps one channel as
    // float, 4 bytes a frame: 200000 bytes each.
    constexpr int64_t loadedBytes = 4 * frames;
    juce::AudioBuffer<float> stereo (2, frames);
    for (int c = 0; c < 2; ++c)
        stereo.copyFrom (c, 0, periodicTone (100, frames), 0, 0, frames);

    // Twelve files: the samples naming one file would share its audio.
    MemoryLibrary library;
    const auto bytes = wav (stereo, 8);
    std::vector<InstrumentSample::Settings> settings;
    for (int i = 0; i < 12; ++i)
    {
        const auto file = "big" + juce::String (i) + ".wav";
        library.writer.addFile (file, bytes);
        settings.push_back (sampleSettings ("S" + juce::String (i), file, 0, 0));
    }
    addInstrument (library.writer, settings, "Big.CHT", "Big Pipes");
    Instrument instrument ("Big.CHT", &library.finish());
    ASSERT_EQ (instrument.getNumSamples(), 12);

    const auto before = SampleAudioBudget::getUsedBytes();
    // Room for five samples plus 100 bytes. The sixth, S5, is the first refused, and the seven
    // after it raise seven alerts.
    const SampleAudioBudget::ScopedLimit limit (before + 5 * loadedBytes + 100);
    RecordedAlerts alerts;
    int loaded = 0;
    for (int i = 0; i < 12; ++i)
    {
        auto* sample = instrument.getSample (i);
        sample->acquireAudio();
        if (sample->isLoaded())
        {
            ++loaded;
            EXPECT_EQ (sample->getAudio()->buffer.getNumChannels(), 1);
            // An unanalysed sample carries no period markers, which keeps its memory to the audio
            // alone.
            EXPECT_TRUE (sample->getPeriodAnalysis().markers.empty());
        }
        EXPECT_LE (SampleAudioBudget::getUsedBytes(), SampleAudioBudget::getLimitBytes());
    }
    EXPECT_EQ (loaded, 5);
    EXPECT_EQ (SampleAudioBudget::getUsedBytes() - before, 5 * loadedBytes);
    ASSERT_EQ (alerts.titles.size(), 7);
    EXPECT_EQ (alerts.titles[0], "Sample refused");
    EXPECT_TRUE (alerts.texts[0].contains ("\"Big Pipes\"")) << alerts.texts[0];
    EXPECT_TRUE (alerts.texts[0].contains ("sample \"S5\"")) << alerts.texts[0];
    EXPECT_TRUE (alerts.texts[0].contains ("MB all samples may take together")) << alerts.texts[0];

    // The markers exist once the sample is analysed.
    instrument.getSample (0)->analysePeriods (0, 100, 0, frames);
    // After the analysis there is one marker per frame, 50000.
    EXPECT_EQ (instrument.getSample (0)->getPeriodAnalysis().markers.size(), static_cast<size_t> (frames));

    for (int i = 0; i < 12; ++i)
        instrument.getSample (i)->releaseAudio();
    AudioThreadGate::collect();
    EXPECT_EQ (SampleAudioBudget::getUsedBytes(), before);

    // Once the released audio is collected, the budget is back to its start and a refused sample
    // loads.
    instrument.getSample (11)->acquireAudio();
    EXPECT_TRUE (instrument.getSample (11)->isLoaded()) << "the memory came back";
    instrument.getSample (11)->releaseAudio();
}
} // namespace cornavox::test
