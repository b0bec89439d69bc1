#include <gtest/gtest.h>

#include "midi/MidiFileFeed.h"
#include "support/TestSupport.h"

namespace
{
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
    EXPECT_EQ (feed.getNumEvents(), 3);
    EXPECT_DOUBLE_EQ (feed.getLengthSeconds(), 1.25);

    const auto played = playAll (feed, 512, 1000.0);
    EXPECT_EQ (played, (std::vector<Event> { { 0, 0x90, 58 }, { 500, 0x80, 58 }, { 1250, 0x91, 46 } }));

    feed.rewind();
    EXPECT_EQ (playAll (feed, 100, 1000.0), played);
}

TEST (MidiFileFeed, RefusesMissingAndBrokenFiles)
{
    cornavox::test::ScratchFolder scratch;
    MidiFileFeed feed;

    auto result = feed.load (scratch.file ("missing.mid"));
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("no such file"));

    scratch.file ("broken.mid").replaceWithText ("MThd this is not MIDI");
    result = feed.load (scratch.file ("broken.mid"));
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (feed.isFinished());
    EXPECT_EQ (feed.getNumEvents(), 0);

    juce::MidiFile file;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8)90), 48);
    file.addTrack (track);
    file.setTicksPerQuarterNote (96);
    {
        juce::FileOutputStream out (scratch.file ("good.mid"));
        ASSERT_TRUE (file.writeTo (out));
    }
    ASSERT_TRUE (feed.load (scratch.file ("good.mid")).wasOk());
    EXPECT_EQ (playAll (feed, 64, 1000.0), (std::vector<Event> { { 250, 0x92, 60 } }));
}
