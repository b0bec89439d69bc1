#include "engine/EngineRecorder.h"
#include "EngineFixtures.h"
#include "effects/Metronome.h"
#include "engine/BlockProcessor.h"
#include "params/VornStringParameter.h"
#include "platform/Alerts.h"
#include "platform/AppFolders.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include "support/UnloadablePresets.h"
#include "tunes/BWWReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "BuildPaths.h"

namespace cornavox::test
{

namespace
{
struct ScriptedAlerts : Alerts::Presenter
{
    ScriptedAlerts() { Alerts::setPresenter (this); }
    ~ScriptedAlerts() override { Alerts::setPresenter (nullptr); }
    void showWarning (const Message& title, const Message& text) override
    {
        warnings.add (title.inEnglish() + ": " + text.inEnglish());
        if (whileWarning)
            whileWarning();
    }
    bool askOkCancel (const Message&, const Message&, const Message&, const Message&) override
    {
        ++questions;
        return answer;
    }
    juce::StringArray warnings;
    int questions = 0;
    bool answer = true;
    std::function<void()> whileWarning; ///< runs inside each warning, where it is shown
};

/** Reads the output and the recording of a render whole, two channels each;
    false when either cannot be read or they differ in length. */
bool readBoth (const juce::File& out, const juce::File& take, juce::AudioBuffer<float>& heard,
               juce::AudioBuffer<float>& recorded)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> outReader (
        format.createReaderFor (out.createInputStream().release(), true)),
        takeReader (format.createReaderFor (take.createInputStream().release(), true));
    if (outReader == nullptr || takeReader == nullptr || outReader->lengthInSamples != takeReader->lengthInSamples)
        return false;
    const int length = static_cast<int> (outReader->lengthInSamples);
    heard.setSize (2, length);
    recorded.setSize (2, length);
    return outReader->read (&heard, 0, length, 0, true, true) && takeReader->read (&recorded, 0, length, 0, true, true);
}

/** What a take should hold: the blocks appended so far. */
struct Take
{
    void append (const juce::AudioBuffer<float>& block, int count)
    {
        for (int c = 0; c < 2; ++c)
            samples[c].insert (samples[c].end(), block.getReadPointer (c), block.getReadPointer (c) + count);
    }

    int size() const { return static_cast<int> (samples[0].size()); }

    juce::AudioBuffer<float> audio() const
    {
        juce::AudioBuffer<float> result (2, size());
        for (int c = 0; c < 2; ++c)
            result.copyFrom (c, 0, samples[c].data(), size());
        return result;
    }

    std::vector<float> samples[2];
};

struct RecorderRig
{
    /** prepareLibrary, when given, adds files to the test library before the engine reads it. */
    explicit RecorderRig (const std::function<void (const juce::File&)>& prepareLibrary = {}, int blockSize = 256)
        : rig (48000.0, blockSize, prepareLibrary)
    {
        rig.flag ("DRONE_AUTO_ON_OFF").setValue (false, false);
        rig.parameters()
            .requireParameter<VornStringParameter> ("RECORDER_LAST_FILE")
            .setValue (wav.getFullPathName(), false);
    }

    EngineRecorder& recorder() const { return rig.engine->getRecorder(); }
    VornBoolParameter& button() const { return rig.flag ("RECORDER_ISRECORDING"); }
    void press() const { button().setValue (!button().getValue(), false); }

    /** The finished WAV file, after the recorder thread has closed it. */
    std::unique_ptr<juce::AudioFormatReader> readWav() const
    {
        EXPECT_TRUE (pumpMessagesUntil ([this] { return !recorder().isWavFileOpen(); }));
        juce::WavAudioFormat format;
        return std::unique_ptr<juce::AudioFormatReader> (
            format.createReaderFor (wav.createInputStream().release(), true));
    }

    /** Plays in steps the FIFO holds, letting the recorder thread keep up with a render faster than real time. */
    void play (double seconds, juce::AudioBuffer<float>* heard = nullptr)
    {
        for (double left = seconds; left > 1.0e-9; left -= 0.25)
        {
            rig.play (juce::jmin (0.25, left), heard);
            EXPECT_TRUE (recorder().waitUntilWritten (30000));
        }
    }

    /** Plays until the recorder closes its file by itself (a write failed);
        false when it has not after 30 seconds. */
    bool playUntilTheTakeEnds()
    {
        const auto end = juce::Time::getMillisecondCounter() + 30000;
        while (recorder().isWavFileOpen())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            rig.play (0.05);
        }
        return true;
    }

    /** One block, the messages arriving just before it, appended to taken
        when the take holds it: when the recorder records at its start or at
        its end (an armed take holds the block of the note that starts it,
        and one that the end of the playing stops the blocks of the fade
        that follows). The recorder thread keeps up. */
    void blockTaken (Take* taken, std::initializer_list<juce::MidiMessage> messages = {})
    {
        for (auto& message : messages)
            rig.send (message);
        const bool recordedBefore = recorder().isRecording();
        juce::AudioSourceChannelInfo region (&rig.output, 0, rig.blockSize);
        {
            AllocationCounter counter;
            rig.engine->getNextAudioBlock (region);
            if (samplesPlayed > 0)
                heapCallsInBlocks += counter.count() + counter.releases();
        }
        samplesPlayed += rig.blockSize;
        if (taken != nullptr && (recordedBefore || recorder().isRecording()))
            taken->append (rig.output, rig.blockSize);
        if (samplesPlayed % (EngineRecorder::fifoSamples / 4) < rig.blockSize)
            EXPECT_TRUE (recorder().waitUntilWritten (30000));
    }

    /** One block, the messages arriving just before it, appended to heard
        whatever the recorder does, as blockTaken otherwise. */
    void blockHeard (Take& heard, std::initializer_list<juce::MidiMessage> messages = {})
    {
        blockTaken (nullptr, messages);
        heard.append (rig.output, rig.blockSize);
        EngineRig::runMessages();
    }

    /** Blocks for seconds, each appended to heard, as blockHeard. */
    void playHeard (double seconds, Take& heard)
    {
        for (int i = juce::roundToInt (seconds * rig.rate / rig.blockSize); i > 0; --i)
            blockHeard (heard);
    }

    /** Blocks for seconds, running the message loop between them, as blockTaken. */
    void playTaken (double seconds, Take* taken)
    {
        for (int i = juce::roundToInt (seconds * rig.rate / rig.blockSize); i > 0; --i)
        {
            blockTaken (taken);
            EngineRig::runMessages();
        }
    }

    /** Asks for the refused preset of the library (writeUnloadablePreset)
        while the blocks of seconds are played, as blockTaken, under its
        loading mark: its refusal is shown while it loads. A device's blocks
        go on so while a load runs. */
    void loadWhilePlaying (double seconds, Take* taken)
    {
        const int blocks = juce::roundToInt (seconds * rig.rate / rig.blockSize);
        int underTheMark = 0;
        alerts.whileWarning = [&]
        {
            for (int i = 0; i < blocks; ++i)
            {
                underTheMark += rig.engine->isLoadingPreset() ? 1 : 0;
                blockTaken (taken);
            }
        };
        rig.engine->loadPresetById (refusedPresetId);
        alerts.whileWarning = nullptr;
        EXPECT_EQ (underTheMark, blocks) << "the blocks played while the preset loaded";
    }

