/*
 * Tests reading standard MIDI files into a feed that hands out timed events block by block, and
 * into a tune, using both hand-built and malformed files. playAll drives a feed until it reports
 * finished and turns each block's sample positions into absolute ones, so runs at different block
 * sizes compare directly. Malformed headers are made by writing a valid file and then patching its
 * track count and division bytes. The feed, the tune reader and the offline renderer must all
 * refuse those files with a stated reason. Later tests compare note pairing and tick-to-seconds
 * timing with the framework's own, and check that loading time grows linearly with file size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "midi/MidiFileFeed.h"
#include "midi/MidiTickClock.h"
#include "midi/StandardMidiFile.h"
#include "support/TestSupport.h"
#include "tunes/MidiTuneFile.h"

namespace
{
// One played event: its absolute sample, its status byte and its first data byte. The equality
// operator lets whole runs compare as vectors.
struct Event
{
    juce::int64 sample;
    int status, note;
    bool operator== (const Event& other) const
    {
        return sample == other.sample && status == other.status && note == other.note;
    }
};

std::vector<Event> playAll (MidiFileFeed& feed, int blockSize, double rate)
{
    std::vector<Event> result;
    // start is the first sample of each block, so adding an event's position within the block
    // gives its sample from the beginning. The loop ends only when the feed reports finished.
    for (juce::int64 start = 0; !feed.isFinished(); start += blockSize)
    {
        juce::MidiBuffer block;
        feed.fillBlock (block, blockSize, rate);
        for (const auto metadata : block)
            result.push_back ({ start + metadata.samplePosition, metadata.data[0], metadata.data[1] });
    }
    return result;
}
} // namespace

TEST (MidiFileFeed, PlaysEveryTrackAtItsTimeWithTempoChanges)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);

    juce::MidiMessageSequence tempoTrack;
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0); // 120 bpm
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 192); // 240 bpm after two beats
    file.addTrack (tempoTrack);

    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::textMetaEvent (3, "chanter"), 0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 58, (juce::uint8)100), 0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 58), 96); // 0.5 s
    notes.addEvent (juce::MidiMessage::noteOn (2, 46, (juce::uint8)100), 288); // 1.0 s + 0.25 s
    file.addTrack (notes);

    MidiFileFeed feed;
    feed.setEvents (file);
    // Only the three note messages count; the tempo and text meta events are not among the feed's
    // events.
    EXPECT_EQ (feed.getNumEvents(), 3);
    // At 96 ticks per quarter and 120 bpm a tick lasts 1/192 s, so the first 192 ticks take 1.0 s.
    // At 240 bpm the last 96 ticks take 0.25 s, which makes 1.25 s in all.
    EXPECT_DOUBLE_EQ (feed.getLengthSeconds(), 1.25);

    // At 1000 samples a second one sample is one millisecond, so times in seconds read directly as
    // sample numbers. The second note is on channel 2, hence status 0x91.
    const auto played = playAll (feed, 512, 1000.0);
    EXPECT_EQ (played, (std::vector<Event> { { 0, 0x90, 58 }, { 500, 0x80, 58 }, { 1250, 0x91, 46 } }));

    feed.rewind();
    // After a rewind, blocks of 100 instead of 512 must give exactly the same samples.
    EXPECT_EQ (playAll (feed, 100, 1000.0), played);
}

TEST (MidiFileFeed, RefusesMissingAndBrokenFiles)
{
    cornavox::test::ScratchFolder scratch;
    MidiFileFeed feed;

    auto result = feed.load (scratch.file ("missing.mid"));
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getMessage().inEnglish().contains ("no such file"));

    scratch.file ("broken.mid").replaceWithText ("MThd this is not MIDI");
    result = feed.load (scratch.file ("broken.mid"));
    EXPECT_TRUE (result.failed());
    // A failed load leaves the feed finished and empty.
    EXPECT_TRUE (feed.isFinished());
    EXPECT_EQ (feed.getNumEvents(), 0);

    juce::MidiFile file;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8)90), 48);
    file.addTrack (track);
    // With no tempo event the file plays at 120 bpm. Tick 48 at 96 ticks per quarter is then 0.25
    // s, which is sample 250, and channel 3 gives status 0x92.
    file.setTicksPerQuarterNote (96);
    {
        // The stream sits in its own scope so the file is closed before it is loaded.
        juce::FileOutputStream out (scratch.file ("good.mid"));
        ASSERT_TRUE (file.writeTo (out));
    }
    ASSERT_TRUE (feed.load (scratch.file ("good.mid")).wasOk());
    EXPECT_EQ (playAll (feed, 64, 1000.0), (std::vector<Event> { { 250, 0x92, 60 } }));
}

namespace
{
/** A one-track file at 96 ticks per quarter with a note from tick 0 to 1000,
    then its header's division and track count changed, and foreign chunks
    ("XXXX", empty) appended. */
