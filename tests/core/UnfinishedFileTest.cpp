// A file whose writing stopped part way (a full disk, a file-size limit, an
// I/O error) is kept as one its readers take: a WAV file of the whole frames
// written, a MIDI file of the events written whole.

#include "platform/UnfinishedFile.h"
#include "engine/WavFileOutput.h"
#include "platform/StreamedFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace
{
namespace unfinishedtest
{
/** RIFF and WAVE, the JUNK chunk JUCE keeps for an RF64 header, the format
    and the data chunk's header. */
constexpr juce::int64 wavHeaderBytes = 104;

/** A tone on each channel, below full scale so that every format holds it. */
juce::AudioBuffer<float> tones (int frames)
{
    juce::AudioBuffer<float> sound (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        sound.setSample (0, i, 0.5f * std::sin (0.01f * static_cast<float> (i)));
        sound.setSample (1, i, 0.25f * std::cos (0.003f * static_cast<float> (i)));
    }
    return sound;
}

std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& file)
{
    juce::WavAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (file.createInputStream().release(), true));
}

/** Writes bytes to file and ends it as a file kept unfinished is ended. */
UnfinishedFile::Outcome writeAndEnd (const juce::File& file, const void* bytes, size_t size,
                                     UnfinishedFile::Outcome (*ending) (int))
{
    if (!file.replaceWithData (bytes, size))
        return UnfinishedFile::Outcome::notEnded;
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
    const auto ended = fd >= 0 ? ending (fd) : UnfinishedFile::Outcome::notEnded;
    if (fd >= 0)
        ::close (fd);
    return ended;
}

/** JUCE's WAV header of 16, 24 or 32-bit (floating point) stereo samples
    at 48 kHz, as its writer leaves it for dataBytes of samples: the RIFF and
    data lengths as 32 bits hold them. */
juce::MemoryBlock juceWavHeader (int bits, juce::uint64 dataBytes)
{
    juce::MemoryBlock header;
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (header, false), 48000.0, 2, bits, {}, 0));
        if (writer == nullptr)
            return {};
    }
    const auto riffBytes = static_cast<juce::uint32> (wavHeaderBytes - 8 + dataBytes);
    const auto data = static_cast<juce::uint32> (dataBytes);
    if (header.getSize() == wavHeaderBytes)
    {
        header.copyFrom (&riffBytes, 4, 4); // as a little-endian machine holds them
        header.copyFrom (&data, wavHeaderBytes - 4, 4);
    }
    return header;
}

juce::uint64 littleAt (const juce::MemoryBlock& bytes, size_t at, int size)
{
    juce::uint64 value = 0;
    for (int i = size; --i >= 0;)
        value = (value << 8) | static_cast<juce::uint8> (bytes[at + static_cast<size_t> (i)]);
    return value;
}

/** The events of a MIDI file's tracks as JUCE reads them, each as its tick
    and bytes, end-of-track events left out; false when it refuses the file. */
bool readMidi (const juce::File& file, std::vector<juce::StringArray>& tracks)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    if (!stream.openedOk() || !midi.readFrom (stream, false))
        return false;
    tracks.clear();
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        tracks.emplace_back();
        for (const auto* holder : *midi.getTrack (t))
            if (!holder->message.isEndOfTrackMetaEvent())
                tracks.back().add (
                    juce::String (holder->message.getTimeStamp()) + " "
                    + juce::String::toHexString (holder->message.getRawData(), holder->message.getRawDataSize()));
    }
    return true;
}
} // namespace unfinishedtest
} // namespace

// Cut by a file-size limit, as the recorder's takes and the renders meet it.
TEST (WavFileOutput, ATakeCutShortReadsBackAsTheWholeFramesItHolds)
{
    using namespace unfinishedtest;
    const struct
    {
        int bits;
        float step; // the largest difference the format's rounding makes
    } cases[] = { { 16, 1.0f / 32768 }, { 24, 1.0f / 8388608 }, { 32, 0.0f } };
    const auto sound = tones (48000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bits);
        const cornavox::test::ScratchFolder scratch;
        const auto target = scratch.file ("take.wav"), kept = scratch.file ("take-unfinished.wav");
        // The limit leaves a part of a frame after the last whole one, whatever its size.
        const juce::int64 limit = 50001, frameBytes = 2 * c.bits / 8;
        Status finished = Status::ok();
        {
            const cornavox::test::FileSizeLimit fileSizeLimit (limit);
            WavFileOutput take (target, 48000.0, 2, c.bits, WavFileOutput::Kind::take);
            ASSERT_TRUE (take.getOpenResult().wasOk()) << take.getOpenResult().getMessage().inEnglish();
            for (int at = 0; at < sound.getNumSamples(); at += 500)
                if (!take.write (sound, at, juce::jmin (500, sound.getNumSamples() - at)))
                    break;
            finished = take.finish();
        }
        EXPECT_EQ (finished.getMessage().inEnglish(),
                   "cannot write \"" + target.getFullPathName() + "\": File too large; the take is kept as \""
                       + kept.getFullPathName() + "\"");
        const auto frames = (limit - wavHeaderBytes) / frameBytes;
        EXPECT_EQ (kept.getSize(), wavHeaderBytes + frames * frameBytes);

        const auto reader = readWav (kept);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, static_cast<unsigned int> (c.bits));
        EXPECT_EQ (reader->numChannels, 2u);
        ASSERT_EQ (reader->lengthInSamples, frames);
        juce::AudioBuffer<float> read (2, static_cast<int> (frames));
        ASSERT_TRUE (reader->read (&read, 0, static_cast<int> (frames), 0, true, true));
        float largest = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < read.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (read.getSample (channel, i) - sound.getSample (channel, i)));
        EXPECT_LE (largest, c.step);
    }
}