    /** The refused preset's id: the first of the user's folder, listed first. */
    static constexpr int refusedPresetId = 1001;

    ScriptedAlerts alerts;
    ScratchFolder scratch;
    juce::File wav = scratch.file ("take.wav");
    EngineRig rig;
    juce::int64 samplesPlayed = 0; ///< by blockTaken
    long heapCallsInBlocks = 0; ///< allocations and frees in the blocks of blockTaken after its first
};

/** Adds the user's preset that a load refuses (GAIN out of range) to the test library. */
void addRefusedPreset (const juce::File& library)
{
    if (!writeUnloadablePreset (library, unloadablePresets[0]))
        throw std::runtime_error ("cannot write the refused preset");
}

/** Where each sound of audio begins (seconds), after at least 0.2 s without one. */
std::vector<double> onsetsOf (const juce::AudioBuffer<float>& audio, double rate)
{
    std::vector<double> onsets;
    const int quiet = juce::roundToInt (0.2 * rate);
    int lastHeard = -quiet - 1;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        if (std::abs (audio.getSample (0, i)) + std::abs (audio.getSample (1, i)) <= 1.0e-3f)
            continue;
        if (i - lastHeard > quiet)
            onsets.push_back (i / rate);
        lastHeard = i;
    }
    return onsets;
}

/** The largest difference between two recordings of the same length (24-bit
    files hold -1..1: louder peaks of a are clipped); -1 when their lengths differ. */
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumSamples() != b.getNumSamples())
        return -1.0f;
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest
                = std::max (largest, std::abs (juce::jlimit (-1.0f, 1.0f, a.getSample (c, i)) - b.getSample (c, i)));
    return largest;
}

/** How many times text occurs in output. */
int timesSaid (const juce::String& output, const juce::String& text)
{
    int times = 0;
    for (int at = output.indexOf (text); at >= 0; at = output.indexOf (at + text.length(), text))
        ++times;
    return times;
}

/** Renders with args on the rig's library to out.wav, recording to
    render-take.wav, and reads both into heard and recorded; the tool's
    output when it failed or the files cannot be read alike, else empty. */
juce::String renderAndRecord (const RecorderRig& r, const juce::StringArray& args, juce::AudioBuffer<float>& heard,
                              juce::AudioBuffer<float>& recorded)
{
    const auto out = r.scratch.file ("out.wav"), take = r.scratch.file ("render-take.wav");
    juce::StringArray command {
        "render",   "--library",           r.rig.engine->getLibraryPath(), "--out", out.getFullPathName(),
        "--record", take.getFullPathName()
    };
    command.addArray (args);
    juce::String output;
    if (runOffline (command, output) != 0)
        return "the render failed: " + output;
    return readBoth (out, take, heard, recorded) ? juce::String() : "the output and the recording differ in length";
}
} // namespace

TEST (EngineRecorder, TheWavFileHoldsWhatIsHeardWithoutTheMetronome)
{
    for (const bool metronome : { false, true })
    {
        SCOPED_TRACE (metronome ? "metronome on" : "metronome off");
        RecorderRig r;
        r.rig.flag ("RECORDER_AUTO_STOP").setValue (false, false);
        r.rig.flag ("METRONOME_ON").setValue (metronome, false);
        r.rig.flag ("DRONE_ON").setValue (true, false);
        r.rig.play (0.2);

        r.press();
        EXPECT_TRUE (r.recorder().isRecording());
        juce::AudioBuffer<float> heard;
        r.rig.block ({ chanterNoteOn (72) });
        r.play (2.0, &heard);
        r.press();
        EXPECT_FALSE (r.button().getValue());

        auto reader = r.readWav();
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        // The block of the note was not collected: the file holds it first.
        ASSERT_EQ (reader->lengthInSamples, heard.getNumSamples() + r.rig.blockSize);
        juce::AudioBuffer<float> recorded (2, heard.getNumSamples());
        reader->read (&recorded, 0, heard.getNumSamples(), r.rig.blockSize, true, true);

        int same = 0;
        float largestDifference = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < heard.getNumSamples(); ++i)
            {
                // A 24-bit file holds -1..1: louder peaks are clipped.
                const float expected = juce::jlimit (-1.0f, 1.0f, heard.getSample (c, i));
                const float difference = std::abs (expected - recorded.getSample (c, i));
                same += difference < 1.0e-6f ? 1 : 0;
                largestDifference = std::max (largestDifference, difference);
            }
        const int total = 2 * heard.getNumSamples();
        EXPECT_GT (recorded.getRMSLevel (0, 0, recorded.getNumSamples()), 0.01f);
        if (metronome)
        {
            // The clicks are heard but absent from the file; between them the file is the output.
            EXPECT_GT (largestDifference, 0.01f);
            EXPECT_LT (same, total);
            EXPECT_GT (same, total / 2);
        }
        else
        {
            EXPECT_EQ (same, total) << "largest difference " << largestDifference;
        }
        EXPECT_TRUE (r.alerts.warnings.isEmpty()) << r.alerts.warnings.joinIntoString ("\n");
    }
}

TEST (EngineRecorder, AutoStopArmsStartsAtTheFirstNoteAndStopsWithThePlaying)
{
    RecorderRig r;
    r.rig.flag ("RECORDER_AUTO_STOP").setValue (true, false);
    auto caption = [&r] { return r.button().getLabel(); };

    r.press();
    EXPECT_TRUE (r.recorder().isArmed());
    EXPECT_FALSE (r.recorder().isRecording());
    EXPECT_EQ (caption(), "_recorder_ready");
    r.rig.play (0.5); // nothing is played: nothing is written

    r.rig.block ({ chanterNoteOn (72) });
    EXPECT_TRUE (r.recorder().isRecording());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return caption() == "_recorder_recording"; }));
    r.play (1.0);

    r.rig.block ({ chanterNoteOff (72) });
    r.play (1.0); // the hold time passes and the chanter falls silent
    EXPECT_FALSE (r.recorder().isRecording());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return caption() == "_recorder_isrecording" && !r.button().getValue(); }));

    auto reader = r.readWav();
    ASSERT_NE (reader, nullptr);
    // From the note's block to the stop: about a second of playing, more than the hold time.
    EXPECT_GT (reader->lengthInSamples, 48000);
    EXPECT_LT (reader->lengthInSamples, 2 * 48000 + 256);
}