juce::MemoryBlock craftedMidi (juce::uint16 division, int claimedTracks = 1, int foreignChunks = 0)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8)100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 70), 1000);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);

    juce::MemoryOutputStream out;
    // The file is written in format 1. Each foreign chunk follows the track chunk as a four-letter
    // tag and a zero length.
    file.writeTo (out, 1);
    for (int i = 0; i < foreignChunks; ++i)
    {
        out.write ("XXXX", 4);
        out.writeIntBigEndian (0);
    }
    auto bytes = out.getMemoryBlock();
    // The bytes are patched after writing, so values the writer would never produce still reach
    // the readers.
    auto* header = static_cast<juce::uint8*> (bytes.getData());
    // Tag, length, format, track count, division.
    header[10] = static_cast<juce::uint8> (claimedTracks >> 8);
    header[11] = static_cast<juce::uint8> (claimedTracks & 0xff);
    header[12] = static_cast<juce::uint8> (division >> 8);
    header[13] = static_cast<juce::uint8> (division & 0xff);
    return bytes;
}

juce::MemoryBlock headerOnly (juce::MemoryBlock bytes)
{
    // Fourteen bytes are the header chunk alone, so the file holds no track at all.
    bytes.setSize (14);
    return bytes;
}
} // namespace

// The MIDI-file fuzzer's four crashes were SMPTE divisions without ticks or
// with a frame rate there is no such thing as, and division 0: every time
// became NaN or infinite. They are refused, like a header whose track count is
// not what the file holds; a real SMPTE file plays in real time.
TEST (MidiFileFeed, RefusesDivisionsAndTrackCountsNoPlayerCanTime)
{
    cornavox::test::TemporaryHome home;
    cornavox::test::ScratchFolder scratch;
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason;
    };
    // Each case must be refused by both the feed and the tune reader, with a message that names
    // its reason.
    const Case refused[] = {
        { "SMPTE 30 fps, 0 ticks per frame", craftedMidi (0xE200), "0 ticks per frame" },
        { "SMPTE -128 fps", craftedMidi (0x8000), "128 frames per second" },
        { "SMPTE 1 fps, 0 ticks", craftedMidi (0xFF00), "1 frame per second" },
        { "0 ticks per quarter", craftedMidi (0x0000), "0 ticks per quarter" },
        { "32768 tracks announced, none there", headerOnly (craftedMidi (96, 0x8000)),
          "announces 32768 tracks but it holds 0" },
        { "3 tracks announced, 1 there", craftedMidi (96, 3, 2), "announces 3 tracks but it holds 1" },
    };

    for (auto& c : refused)
    {
        // One file name serves every case, and replaceWithData overwrites it each time.
        const auto file = scratch.file ("crafted.mid");
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());

        MidiFileFeed feed;
        const auto loaded = feed.load (file);
        EXPECT_TRUE (loaded.getMessage().inEnglish().contains (c.reason))
            << c.name << ": " << loaded.getMessage().inEnglish();
        // A refused file leaves no events and a length of zero, rather than a NaN or infinite
        // value.
        EXPECT_EQ (feed.getNumEvents(), 0) << c.name;
        EXPECT_EQ (feed.getLengthSeconds(), 0.0) << c.name;

        MidiTuneFile tune;
        const auto read = tune.read (file);
        EXPECT_TRUE (read.getMessage().inEnglish().contains (c.reason))
            << c.name << ": " << read.getMessage().inEnglish();
        // A tune that fails to read keeps no event list.
        EXPECT_EQ (tune.events, nullptr) << c.name;
    }

    // 25 frames of 40 ticks: tick 1000 is one second in.
    const auto smpte = scratch.file ("smpte.mid");
    // This division is 25 frames of 40 ticks, which is 1000 ticks a second. The note-off at tick
    // 1000 therefore lands at sample 1000 when playing at 1000 samples a second.
    const auto bytes = craftedMidi (0xE728);
    smpte.replaceWithData (bytes.getData(), bytes.getSize());
    MidiFileFeed feed;
    ASSERT_TRUE (feed.load (smpte).wasOk());
    EXPECT_EQ (playAll (feed, 64, 1000.0), (std::vector<Event> { { 0, 0x90, 70 }, { 1000, 0x80, 70 } }));
    MidiTuneFile tune;
    ASSERT_TRUE (tune.read (smpte).wasOk());
    // The tune reports 1/1000 of a unit per tick with a tempo of 60, so the note's 1000 ticks make
    // a total length of 1.0.
    EXPECT_DOUBLE_EQ (tune.unitsPerTick, 1.0 / 1000.0);
    EXPECT_EQ (tune.tempo, 60.0f);
    EXPECT_DOUBLE_EQ (tune.getTotalLength(), 1.0);

    // 29.97 frames of 30 ticks.
    const auto dropFrame = craftedMidi (0xE31E);
    smpte.replaceWithData (dropFrame.getData(), dropFrame.getSize());
    // The same feed loads the second file over the first.
    ASSERT_TRUE (feed.load (smpte).wasOk());
    // 29.97 frames is 30000/1001 frames a second. At 30 ticks per frame that is about 899.1 ticks
    // a second, so tick 1000 comes at about 1.112 s.
    EXPECT_NEAR (feed.getLengthSeconds(), 1000.0 / (30 * 30000.0 / 1001.0), 1e-9);
}