// Past 4 GiB of samples the RIFF lengths cannot say how many there are: the
// header becomes an RF64 one, in the room JUCE's writer keeps for it. The
// file is sparse: its samples take no room on the disk.
TEST (UnfinishedFile, AWavFilePastFourGibibytesBecomesAnRf64File)
{
    using namespace unfinishedtest;
    const cornavox::test::ScratchFolder scratch;
    const auto file = scratch.file ("long.wav");
    juce::MemoryBlock start;
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (start, false), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        const auto sound = tones (1000);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples()));
    }
    const juce::int64 frames = (juce::int64 (1) << 32) / 4 + 1000, length = wavHeaderBytes + frames * 4 + 3;
    ASSERT_TRUE (file.replaceWithData (start.getData(), start.getSize()));
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), static_cast<off_t> (length)), 0);
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
    ASSERT_GE (fd, 0);
    EXPECT_EQ (UnfinishedFile::endWav (fd), UnfinishedFile::Outcome::ended);
    ::close (fd);

    EXPECT_EQ (file.getSize(), length - 3);
    juce::FileInputStream stream (file);
    char id[4] = {};
    ASSERT_EQ (stream.read (id, 4), 4);
    EXPECT_EQ (juce::String (id, 4), juce::String ("RF64"));
    const auto reader = readWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, frames);
    juce::AudioBuffer<float> read (2, 1000);
    ASSERT_TRUE (reader->read (&read, 0, 1000, 0, true, true));
    EXPECT_NEAR (read.getSample (0, 500), 0.5f * std::sin (5.0f), 1.0f / 32768);
}

// Whatever byte the writing stopped at (past the file's own header), JUCE's
// reader takes the file kept, and it holds the tracks before the cut and the
// events of the cut track up to its last whole one, or one or two fewer
// where an end-of-track event would not fit after it; one that keeps no
// event says it holds nothing.
TEST (UnfinishedFile, AMidiFileCutAnywhereReadsAsTheEventsBeforeTheCut)
{
    using namespace unfinishedtest;
    juce::MidiMessageSequence tempo, notes;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 0.0);
    tempo.addEvent (juce::MidiMessage::textMetaEvent (1, "practice"), 0.0);
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    notes.addEvent (juce::MidiMessage::createSysExMessage (sysex, sizeof (sysex)), 0.0);
    notes.addEvent (juce::MidiMessage::programChange (1, 71), 0.0);
    for (int i = 0; i < 40; ++i)
    {
        // Notes on in a row share their status byte (running status), and so do bends.
        notes.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8)100), 200.0 * i);
        notes.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8)0), 200.0 * i + 100);
        notes.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + 64 * i), 200.0 * i + 150);
        notes.addEvent (juce::MidiMessage::pitchWheel (1, 8192 - 64 * i), 200.0 * i + 160);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (96);
    midi.addTrack (tempo);
    midi.addTrack (notes);
    juce::MemoryOutputStream whole;
    ASSERT_TRUE (midi.writeTo (whole, 1));

    const cornavox::test::ScratchFolder scratch;
    const auto file = scratch.file ("cut.mid");
    ASSERT_TRUE (file.replaceWithData (whole.getData(), whole.getDataSize()));
    std::vector<juce::StringArray> all;
    ASSERT_TRUE (readMidi (file, all));
    ASSERT_EQ (all.size(), 2u);

    int keptBefore = 0;
    for (size_t cut = 14; cut < whole.getDataSize(); ++cut)
    {
        SCOPED_TRACE (cut);
        const auto outcome = writeAndEnd (file, whole.getData(), cut, UnfinishedFile::endMidi);
        ASSERT_NE (outcome, UnfinishedFile::Outcome::notEnded);
        std::vector<juce::StringArray> kept;
        ASSERT_TRUE (readMidi (file, kept));
        ASSERT_LE (kept.size(), all.size());
        // At most the cut event, an event or two before it (an event takes
        // 12 bytes here at most) and a chunk's header are lost.
        EXPECT_LE (file.getSize(), static_cast<juce::int64> (cut));
        EXPECT_GE (file.getSize(), static_cast<juce::int64> (cut) - 40);

        int keptEvents = 0;
        for (size_t t = 0; t < kept.size(); ++t)
        {
            if (t + 1 < kept.size())
                EXPECT_EQ (kept[t], all[t]) << "a track before the cut is kept whole";
            ASSERT_LE (kept[t].size(), all[t].size());
            for (int e = 0; e < kept[t].size(); ++e)
                ASSERT_EQ (kept[t][e], all[t][e]);
            keptEvents += kept[t].size();
        }
        EXPECT_EQ (outcome == UnfinishedFile::Outcome::holdsNothing, keptEvents == 0) << "it says what it holds";
        EXPECT_GE (keptEvents, keptBefore);
        keptBefore = keptEvents;
    }
    EXPECT_GE (keptBefore, all[0].size() + all[1].size() - 2);
}