// A take that ends by itself ends as it was heard: what stopped it fades out
// over a few milliseconds, and the take holds that fade down to silence, in
// blocks shorter or longer than the fade. The file is what was heard from
// its first block on, and nothing heard is left out after its end.
TEST (EngineRecorder, ATakeThatEndsByItselfHoldsTheFadeOfWhatStoppedIt)
{
    using Action = std::function<void (RecorderRig&)>;
    const Action noteOn = [] (RecorderRig& r) { r.rig.send (chanterNoteOn (72)); };
    const Action noteOff = [] (RecorderRig& r) { r.rig.send (chanterNoteOff (72)); }; // the hold time stops it
    const Action dronesOn = [] (RecorderRig& r) { r.rig.flag ("DRONE_ON").setValue (true, false); };
    const Action dronesOff = [] (RecorderRig& r) { r.rig.flag ("DRONE_ON").setValue (false, false); };
    const Action chanterOff = [] (RecorderRig& r) { r.rig.engine->setChanterOn (false); };
    const struct
    {
        const char* what;
        int blockSize;
        bool autoDrones; // DRONE_AUTO_ON_OFF
        const Action &start, &stop;
        bool echo = false; // a 0.2 s echo rings on after what stopped
    } cases[] = {
        { "the hold time stops the chanter", 256, false, noteOn, noteOff },
        { "the hold time stops the chanter, in blocks shorter than the fade", 64, false, noteOn, noteOff },
        { "the hold time stops the chanter and its drones", 256, true, noteOn, noteOff },
        { "the drones go off", 256, false, dronesOn, dronesOff },
        { "the drones go off, in blocks longer than the fade", 1024, false, dronesOn, dronesOff },
        { "the chanter is switched off", 128, false, noteOn, chanterOff },
        { "the hold time stops the chanter, its echo ringing on", 256, false, noteOn, noteOff, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + ", blocks of " + juce::String (c.blockSize));
        RecorderRig r ({}, c.blockSize);
        r.rig.flag ("RECORDER_AUTO_STOP").setValue (true, false);
        r.rig.flag ("DRONE_AUTO_ON_OFF").setValue (c.autoDrones, false);
        if (c.echo)
        {
            r.rig.flag ("DELAY_ON").setValue (true, false);
            r.rig.flag ("DELAY_FEEDBACK").setValue (false, false);
            r.rig.number ("DELAY_TIME").setValue (0.2, false);
        }
        r.press();
        juce::AudioBuffer<float> heard;
        c.start (r);
        r.play (0.5, &heard); // the take starts with the first of these blocks
        ASSERT_TRUE (r.recorder().isRecording());
        c.stop (r);
        r.play (1.0, &heard);
        EXPECT_FALSE (r.recorder().isRecording()) << "the take ends by itself";

        const auto reader = r.readWav();
        ASSERT_NE (reader, nullptr);
        const int length = static_cast<int> (reader->lengthInSamples);
        ASSERT_GT (length, 0);
        ASSERT_LT (length, heard.getNumSamples());
        juce::AudioBuffer<float> recorded (2, length), heardThen (2, length);
        reader->read (&recorded, 0, length, 0, true, true);
        for (int ch = 0; ch < 2; ++ch)
            heardThen.copyFrom (ch, 0, heard, ch, 0, length);
        const float difference = largestDifference (heardThen, recorded);
        EXPECT_TRUE (difference >= 0.0f && difference < 1.0e-6f) << "largest difference " << difference;
        EXPECT_GT (recorded.getMagnitude (0, length), 0.1f);

        const float lastFrame
            = juce::jmax (std::abs (recorded.getSample (0, length - 1)), std::abs (recorded.getSample (1, length - 1)));
        EXPECT_LT (lastFrame, 1.0e-3f) << "the take ends in silence, not with a step";
        EXPECT_LT (heard.getMagnitude (length, heard.getNumSamples() - length), 1.0e-4f)
            << "what was heard after the take's end (its last frame " << lastFrame << ")";
    }

    // No block runs (no sound device): the take ends all the same, a little
    // later, holding what was played.
    RecorderRig r;
    r.rig.flag ("RECORDER_AUTO_STOP").setValue (true, false);
    r.press();
    juce::AudioBuffer<float> heard;
    dronesOn (r);
    r.play (0.5, &heard);
    dronesOff (r);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !r.recorder().isWavFileOpen(); }));
    EXPECT_FALSE (r.recorder().isRecording());
    const auto reader = r.readWav();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, heard.getNumSamples());
}