// The same files through the offline renderer, as a MIDI input and as a tune:
// each is refused with its reason and no WAV file is written.
TEST (MidiFileFeed, TheRendererRefusesThemAsInputAndAsTune)
{
    cornavox::test::TemporaryHome home;
    cornavox::test::ScratchFolder scratch;
    juce::String output;
    // The renderer needs a library. make-test-library builds one in the scratch folder, and it
    // must succeed before any refusal is checked.
    ASSERT_EQ (cornavox::test::runOffline ({ "make-test-library", scratch.folder().getFullPathName() }, output), 0)
        << output;

    const std::pair<juce::uint16, const char*> divisions[] = { { 0xE200, "0 ticks per frame" },
                                                               { 0x8000, "frames per second" },
                                                               { 0xFF00, "1 frame per second" },
                                                               { 0x0000, "0 ticks per quarter" } };
    const auto midi = scratch.file ("crafted.mid");
    const auto wav = scratch.file ("out.wav");
    for (auto [division, reason] : divisions)
    {
        const auto bytes = craftedMidi (division);
        midi.replaceWithData (bytes.getData(), bytes.getSize());
        // Each file is tried both as MIDI input and as a tune. Each run must end with a non-zero
        // status, the reason in the output, and no WAV file.
        for (auto* option : { "--midi", "--tune" })
        {
            const int status
                = cornavox::test::runOffline ({ "render", "--library", scratch.folder().getFullPathName(), option,
                                                midi.getFullPathName(), "--out", wav.getFullPathName() },
                                              output);
            EXPECT_NE (status, 0) << option << " " << division;
            EXPECT_TRUE (output.contains (reason)) << option << " " << division << ": " << output;
            EXPECT_FALSE (wav.exists()) << option << " " << division;
        }
    }
}