// A whole file goes through the same ending as one cut short. JUCE's writer
// turns to RF64 only once its samples alone pass 4 GiB and writes the RIFF
// length in 32 bits: samples ending less than a header's length under 4 GiB
// left a RIFF length of a few bytes. The files are sparse: the header, then
// the last byte, so that their samples take no room on the disk.
TEST (StreamedFileWriter, AWholeWavFileAroundFourGibibytesHasLengthsItsReadersTake)
{
    using namespace unfinishedtest;
    constexpr juce::uint64 riffLimit = 0xffffffffu, fourGibibytes = juce::uint64 (1) << 32;
    for (const int bits : { 16, 24, 32 })
    {
        const juce::uint64 frameBytes = 2 * static_cast<juce::uint64> (bits) / 8;
        // The most samples a RIFF length can count after the header, the
        // frame after them, and the last frame that ends within 4 GiB.
        const auto lastInRiff = (riffLimit - (wavHeaderBytes - 8)) / frameBytes * frameBytes;
        for (const auto dataBytes :
             { lastInRiff, lastInRiff + frameBytes, (fourGibibytes - 1) / frameBytes * frameBytes })
        {
            SCOPED_TRACE (juce::String (bits) + " bits, " + juce::String (dataBytes) + " bytes of samples");
            const auto header = juceWavHeader (bits, dataBytes);
            ASSERT_EQ (header.getSize(), static_cast<size_t> (wavHeaderBytes));
            const cornavox::test::ScratchFolder scratch;
            const auto target = scratch.file ("long.wav");
            const auto fileBytes = static_cast<juce::uint64> (wavHeaderBytes) + dataBytes;
            {
                StreamedFileWriter output (target, StreamedFileWriter::defaultBufferBytes, &UnfinishedFile::wav);
                Message error;
                auto stream = output.open (error);
                ASSERT_NE (stream, nullptr) << error.inEnglish();
                ASSERT_TRUE (stream->write (header.getData(), header.getSize()));
                ASSERT_TRUE (stream->setPosition (static_cast<juce::int64> (fileBytes - 1)));
                ASSERT_TRUE (stream->writeByte (0));
                stream.reset();
                const auto committed = output.commit();
                ASSERT_TRUE (committed.wasOk()) << committed.getMessage().inEnglish();
            }
            ASSERT_EQ (target.getSize(), static_cast<juce::int64> (fileBytes));

            juce::MemoryBlock head;
            ASSERT_EQ (target.createInputStream()->readIntoMemoryBlock (head, wavHeaderBytes), wavHeaderBytes);
            const auto id
                = [&head] (size_t at) { return juce::String (static_cast<const char*> (head.getData()) + at, 4); };
            if (fileBytes - 8 <= riffLimit)
            {
                EXPECT_EQ (id (0), juce::String ("RIFF"));
                EXPECT_EQ (littleAt (head, 4, 4), fileBytes - 8);
                EXPECT_EQ (littleAt (head, 100, 4), dataBytes);
            }
            else
            {
                // The RIFF and data lengths say to look in the ds64 chunk, which holds them and the frames.
                EXPECT_EQ (id (0), juce::String ("RF64"));
                EXPECT_EQ (littleAt (head, 4, 4), riffLimit);
                EXPECT_EQ (id (12), juce::String ("ds64"));
                EXPECT_EQ (littleAt (head, 20, 8), fileBytes - 8);
                EXPECT_EQ (littleAt (head, 28, 8), dataBytes);
                EXPECT_EQ (littleAt (head, 36, 8), dataBytes / frameBytes);
                EXPECT_EQ (littleAt (head, 100, 4), riffLimit);
            }
            EXPECT_EQ (id (96), juce::String ("data"));
            const auto reader = readWav (target);
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->bitsPerSample, static_cast<unsigned int> (bits));
            EXPECT_EQ (static_cast<juce::uint64> (reader->lengthInSamples), dataBytes / frameBytes);
        }
    }
}