// An effect may hold sound through a silence: an echo comes a delay after the
// note, fed back it comes again and again, a reverb rings on. A take that
// ends by itself holds all of it, down to silence, and ends there; a tail
// that would ring on for longer is cut 10 s after what stopped.
TEST (EngineRecorder, ATakeThatEndsByItselfHoldsWhatEveryEffectStillHolds)
{
    using Settings = std::function<void (EngineRig&)>;
    const auto echo = [] (double seconds, bool feedback)
    {
        return [=] (EngineRig& rig)
        {
            rig.flag ("DELAY_ON").setValue (true, false);
            rig.flag ("DELAY_FEEDBACK").setValue (feedback, false);
            rig.number ("DELAY_TIME").setValue (seconds, false);
            rig.number ("DELAY_MIX").setValue (50.0, false);
        };
    };
    const Settings chanterRoom = [] (EngineRig& rig)
    {
        rig.flag ("REV_CHT_ON").setValue (true, false);
        rig.number ("REV_CHT_QTY").setValue (0.53, false);
        rig.number ("REV_CHT_SIZE").setValue (0.87, false);
    };
    const Settings droneRoom = [] (EngineRig& rig)
    {
        rig.flag ("DRONE_AUTO_ON_OFF").setValue (true, false); // the hold time stops the drones too
        rig.flag ("REV_DRO_ON").setValue (true, false);
        rig.number ("REV_DRO_QTY").setValue (0.5, false);
        rig.number ("REV_DRO_SIZE").setValue (0.81, false);
    };
    const struct
    {
        const char* what;
        std::vector<Settings> settings;
        double noteSeconds;
        bool outlastsTheCap = false;
    } cases[] = {
        { "an echo a second after a note of 0.1 s", { echo (1.0, false) }, 0.1 },
        { "an echo a second after a note of 0.5 s", { echo (1.0, false) }, 0.5 },
        { "echoes fed back every 0.3 s", { echo (0.3, true) }, 0.1 },
        { "the chanter's reverb", { chanterRoom }, 0.5 },
        { "an echo a second later, in the chanter's reverb", { echo (1.0, false), chanterRoom }, 0.1 },
        { "the drones' reverb", { droneRoom }, 0.5 },
        { "echoes fed back every second, for longer than 10 s", { echo (1.0, true) }, 0.1, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecorderRig r;
        r.rig.flag ("RECORDER_AUTO_STOP").setValue (true, false);
        for (const auto& set : c.settings)
            set (r.rig);
        r.press();
        Take heard;
        r.blockHeard (heard, { chanterNoteOn (72) });
        ASSERT_TRUE (r.recorder().isRecording());
        r.playHeard (c.noteSeconds, heard);
        r.blockHeard (heard, { chanterNoteOff (72) });
        while (!r.recorder().isStopWaitingForFade() && heard.size() < 48000 * 5)
            r.blockHeard (heard);
        ASSERT_TRUE (r.recorder().isStopWaitingForFade()) << "the hold time stops the playing";
        const int stop = heard.size();
        r.playHeard (12.0, heard);
        EXPECT_FALSE (r.recorder().isRecording()) << "the take ends by itself";

        const auto reader = r.readWav();
        ASSERT_NE (reader, nullptr);
        const int length = static_cast<int> (reader->lengthInSamples);
        ASSERT_GT (length, stop);
        ASSERT_LT (length, heard.size());
        const auto all = heard.audio();
        juce::AudioBuffer<float> recorded (2, length), heardThen (2, length);
        reader->read (&recorded, 0, length, 0, true, true);
        for (int ch = 0; ch < 2; ++ch)
            heardThen.copyFrom (ch, 0, all, ch, 0, length);
        const float difference = largestDifference (heardThen, recorded);
        EXPECT_TRUE (difference >= 0.0f && difference < 1.0e-6f) << "largest difference " << difference;

        const double tail = (length - stop) / r.rig.rate;
        EXPECT_LE (tail, 10.0 + 2.0 * r.rig.blockSize / r.rig.rate) << "the tail is cut at 10 s";
        const float after = all.getMagnitude (length, all.getNumSamples() - length);
        if (c.outlastsTheCap)
        {
            EXPECT_GE (tail, 10.0) << "the echoes ring on, and the take waits 10 s for them";
            EXPECT_GT (after, 1.0e-5f) << "the echoes ring on after the take";
            continue;
        }
        // The last block tapped silence; nothing was heard after it.
        const float lastBlock = recorded.getMagnitude (length - r.rig.blockSize, r.rig.blockSize);
        EXPECT_LT (lastBlock, 1.0e-5f) << "the take ends in silence, its tail " << tail << " s";
        EXPECT_LT (after, 1.0e-5f) << "what was heard after the take's end, its tail " << tail << " s";
        EXPECT_EQ (r.heapCallsInBlocks, 0) << "the audio thread allocates nothing, waiting for the tail or not";
    }
}

// A take holds every block from its start to its stop: silent blocks as
// silence, those that render nothing once nothing has sounded for 10 s and
// those of a preset load included, so that what follows comes when it was
// heard. An armed take still starts at the first note.
TEST (EngineRecorder, ATakeHoldsEveryBlockFromItsStartToItsStopSilencesIncluded)
{
    struct Case
    {
        const char* what;
        bool autoStop;
        std::function<void (RecorderRig&, Take&)> play;
    };
    const auto silentFor12Seconds = [] (RecorderRig& r, Take& taken)
    {
        r.playTaken (12.0, &taken);
        EXPECT_GT (r.rig.engine->getBlockProcessor().getSilentTime(), 10.0) << "silent long enough to render nothing";
    };
    const Case cases[] = {
        { "pressed, 12 s of silence, a note, 12 s of silence", false,
          [&] (RecorderRig& r, Take& taken)
          {
              r.press();
              silentFor12Seconds (r, taken);
              r.blockTaken (&taken, { chanterNoteOn (72) });
              r.playTaken (1.0, &taken);
              r.blockTaken (&taken, { chanterNoteOff (72) });
              silentFor12Seconds (r, taken);
              r.press();
          } },
        { "armed, 12 s of silence, started by a note and stopped by the end of the playing", true,
          [&] (RecorderRig& r, Take& taken)
          {
              r.press();
              silentFor12Seconds (r, taken);
              EXPECT_EQ (taken.size(), 0);
              r.blockTaken (&taken, { chanterNoteOn (72) });
              EXPECT_TRUE (r.recorder().isRecording());
              r.playTaken (1.0, &taken);
              r.blockTaken (&taken, { chanterNoteOff (72) });
              r.playTaken (1.0, &taken);
              EXPECT_FALSE (r.recorder().isRecording());
          } },
        { "pressed with the drones sounding, a preset load of a second", false,
          [] (RecorderRig& r, Take& taken)
          {
              r.rig.flag ("DRONE_ON").setValue (true, false);
              r.playTaken (0.2, nullptr);
              r.press();
              r.playTaken (0.5, &taken);
              r.loadWhilePlaying (1.0, &taken);
              r.playTaken (0.5, &taken);
              r.press();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecorderRig r (addRefusedPreset);
        r.rig.flag ("RECORDER_AUTO_STOP").setValue (c.autoStop, false);
        Take taken;
        c.play (r, taken);

        const auto reader = r.readWav();
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, taken.size());
        juce::AudioBuffer<float> recorded (2, static_cast<int> (reader->lengthInSamples));
        reader->read (&recorded, 0, recorded.getNumSamples(), 0, true, true);
        EXPECT_GT (recorded.getRMSLevel (0, 0, recorded.getNumSamples()), 0.001f);
        const float difference = largestDifference (taken.audio(), recorded);
        EXPECT_TRUE (difference >= 0.0f && difference < 1.0e-6f) << "largest difference " << difference;
        EXPECT_EQ (r.heapCallsInBlocks, 0) << "the audio thread allocates nothing, recording silence or not";
    }
}

TEST (EngineRecorder, PressingAgainWhileArmedLeavesAnEmptyFile)
{
    RecorderRig r;
    r.rig.flag ("RECORDER_AUTO_STOP").setValue (true, false);
    r.wav.replaceWithText ("the previous take");
    r.press();
    r.rig.play (0.2);
    r.press();
    EXPECT_FALSE (r.recorder().isArmed());
    EXPECT_EQ (r.button().getLabel(), "_recorder_isrecording");
    auto reader = r.readWav();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 0);
}

TEST (EngineRecorder, AFileThatCannotBeOpenedIsReportedAndTheRecorderStaysIdle)
{
    RecorderRig r;
    r.rig.flag ("RECORDER_AUTO_STOP").setValue (false, false);
    const auto missing = r.scratch.file ("no/such/folder/take.wav");
    r.rig.parameters()
        .requireParameter<VornStringParameter> ("RECORDER_LAST_FILE")
        .setValue (missing.getFullPathName(), false);
    r.press();
    ASSERT_EQ (r.alerts.warnings.size(), 1);
    EXPECT_TRUE (r.alerts.warnings[0].contains (missing.getFullPathName())) << r.alerts.warnings[0];
    EXPECT_FALSE (r.recorder().isRecording());
    EXPECT_FALSE (r.recorder().isArmed());
    EXPECT_FALSE (r.recorder().isWavFileOpen());
    EXPECT_FALSE (r.button().getValue());
    EXPECT_EQ (r.button().getLabel(), "_recorder_isrecording");
    r.rig.play (0.1);
    EXPECT_FALSE (missing.exists());
}

TEST (EngineRecorder, ATakeThatCannotReplaceItsTargetIsKeptAndItsPathReported)
{
    RecorderRig r;
    r.rig.flag ("RECORDER_AUTO_STOP").setValue (false, false);
    r.rig.flag ("DRONE_ON").setValue (true, false);
    r.press();
    ASSERT_TRUE (r.recorder().isRecording());
    r.play (1.0);

    // A folder takes the file's place while recording: the rename cannot replace it.
    ASSERT_TRUE (r.wav.getChildFile ("inside.txt").create().wasOk());
    r.press();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !r.recorder().isWavFileOpen(); }));
    EXPECT_FALSE (r.button().getValue());

    const auto result = r.recorder().getLastTakeResult();
    ASSERT_TRUE (result.failed());
    const auto kept = juce::File (result.getMessage()
                                      .inEnglish()
                                      .fromFirstOccurrenceOf ("kept as \"", false, false)
                                      .upToFirstOccurrenceOf ("\"", false, false));
    ASSERT_EQ (r.alerts.warnings.size(), 1);
    EXPECT_TRUE (r.alerts.warnings[0].contains (kept.getFullPathName())) << r.alerts.warnings[0];
    EXPECT_EQ (kept.getParentDirectory(), r.wav.getParentDirectory());

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (kept.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr) << kept.getFullPathName();
    EXPECT_GE (reader->lengthInSamples, 48000 - 256);
    EXPECT_TRUE (r.wav.getChildFile ("inside.txt").existsAsFile());
}