// Pairing and timing in one pass give what the framework's own searches give,
// on random tracks of notes (repeated, unmatched, velocity 0), controllers and
// tempo changes.
TEST (MidiFileFeed, PairsAndTimesAsTheFrameworkDoes)
{
    // A fixed seed makes the 200 rounds the same on every run, so a failure can be repeated from
    // its round number.
    juce::Random random (77);
    for (int round = 0; round < 200; ++round)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (24 + random.nextInt (400));
        for (int t = random.nextInt (3) + 1; --t >= 0;)
        {
            juce::MidiMessageSequence track;
            double tick = 0;
            for (int e = random.nextInt (40); --e >= 0;)
            {
                // About a third of the events share the previous tick, so simultaneous events are
                // common.
                tick += random.nextInt (3) == 0 ? 0 : random.nextInt (200);
                // Two channels and three notes make repeated and overlapping notes frequent.
                const int channel = 1 + random.nextInt (2), note = 60 + random.nextInt (3);
                switch (random.nextInt (4))
                {
                case 0:
                    // Velocities 0 to 2 include velocity 0, which the framework's pairing treats
                    // as a note-off.
                    track.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8)random.nextInt (3)), tick);
                    break;
                case 1:
                    track.addEvent (juce::MidiMessage::noteOff (channel, note), tick);
                    break;
                case 2:
                    track.addEvent (juce::MidiMessage::controllerEvent (channel, note, 5), tick);
                    break;
                default:
                    // Tempo changes can land on any track, not only the first.
                    track.addEvent (juce::MidiMessage::tempoMetaEvent (100000 + random.nextInt (900000)), tick);
                }
            }
            file.addTrack (track);
        }

        for (int t = 0; t < file.getNumTracks(); ++t)
        {
            // Each track is copied twice: one copy is paired by StandardMidiFile and the other by
            // the framework. Any note-offs put in must match in number, content and position.
            juce::MidiMessageSequence ours (*file.getTrack (t)), theirs (*file.getTrack (t));
            StandardMidiFile::matchNotePairs (ours);
            theirs.updateMatchedPairs();
            ASSERT_EQ (ours.getNumEvents(), theirs.getNumEvents()) << round;
            for (int i = 0; i < ours.getNumEvents(); ++i)
            {
                EXPECT_EQ (ours.getEventPointer (i)->message.getDescription(),
                           theirs.getEventPointer (i)->message.getDescription())
                    << round << " " << i;
                EXPECT_EQ (ours.getIndexOfMatchingKeyUp (i), theirs.getIndexOfMatchingKeyUp (i)) << round << " " << i;
            }
        }

        // The clock is built from the file while it is still in ticks. The copy that the framework
        // converts gives the seconds each event must match within 1e-9.
        const MidiTickClock clock (file);
        juce::MidiFile timed (file);
        timed.convertTimestampTicksToSeconds();
        for (int t = 0; t < file.getNumTracks(); ++t)
            for (int i = 0; i < file.getTrack (t)->getNumEvents(); ++i)
                EXPECT_NEAR (clock.secondsAt (file.getTrack (t)->getEventPointer (i)->message.getTimeStamp()),
                             timed.getTrack (t)->getEventPointer (i)->message.getTimeStamp(), 1e-9)
                    << round;
    }
}

// A file's data bytes reach the pairing unmasked: note numbers up to 255 on
// channel 16 (the fuzzer's crash inputs: the pairing indexed past its table).
// Such a file loads, plays, and pairs as the framework pairs it.
TEST (MidiFileFeed, NoteNumbersPastTheDataRangePairAsTheFrameworkDoes)
{
    juce::MidiMessageSequence track;
    // Note numbers from 127 to 255, most of them beyond the 0 to 127 data range.
    const juce::uint8 notes[] = { 0x7f, 0x80, 0xf7, 0xff };
    double tick = 0;
    for (auto note : notes)
        for (int channel : { 1, 16 })
        {
            // For each note and channel there are two note-ons and then a note-off, each ten ticks
            // after the last. Status 0x90 or 0x80 ORed with the channel minus one gives channels 1
            // and 16.
            track.addEvent (juce::MidiMessage (0x90 | (channel - 1), note, 100), tick += 10);
            track.addEvent (juce::MidiMessage (0x90 | (channel - 1), note, 90), tick += 10);
            track.addEvent (juce::MidiMessage (0x80 | (channel - 1), note, 0), tick += 10);
        }
    // Both pairings run on the same track and must agree event by event.
    juce::MidiMessageSequence ours (track), theirs (track);
    StandardMidiFile::matchNotePairs (ours);
    theirs.updateMatchedPairs();
    ASSERT_EQ (ours.getNumEvents(), theirs.getNumEvents());
    for (int i = 0; i < ours.getNumEvents(); ++i)
    {
        EXPECT_EQ (ours.getEventPointer (i)->message.getDescription(), theirs.getEventPointer (i)->message.getDescription()) << i;
        EXPECT_EQ (ours.getIndexOfMatchingKeyUp (i), theirs.getIndexOfMatchingKeyUp (i)) << i;
    }

    // One of the fuzzer's inputs, as it came.
    static const juce::uint8 crash[] = {
        0x4d, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x02, 0x00, 0x4d, 0x54, 0x72, 0x6b,
        0x00, 0x00, 0x00, 0x70, 0x00, 0xc0, 0x6d, 0x00, 0xc1, 0x6d, 0x00, 0x00, 0x00, 0x00, 0xff, 0x92, 0xff, 0x6e,
        0xd1, 0x9a, 0x00, 0x92, 0x3a, 0x64, 0x00, 0x93, 0x3a, 0x64, 0x00, 0x90, 0x36, 0xe9, 0xb0, 0x02, 0x00, 0x60,
        0x60, 0x00, 0x00, 0x6f, 0x90, 0x3a, 0x64, 0x80, 0x00, 0x3a, 0x01, 0x90, 0x3c, 0xe9, 0xf0, 0x02, 0x00, 0x60,
        0x60, 0x00, 0x00, 0x6f, 0x90, 0x3a, 0x64, 0x80, 0x00, 0x3a, 0xbf, 0x4d, 0x9f, 0xc2, 0x8c, 0x55, 0x00, 0x00,
        0x64, 0x80, 0x00, 0x3a, 0x00, 0x00, 0x00, 0x00, 0x01, 0x6d, 0x00, 0x91, 0x00, 0x01, 0x6d, 0x00, 0x91, 0x2e,
        0x64, 0x00, 0x92, 0x3a, 0x64, 0x00, 0x93, 0x3a, 0x64, 0x00, 0x90, 0x35, 0xe9, 0xb0, 0x02, 0x6f, 0x90, 0x3a,
        0x64, 0x80, 0x00, 0x3a, 0x01, 0x3a, 0x2f, 0x00
    };
    cornavox::test::TemporaryHome home;
    cornavox::test::ScratchFolder scratch;
    const auto file = scratch.file ("fuzzed.mid");
    file.replaceWithData (crash, sizeof (crash));
    MidiFileFeed feed;
    // The file must load with at least one event and a finite length.
    ASSERT_TRUE (feed.load (file).wasOk());
    EXPECT_GT (feed.getNumEvents(), 0);
    EXPECT_TRUE (std::isfinite (feed.getLengthSeconds()));
    juce::MidiBuffer buffer;
    int played = 0;
    // Plays up to 60 blocks of one second each at 48000 samples a second. At least one event must
    // come out, and the tune reader must accept the file too.
    for (int block = 0; block < 60 && !feed.isFinished(); ++block)
    {
        buffer.clear();
        feed.fillBlock (buffer, 48000, 48000.0);
        played += buffer.getNumEvents();
    }
    EXPECT_GT (played, 0);
    MidiTuneFile tune;
    EXPECT_TRUE (tune.read (file).wasOk());
}