// A write stopped before the file holds one whole frame or event (within its
// header, or just after it) leaves nothing a reader could take: no file is
// kept, nor said to be. From the first whole one on, the file is kept, said
// to be, and reads as what it holds.
TEST (UnfinishedFile, AFileIsKeptOnlyWhenItHoldsAFrameOrAnEvent)
{
    using namespace unfinishedtest;
    const auto sound = tones (1000);
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 96.0);
    juce::MidiFile midi;
    midi.addTrack (notes);
    juce::MemoryOutputStream whole;
    ASSERT_TRUE (midi.writeTo (whole, 0));

    const struct
    {
        const char* kind;
        int bits; // 0: the MIDI file
        juce::int64 firstKept; // the least bytes that hold a whole frame or event
    } cases[] = {
        { "16-bit WAV", 16, wavHeaderBytes + 4 },
        { "24-bit WAV", 24, wavHeaderBytes + 6 },
        { "32-bit WAV", 32, wavHeaderBytes + 8 },
        // A 14-byte header, the track's 8, its note-on's 4, and room for the
        // end-of-track event that must follow it.
        { "MIDI", 0, 14 + 8 + 4 + 4 },
    };
    for (const auto& c : cases)
    {
        // Up to a few bytes past the first frame or event, short of the whole file.
        const auto fileBytes = c.bits != 0 ? wavHeaderBytes + sound.getNumSamples() * 2 * c.bits / 8
                                           : static_cast<juce::int64> (whole.getDataSize());
        for (juce::int64 limit = 1; limit <= juce::jmin (c.firstKept + 8, fileBytes - 1); ++limit)
        {
            SCOPED_TRACE (juce::String (c.kind) + " file cut at " + juce::String (limit) + " bytes");
            const cornavox::test::ScratchFolder scratch;
            const bool wav = c.bits != 0;
            const auto target = scratch.file (wav ? "take.wav" : "notes.mid");
            const auto kept = scratch.file (wav ? "take-unfinished.wav" : "notes-unfinished.mid");
            const juce::String failed
                = wav ? "cannot write \"" + target.getFullPathName() + "\": File too large" : "File too large";
            juce::String said;
            juce::File saidKept;
            if (wav)
            {
                const cornavox::test::FileSizeLimit fileSizeLimit (limit);
                WavFileOutput take (target, 48000.0, 2, c.bits, WavFileOutput::Kind::take);
                ASSERT_TRUE (take.getOpenResult().wasOk()) << take.getOpenResult().getMessage().inEnglish();
                take.write (sound, 0, sound.getNumSamples());
                said = take.finish().getMessage().inEnglish();
                if (said.contains ("kept as"))
                    saidKept = juce::File (said.fromFirstOccurrenceOf ("kept as \"", false, false)
                                               .upToLastOccurrenceOf ("\"", false, false));
            }
            else
            {
                StreamedFileWriter output (target, StreamedFileWriter::defaultBufferBytes, &UnfinishedFile::midi);
                {
                    const cornavox::test::FileSizeLimit fileSizeLimit (limit);
                    Message error;
                    auto stream = output.open (error);
                    ASSERT_NE (stream, nullptr) << error.inEnglish();
                    stream->write (whole.getData(), whole.getDataSize());
                    stream.reset();
                    said = output.commit().getMessage().inEnglish();
                }
                saidKept = output.getKeptFile();
            }

            if (limit < c.firstKept)
            {
                EXPECT_EQ (said, failed);
                EXPECT_EQ (saidKept.getFullPathName(), "");
                EXPECT_EQ (scratch.folder().findChildFiles (juce::File::findFiles, false, "*").size(), 0);
                continue;
            }
            EXPECT_EQ (said, wav ? failed + "; the take is kept as \"" + kept.getFullPathName() + "\"" : failed);
            ASSERT_EQ (saidKept.getFullPathName(), kept.getFullPathName());
            if (wav)
            {
                const auto reader = readWav (kept);
                ASSERT_NE (reader, nullptr);
                EXPECT_EQ (reader->lengthInSamples, (limit - wavHeaderBytes) / (2 * c.bits / 8));
                EXPECT_GE (reader->lengthInSamples, 1);
            }
            else
            {
                std::vector<juce::StringArray> tracks;
                ASSERT_TRUE (readMidi (kept, tracks));
                ASSERT_EQ (tracks.size(), 1u);
                EXPECT_GE (tracks[0].size(), 1);
            }
        }
    }
}