// At a file-size limit (the programs ignore SIGXFSZ, so a write past it
// fails) each recording says why it was not saved and keeps what it had: the
// take's bytes beside its target, the file a practice recording was to
// replace, and the practice recording itself for the player.
TEST (EngineRecorder, AtAFileSizeLimitEachRecordingSaysWhyAndKeepsWhatItHad)
{
    RecorderRig r;
    r.rig.flag ("RECORDER_AUTO_STOP").setValue (false, false);
    r.rig.flag ("DRONE_ON").setValue (true, false);
    auto& midiButton = r.rig.flag ("PLAYER_ISRECORDING");
    auto practise = [&]
    {
        midiButton.setValue (true, false);
        r.rig.block ({ chanterNoteOn (72) });
        r.rig.play (0.2);
        r.rig.block ({ chanterNoteOn (74) });
        midiButton.setValue (false, false);
    };
    const auto practice = r.recorder().getTemporaryRecordingFile();

    {
        // A second of 24-bit stereo at 48 kHz is 288,000 bytes: the take
        // stops by itself within it, the button going off.
        const FileSizeLimit limit (100000);
        r.press();
        ASSERT_TRUE (r.recorder().isRecording());
        ASSERT_TRUE (r.playUntilTheTakeEnds());
    }
    const auto kept = r.scratch.file ("take-unfinished.wav");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !r.alerts.warnings.isEmpty() && !r.button().getValue(); }));
    EXPECT_EQ (r.alerts.warnings,
               juce::StringArray ("Recording: The recording stopped: cannot write \"" + r.wav.getFullPathName()
                                  + "\": File too large; the take is kept as \"" + kept.getFullPathName() + "\""));
    {
        // The whole 24-bit stereo frames after the 104-byte header, as a WAV reader reads them.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (kept.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, (100000 - 104) / 6);
        EXPECT_EQ (kept.getSize(), 104 + reader->lengthInSamples * 6);
    }
    EXPECT_FALSE (r.wav.exists());

    // The practice recording itself: the player keeps the tune it had.
    r.alerts.warnings.clear();
    const auto tuneBefore = r.rig.text ("PLAYER_LAST_FILE");
    {
        const FileSizeLimit limit (20);
        practise();
    }
    EXPECT_EQ (r.alerts.warnings,
               juce::StringArray ("Recording: The practice recording was not saved: Could not write "
                                  + practice.getFullPathName() + ": File too large"));
    EXPECT_EQ (r.rig.text ("PLAYER_LAST_FILE"), tuneBefore);

    // Kept under another name: the file there stays, and so does the practice recording.
    r.alerts.warnings.clear();
    practise();
    ASSERT_TRUE (r.recorder().hasTemporaryRecording());
    const auto target = r.scratch.file ("practice.mid");
    ASSERT_TRUE (target.replaceWithText ("the previous take"));
    {
        const FileSizeLimit limit (20);
        r.recorder().saveTemporaryRecordingAs (target.getFullPathName());
    }
    EXPECT_EQ (r.alerts.warnings,
               juce::StringArray ("Recording: The practice recording was not saved: Could not write "
                                  + target.getFullPathName() + ": File too large"));
    EXPECT_EQ (target.loadFileAsString(), "the previous take");
    EXPECT_TRUE (r.recorder().hasTemporaryRecording()) << "the next recording still asks before replacing it";
    EXPECT_TRUE (practice.existsAsFile());
}

// A take that cannot be written stops at once, not when the recorder is
// stopped, while the player plays on: its button goes off and the window is
// told why. The full disk is /dev/full, which the take writes into directly.
TEST (EngineRecorder, AWriteThatFailsStopsTheRecordingAtOnceAndSaysWhy)
{
    RecorderRig r;
    r.rig.flag ("RECORDER_AUTO_STOP").setValue (false, false);
    r.rig.flag ("DRONE_ON").setValue (true, false);
    auto& lastFile = r.rig.parameters().requireParameter<VornStringParameter> ("RECORDER_LAST_FILE");
    lastFile.setValue ("/dev/full", false);
    r.press();
    ASSERT_TRUE (r.recorder().isRecording());
    ASSERT_TRUE (r.playUntilTheTakeEnds()) << "the recording goes on after its writes fail";
    EXPECT_FALSE (r.recorder().isRecording());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !r.alerts.warnings.isEmpty() && !r.button().getValue(); }));
    EXPECT_EQ (r.button().getLabel(), "_recorder_isrecording");
    EXPECT_EQ (
        r.alerts.warnings,
        juce::StringArray ("Recording: The recording stopped: cannot write \"/dev/full\": No space left on device"));

    // A press that finds the button still on (the stop not yet shown) starts no other take.
    r.button().setValue (true, true);
    r.press();
    EXPECT_FALSE (r.recorder().isWavFileOpen());
    EXPECT_FALSE (r.button().getValue());

    // The next press records again.
    lastFile.setValue (r.wav.getFullPathName(), false);
    r.press();
    ASSERT_TRUE (r.recorder().isRecording());
    r.play (0.5);
    r.press();
    const auto reader = r.readWav();
    ASSERT_NE (reader, nullptr);
    EXPECT_GT (reader->lengthInSamples, 0);
    EXPECT_EQ (r.alerts.warnings.size(), 1);
}