// A few megabytes of note-ons that never end, all at once, or of tempo
// changes, read and play in linear time: the framework's pairing put in a
// note-off and moved every later event for each note, its timing walked every
// tempo change for every event, and a block holding every note searched its
// buffer for each one (hours for a file of a million).
TEST (MidiFileFeed, AHundredThousandNotesOrTempoChangesReadInLinearTime)
{
    cornavox::test::TemporaryHome home;
    cornavox::test::ScratchFolder scratch;
    // measureGrowth gets the full count, a builder and a timed run. Its ratio must stay under the
    // linear limit.
    constexpr int count = 100000;
    const auto file = scratch.file ("many.mid");

    for (bool tempo : { false, true })
    {
        SCOPED_TRACE (tempo ? "tempo changes" : "note-ons");
        MidiFileFeed feed;
        MidiTuneFile tune;
        const auto growth = cornavox::test::measureGrowth (
            count,
            [&] (int n)
            {
                juce::MidiMessageSequence track;
                for (int i = 0; i < n; ++i)
                    track.addEvent (tempo ? juce::MidiMessage::tempoMetaEvent (400000 + i % 1000)
                                          : juce::MidiMessage::noteOn (1, 40 + i % 40, (juce::uint8)90),
                                    tempo ? i : 0);
                track.addEvent (juce::MidiMessage::noteOn (1, 100, (juce::uint8)90), n);
                juce::MidiFile midi;
                midi.setTicksPerQuarterNote (96);
                midi.addTrack (track);
                // FileOutputStream writes at the end of an existing file, so the old file is
                // deleted first.
                file.deleteFile();
                juce::FileOutputStream out (file);
                midi.writeTo (out);
            },
            [&] (int)
            {
                // The same feed and tune are reloaded for each measurement.
                ASSERT_TRUE (feed.load (file).wasOk());
                ASSERT_TRUE (tune.read (file).wasOk());
                juce::MidiBuffer block;
                while (!feed.isFinished())
                {
                    block.clear();
                    feed.fillBlock (block, 256, 48000.0);
                    // Even with every note-on on one tick, no block may carry more than
                    // maxEventsPerBlock.
                    ASSERT_LE (block.getNumEvents(), MidiFileFeed::maxEventsPerBlock);
                }
            });

        EXPECT_LT (growth.ratio(), cornavox::test::Growth::linearLimit)
            << growth.eighthSeconds << " s, then " << growth.fullSeconds << " s";
        // Every note-on but the last 40 gets its note-off put in before the next one of its note.
        EXPECT_EQ (feed.getNumEvents(), tempo ? 1 : 2 * count - 40 + 1);
        EXPECT_GT (feed.getLengthSeconds(), 0.0);
    }
}