TEST (EngineRecorder, APracticeRecordingIsWrittenAtTheMetronomeTempoAndPlayed)
{
    RecorderRig r;
    auto& player = r.rig.engine->getTunePlayer();
    auto& midiButton = r.rig.flag ("PLAYER_ISRECORDING");
    r.rig.number ("METRONOME_TEMPO").setValue (60.0, false); // a tick is 1/96 s
    r.rig.play (0.1);

    struct Step
    {
        double at; // seconds from the start of the recording
        juce::MidiMessage message;
    };
    // Nothing played: no file, the player keeps what it had.
    const auto lastFile = r.rig.text ("PLAYER_LAST_FILE");
    midiButton.setValue (true, false);
    EXPECT_TRUE (r.rig.flag ("METRONOME_ON").getValue());
    r.rig.play (0.5);
    midiButton.setValue (false, false);
    EXPECT_FALSE (r.rig.flag ("METRONOME_ON").getValue());
    EXPECT_EQ (r.rig.text ("PLAYER_LAST_FILE"), lastFile);

    // A, then B, then the chanter stops.
    midiButton.setValue (true, false);
    ASSERT_TRUE (r.recorder().isRecordingMidi());
    const Step steps[] = { { 0.5, chanterNoteOn (72) }, { 1.0, chanterNoteOn (74) }, { 1.5, chanterNoteOff (74) } };
    std::vector<int> notesPlayed;
    double clock = 0.0;
    for (const auto& step : steps)
    {
        r.rig.play (step.at - clock);
        r.rig.block ({ step.message });
        notesPlayed.push_back (r.rig.note ("CURRENT_NOTE").getValue());
        clock = step.at + r.rig.blockSize / r.rig.rate;
    }
    r.rig.play (0.5);
    midiButton.setValue (false, false);

    const auto file = r.recorder().getTemporaryRecordingFile();
    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (stream));
    EXPECT_EQ (midi.getTimeFormat(), 96);
    ASSERT_EQ (midi.getNumTracks(), 1);
    const auto& track = *midi.getTrack (0);

    juce::StringArray events;
    for (const auto* holder : track)
    {
        const auto& m = holder->message;
        const auto tick = juce::String (m.getTimeStamp());
        if (m.isTimeSignatureMetaEvent())
            events.add (tick + " signature");
        else if (m.isTempoMetaEvent())
            events.add (tick + " tempo " + juce::String (juce::roundToInt (m.getTempoSecondsPerQuarterNote() * 1.0e6)));
        else if (m.isProgramChange())
            events.add (tick + " program " + juce::String (m.getProgramChangeNumber()));
        else if (m.isNoteOn())
            events.add (tick + " on " + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity()));
        else if (m.isNoteOff())
            events.add (tick + " off " + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity()));
    }
    // Each event at the tick time of its block: 0.5 s is 48 ticks.
    const auto a = juce::String (notesPlayed[0]), b = juce::String (notesPlayed[1]);
    EXPECT_EQ (events.joinIntoString (", "),
               "0 signature, 0 tempo 1000000, 0 program 71, 48 on " + a + " 127, 96 off " + a + " 127, 96 on " + b
                   + " 127, 144 off " + b + " 127");

    EXPECT_TRUE (r.recorder().hasTemporaryRecording());
    EXPECT_EQ (r.rig.text ("PLAYER_LAST_FILE"), file.getFullPathName());
    EXPECT_TRUE (player.hasTune());

    // Where it cannot be copied (through another user's link, to the recording
    // itself), it says so, and the player keeps the recording, to be kept elsewhere.
    if (::geteuid() == 0) // only root may make a link another user's
    {
        const auto planted = r.scratch.file ("planted.mid");
        ASSERT_TRUE (file.createSymbolicLink (planted, false));
        ASSERT_EQ (::lchown (planted.getFullPathName().toRawUTF8(), 1001, 1001), 0);
        r.recorder().saveTemporaryRecordingAs (planted.getFullPathName());
        ASSERT_EQ (r.alerts.warnings.size(), 1);
        EXPECT_TRUE (r.alerts.warnings[0].contains (planted.getFullPathName())) << r.alerts.warnings[0];
        EXPECT_TRUE (r.recorder().hasTemporaryRecording());
        EXPECT_EQ (r.rig.text ("PLAYER_LAST_FILE"), file.getFullPathName());
    }

    // Kept under another name, the player holds that file; the temporary one is no longer "the" recording.
    const auto kept = r.scratch.file ("practice.mid");
    r.recorder().saveTemporaryRecordingAs (kept.getFullPathName());
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_EQ (r.rig.text ("PLAYER_LAST_FILE"), kept.getFullPathName());
    EXPECT_FALSE (r.recorder().hasTemporaryRecording());
}

// The practice recording's clock, and the metronome's beat, keep to the time
// that passed: through blocks that render nothing (the metronome switched
// off, nothing sounding for 10 s) and through a preset load.
TEST (EngineRecorder, APracticeRecordingKeepsItsTimeThroughSilencesAndPresetLoads)
{
    struct Case
    {
        const char* what;
        bool metronome;
        std::function<void (RecorderRig&)> between;
    };
    const Case cases[] = {
        { "the metronome switched off, 12 s of silence between the notes", false,
          [] (RecorderRig& r)
          {
              r.playTaken (12.0, nullptr);
              EXPECT_GT (r.rig.engine->getBlockProcessor().getSilentTime(), 10.0)
                  << "silent long enough to render nothing";
          } },
        { "a preset load of 2 s between the notes", true, [] (RecorderRig& r) { r.loadWhilePlaying (2.0, nullptr); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecorderRig r (addRefusedPreset);
        r.rig.number ("METRONOME_TEMPO").setValue (60.0, false); // a tick is 1/96 s, a beat 1 s
        r.rig.list ("METRONOME_MEASURE").selectId (4, false); // 4:4
        r.playTaken (0.1, nullptr);

        auto& midiButton = r.rig.flag ("PLAYER_ISRECORDING");
        midiButton.setValue (true, false);
        ASSERT_TRUE (r.recorder().isRecordingMidi());
        r.rig.flag ("METRONOME_ON").setValue (c.metronome, false);
        const auto start = r.samplesPlayed;
        r.blockTaken (nullptr, { chanterNoteOn (72) });
        r.playTaken (0.5, nullptr);
        r.blockTaken (nullptr, { chanterNoteOff (72) });
        c.between (r);
        r.playTaken (0.25, nullptr);
        const double seconds = static_cast<double> (r.samplesPlayed - start) / r.rig.rate;
        if (c.metronome)
        {
            // A beat at 0 s, then each second.
            const auto& metronome = r.rig.engine->getMetronome();
            EXPECT_EQ (metronome.getTickIndex(), (static_cast<int> (std::floor (seconds)) + 1) % 4)
                << "after " << seconds << " s";
        }
        r.blockTaken (nullptr, { chanterNoteOn (74) });
        r.playTaken (0.25, nullptr);
        midiButton.setValue (false, false);

        juce::FileInputStream stream (r.recorder().getTemporaryRecordingFile());
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (stream));
        ASSERT_EQ (midi.getNumTracks(), 1);
        std::vector<double> onTicks;
        for (const auto* holder : *midi.getTrack (0))
            if (holder->message.isNoteOn())
                onTicks.push_back (holder->message.getTimeStamp());
        ASSERT_EQ (onTicks.size(), 2u);
        EXPECT_NEAR (onTicks[0], 0.0, 1.0);
        EXPECT_NEAR (onTicks[1], seconds * EngineRecorder::ticksPerQuarterNote, 1.0);
    }
}

TEST (EngineRecorder, DecliningToOverwriteKeepsTheTemporaryRecording)
{
    RecorderRig r;
    auto& midiButton = r.rig.flag ("PLAYER_ISRECORDING");
    midiButton.setValue (true, false);
    r.rig.block ({ chanterNoteOn (72) });
    r.rig.play (0.2);
    r.rig.block ({ chanterNoteOn (74) });
    midiButton.setValue (false, false);
    ASSERT_TRUE (r.recorder().hasTemporaryRecording());

    r.alerts.answer = false;
    midiButton.setValue (true, false);
    EXPECT_EQ (r.alerts.questions, 1);
    EXPECT_FALSE (r.recorder().isRecordingMidi());
    EXPECT_FALSE (midiButton.getValue());
    EXPECT_TRUE (r.recorder().hasTemporaryRecording());
}

namespace
{
/** A window's engine, driven as a device and a MIDI input would drive it. */
struct Window
{
    VornSource& engine;
    juce::AudioBuffer<float> output { 2, 256 };

    VornBoolParameter& recordButton() const
    {
        return engine.getParameters().requireParameter<VornBoolParameter> ("PLAYER_ISRECORDING");
    }

    void block()
    {
        juce::AudioSourceChannelInfo region (&output, 0, output.getNumSamples());
        engine.getNextAudioBlock (region);
        EngineRig::runMessages();
    }

    /** Plays count notes into a practice recording, a block apart. */
    void play (int count)
    {
        for (int i = 0; i < count; ++i)
            for (bool on : { true, false })
            {
                auto message = on ? chanterNoteOn (72 + 2 * i) : chanterNoteOff (72 + 2 * i);
                message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
                engine.handleIncomingMidiMessage (nullptr, message);
                block();
            }
    }
};

/** How many notes a MIDI file holds; -1 when it cannot be read. */
int notesIn (const juce::File& file)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    if (!stream.openedOk() || !midi.readFrom (stream) || midi.getNumTracks() < 1)
        return -1;
    int notes = 0;
    for (const auto* holder : *midi.getTrack (0))
        notes += holder->message.isNoteOn() ? 1 : 0;
    return notes;
}
} // namespace

// A practice recording lies in a folder of its window's own that only the
// user can enter. Whatever another user puts under its name in the
// temporary folder, where every user may write, changes nothing; and two
// windows each keep the recording they made, whichever stopped last.
TEST (EngineRecorder, EachWindowKeepsItsOwnPracticeRecordingWhateverTheTemporaryFolderHolds)
{
    constexpr uid_t anotherUser = 1001;
    const struct
    {
        const char* what;
        bool link; // a symbolic link (to a file of the user's) stands there, else a file
        bool anotherUsers; // another user's, else the user's own
    } cases[] = {
        { "the user's own file of its name in the temporary folder", false, false },
        { "another user's file of its name there", false, true },
        { "another user's link of its name there", true, true },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.anotherUsers && ::geteuid() != 0)
            continue; // only root may make a file another user's

        RecorderRig r;
        // Where every user may write, as in /tmp, and what stood there before this window wrote its own.
        const auto shared = AppFolders::getTemporaryFolder();
        ASSERT_TRUE (shared.createDirectory());
        ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);
        const auto planted = shared.getChildFile ("tempo.MID");
        ::unlink (planted.getFullPathName().toRawUTF8());
        const auto mine = r.scratch.file ("mine.txt");
        ASSERT_TRUE (mine.replaceWithText ("the user's"));
        if (c.link)
            ASSERT_TRUE (mine.createSymbolicLink (planted, false));
        else
            ASSERT_TRUE (planted.replaceWithText ("planted"));
        if (c.anotherUsers)
            ASSERT_EQ (::lchown (planted.getFullPathName().toRawUTF8(), anotherUser, anotherUser), 0);

        // A second window beside the rig's.
        VornSource otherEngine (r.rig.library.scratch.folder());
        otherEngine.prepareToPlay (256, 48000.0);
        Window first { *r.rig.engine }, second { otherEngine };
        for (auto* window : { &first, &second })
            window->recordButton().setValue (true, false);
        first.play (1);
        second.play (3);
        for (auto* window : { &first, &second })
            window->recordButton().setValue (false, false);

        const auto firstFile = first.engine.getRecorder().getTemporaryRecordingFile();
        const auto secondFolder = second.engine.getRecorder().getTemporaryRecordingFile().getParentDirectory();
        EXPECT_TRUE (r.alerts.warnings.isEmpty()) << r.alerts.warnings.joinIntoString ("\n");
        EXPECT_NE (firstFile.getParentDirectory().getFullPathName(), secondFolder.getFullPathName());
        for (const auto& folder : { firstFile.getParentDirectory(), secondFolder })
        {
            struct stat info
            {
            };
            ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
            EXPECT_TRUE (S_ISDIR (info.st_mode));
            EXPECT_EQ (info.st_uid, ::geteuid());
            EXPECT_EQ (info.st_mode & 07777, 0700u) << std::oct << (info.st_mode & 07777);
        }

        for (auto [window, notes] : { std::pair { &first, 1 }, std::pair { &second, 3 } })
        {
            const auto kept = r.scratch.file (juce::String (notes) + " notes.mid");
            window->engine.getRecorder().saveTemporaryRecordingAs (kept.getFullPathName());
            EXPECT_EQ (notesIn (kept), notes);
        }

        struct stat info
        {
        };
        ASSERT_EQ (::lstat (planted.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (S_ISLNK (info.st_mode), c.link);
        EXPECT_EQ (info.st_uid, c.anotherUsers ? anotherUser : ::geteuid());
        EXPECT_EQ ((c.link ? mine : planted).loadFileAsString(), c.link ? "the user's" : "planted");

        otherEngine.releaseResources();
    }
}

TEST (EngineRecorder, OfflineRenderRecordsWhatIsHeardWithoutTheMetronome)
{
    RecorderRig r;
    juce::AudioBuffer<float> a, b;
    ASSERT_EQ (renderAndRecord (r, { "--seconds", "1.5", "--notes", "0.1:72", "--set", "METRONOME_ON=1" }, a, b), "");
    const int length = a.getNumSamples();
    EXPECT_GT (b.getRMSLevel (0, 0, length), 0.01f);
    b.addFrom (0, 0, a, 0, 0, length, -1.0f);
    EXPECT_GT (b.getMagnitude (0, 0, length), 0.01f); // the clicks are only in the output

    juce::String refused;
    const auto nowhere = r.scratch.file ("none/take.wav");
    EXPECT_NE (runOffline ({ "render", "--library", r.rig.engine->getLibraryPath(), "--seconds", "0.1", "--out",
                             r.scratch.file ("out.wav").getFullPathName(), "--record", nowhere.getFullPathName() },
                           refused),
               0);
    EXPECT_TRUE (refused.contains ("the recording cannot write \"" + nowhere.getFullPathName() + "\"")) << refused;
    EXPECT_EQ (timesSaid (refused, "No such file or directory"), 1) << refused;
}

// Every block is recorded, however fast the render outruns the recorder
// thread: at high rates and in long blocks the recording is the output,
// sample for sample (no metronome, both 24-bit, the note from the first
// block on).
TEST (EngineRecorder, OfflineRenderRecordsEveryBlockAtAnyRate)
{
    RecorderRig r;
    for (auto [rate, block] : { std::pair { "192000", "16384" }, std::pair { "384000", "4096" } })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + block);
        juce::AudioBuffer<float> a, b;
        ASSERT_EQ (renderAndRecord (r, { "--seconds", "2", "--notes", "0:72", "--rate", rate, "--block", block }, a, b),
                   "");
        const int length = a.getNumSamples();
        EXPECT_GT (b.getRMSLevel (0, 0, length), 0.01f);
        for (int c = 0; c < 2; ++c)
            b.addFrom (c, 0, a, c, 0, length, -1.0f);
        EXPECT_EQ (b.getMagnitude (0, length), 0.0f);
    }
}

// Silent before its first note and for 24 s between its notes, past the
// 10 s after which the blocks render nothing: the recording is the output,
// its notes where the output has them.
TEST (EngineRecorder, OfflineRenderRecordsItsSilencesAndEachNoteWhereItIsHeard)
{
    RecorderRig r;
    juce::AudioBuffer<float> heard, recorded;
    ASSERT_EQ (renderAndRecord (r, { "--rate", "48000", "--seconds", "30", "--notes", "0.5:70,1:-1,25:72,26:-1" },
                                heard, recorded),
               "");
    EXPECT_EQ (heard.getNumSamples(), 30 * 48000);
    const auto onsets = onsetsOf (heard, 48000.0), taken = onsetsOf (recorded, 48000.0);
    ASSERT_EQ (onsets.size(), 2u);
    EXPECT_NEAR (onsets[0], 0.5, 0.01);
    EXPECT_NEAR (onsets[1], 25.0, 0.01);
    ASSERT_EQ (taken.size(), onsets.size());
    for (size_t i = 0; i < onsets.size(); ++i)
        EXPECT_NEAR (taken[i], onsets[i], 0.002);
    const float difference = largestDifference (heard, recorded);
    EXPECT_TRUE (difference >= 0.0f && difference < 1.0e-6f) << "largest difference " << difference;
}

// A render whose recording cannot be written stops, saying why and naming
// what it kept, every time: it waits for the recorder thread to finish the
// take, however long ending the file kept takes (a slow disk). The limit
// (100 KiB, as `ulimit -f 100` sets it) or the full device stops the take
// within its first half second.
TEST (EngineRecorder, ARenderWhoseRecordingIsCutShortSaysWhyAndWhatItKeptEveryTime)
{
    RecorderRig r;
    const auto take = r.scratch.file ("take.wav"), kept = r.scratch.file ("take-unfinished.wav");
    const auto cutShort = "the recording cannot write \"" + take.getFullPathName()
        + "\": File too large; the take is kept as \"" + kept.getFullPathName() + "\"";
    const struct
    {
        const char* what;
        juce::String record, said;
        int runs;
        const char* slowPwrite = "0"; // milliseconds each write that ends a file kept waits
    } cases[] = {
        { "a file-size limit", take.getFullPathName(), cutShort, 20 },
        { "a file-size limit, the take slow to end", take.getFullPathName(), cutShort, 2, "1000" },
        { "a full device", "/dev/full", "the recording cannot write \"/dev/full\": No space left on device", 10 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::StringArray args { "render",   "--library",      r.rig.engine->getLibraryPath(),
                                       "--notes",  "0.05:72,0.8:-1", "--seconds",
                                       "1.0",      "--out",          "/dev/null",
                                       "--record", c.record };
        for (int run = 1; run <= c.runs; ++run)
        {
            SCOPED_TRACE ("run " + juce::String (run));
            juce::String output;
            const int status
                = runOfflineWithEnvironment ({ "LD_PRELOAD=" CORNAVOX_REFUSED_MOVES, preloadingAsanOptions(),
                                               "CORNAVOX_SLOW_PWRITE=" + juce::String (c.slowPwrite) },
                                             args, output, 100 * 1024);
            EXPECT_EQ (status, 1) << output;
            EXPECT_EQ (timesSaid (output, "render: " + c.said), 1) << output;
            EXPECT_EQ (timesSaid (output, "render: "), 1) << output;
            if (c.said == cutShort)
                EXPECT_TRUE (kept.deleteFile()) << "the take kept";
            EXPECT_FALSE (take.exists());
        }
    }
    EXPECT_EQ (r.scratch.folder().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST (EngineRecorder, OfflineRenderFailsWhenAWavFileCannotBeWrittenWhole)
{
    // At 8000 Hz a second is 32,000 bytes of 16-bit output and 48,000 of 24-bit recording.
    struct Case
    {
        const char* name;
        const char* bits;
        bool record;
        const char* failedFile;
        bool endingFails; // the write that ends the file kept fails too (an I/O error)
    };
    const Case cases[] = {
        { "the output outgrows the disk", "24", false, "out.wav", false },
        { "the recording outgrows the disk", "16", true, "render-take.wav", false },
        { "the output outgrows the disk, and cannot be ended", "24", false, "out.wav", true },
        { "the recording outgrows the disk, and cannot be ended", "16", true, "render-take.wav", true },
    };
    RecorderRig r;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = r.scratch.file ("out.wav"), take = r.scratch.file ("render-take.wav");
        ASSERT_TRUE (out.replaceWithText ("the previous output"));
        juce::StringArray args { "render",
                                 "--library",
                                 r.rig.engine->getLibraryPath(),
                                 "--rate",
                                 "8000",
                                 "--seconds",
                                 "1",
                                 "--notes",
                                 "0.1:72",
                                 "--bits",
                                 c.bits,
                                 "--out",
                                 out.getFullPathName() };
        if (c.record)
            args.addArray ({ "--record", take.getFullPathName() });

        // The limit as a user's shell sets it: the tool says why, and keeps
        // what it wrote under a name of its own, no hidden file left behind.
        juce::String output;
        const juce::TemporaryFile refusals;
        if (c.endingFails)
            EXPECT_EQ (runOfflineWithEnvironment ({ "LD_PRELOAD=" CORNAVOX_REFUSED_MOVES, preloadingAsanOptions(),
                                                    "CORNAVOX_REFUSE_PWRITE=" + juce::String (EIO),
                                                    "CORNAVOX_REFUSALS_LOG=" + refusals.getFile().getFullPathName() },
                                                  args, output, 40000),
                       1)
                << output;
        else
            EXPECT_EQ (runOfflineWithFileSizeLimit (40000, args, output), 1) << output;
        EXPECT_TRUE (output.contains ("cannot write \"" + r.scratch.file (c.failedFile).getFullPathName())) << output;
        EXPECT_EQ (timesSaid (output, "File too large"), 1) << "the failure is said once: " << output;
        EXPECT_FALSE (output.contains ("rendered")) << output;
        EXPECT_EQ (out.loadFileAsString(), "the previous output");
        EXPECT_FALSE (take.exists());
        const auto kept = r.scratch.file (c.failedFile).withFileExtension ("").getFullPathName() + "-unfinished.wav";
        // Named as what it holds: the recording is a take, the output is not.
        const juce::String keptAs = (c.record ? "the take is kept as \"" : "the render is kept as \"") + kept + "\"";
        EXPECT_EQ (timesSaid (output, keptAs), 1) << output;
        EXPECT_EQ (timesSaid (output, "kept as"), 1) << output;
        if (c.endingFails)
        {
            // Kept as it was written, and said to be so.
            EXPECT_TRUE (refusals.getFile().loadFileAsString().contains ("pwrite"));
            EXPECT_TRUE (output.contains (keptAs + ", but it could not be ended")) << output;
            EXPECT_EQ (juce::File (kept).getSize(), 40000);
        }
        else
        {
            // A WAV file of the whole 24-bit stereo frames written after its 104-byte header.
            EXPECT_FALSE (output.contains ("could not be ended")) << output;
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatReader> reader (
                format.createReaderFor (juce::File (kept).createInputStream().release(), true));
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->bitsPerSample, 24u);
            EXPECT_EQ (reader->lengthInSamples, (40000 - 104) / 6);
        }
        EXPECT_TRUE (juce::File (kept).deleteFile());
        EXPECT_EQ (r.scratch.folder().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    }
}
} // namespace cornavox::test
