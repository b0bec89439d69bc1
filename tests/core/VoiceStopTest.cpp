#include "EngineFixtures.h"
#include "effects/EffectSource.h"
#include "effects/Metronome.h"
#include "engine/BlockProcessor.h"
#include "engine/PresetLibrary.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace cornavox::test
{

namespace
{
constexpr double stopRate = 48000.0;
constexpr int stopBlockSize = 64;

int samples (double seconds)
{
    return juce::roundToInt (seconds * stopRate);
}

/** The engine at 48 kHz in blocks of 64, every sample it outputs kept, and
    the heap allocations its blocks make after the first. */
struct StopRig
{
    StopRig() { rig.number ("MIDI_HOLDTIME").setValue (0.02, false); }

    /** Renders count samples in blocks of at most 64, running the message loop
        after each block (for a while when paced, as a message thread keeps
        running while the audio device plays). */
    void render (int count, bool paced = false)
    {
        for (int done = 0; done < count;)
        {
            const int n = juce::jmin (stopBlockSize, count - done);
            block (n);
            if (paced)
                pumpMessages (1);
            done += n;
        }
    }

    /** Renders block after block until done() holds after one (at most ten
        seconds of sound); returns where that block began. */
    int renderUntil (const std::function<bool()>& done, bool paced = false)
    {
        for (int i = 0; i < samples (10.0) / stopBlockSize; ++i)
        {
            const int at = now();
            render (stopBlockSize, paced);
            if (done())
                return at;
        }
        ADD_FAILURE() << "what the stop waits for never came";
        return now();
    }

    int now() const { return static_cast<int> (out[0].size()); }

    /** The largest change from one sample to the next over [from, to), either channel. */
    float steepest (int from, int to) const
    {
        float most = 0.0f;
        for (auto& channel : out)
            for (int i = juce::jmax (1, from); i < juce::jmin (to, now()); ++i)
                most = juce::jmax (most,
                                   std::abs (channel[static_cast<size_t> (i)] - channel[static_cast<size_t> (i - 1)]));
        return most;
    }

    float peak (int from, int to) const
    {
        float most = 0.0f;
        for (auto& channel : out)
            for (int i = juce::jmax (0, from); i < juce::jmin (to, now()); ++i)
                most = juce::jmax (most, std::abs (channel[static_cast<size_t> (i)]));
        return most;
    }

    VornSource& engine() const { return *rig.engine; }
    VornBoolParameter& flag (const char* key) const { return rig.flag (key); }

    EngineRig rig { stopRate, stopBlockSize };
    std::vector<float> out[2];
    long allocations = 0;

private:
    void block (int n)
    {
        juce::AudioSourceChannelInfo region (&rig.output, 0, n);
        {
            AllocationCounter counter;
            rig.engine->getNextAudioBlock (region);
            if (now() > 0)
                allocations += counter.count() + counter.releases();
        }
        for (int c = 0; c < 2; ++c)
            out[c].insert (out[c].end(), rig.output.getReadPointer (c), rig.output.getReadPointer (c) + n);
        EngineRig::runMessages();
    }
};

/** Where a stop took effect (the first block it changed), and where what it
    waited on was over (the same sample for a stop that waits on nothing). */
struct Stopped
{
    int at, settled;
};

/** One way a voice stops: what makes it sound, the stop itself, whether the
    engine sounds again after it (a stop followed at once by a start), and
    whether the sound is a one-shot (stopped where it is loudest; else after
    60 ms of sound). */
struct StopKind
{
    const char* what;
    std::function<void (StopRig&)> setUp, start;
    std::function<Stopped (StopRig&)> stop;
    bool soundsAgain = false, oneShot = false;
};

Stopped now (StopRig& r, const std::function<void()>& action)
{
    action();
    return { r.now(), r.now() };
}

void playNote (StopRig& r)
{
    r.rig.send (chanterNoteOn (70));
}

/** The note released, the hold time runs out. */
Stopped holdTime (StopRig& r)
{
    r.rig.send (chanterNoteOff (70));
    const int at = r.renderUntil ([&r] { return r.engine().getBlockProcessor().isStopped(); });
    return { at, at };
}

/** The second voice heard alone: every melody note silent. */
void silenceMelody (StopRig& r)
{
    auto& chanter = r.engine().getChanter();
    for (int i = 0; i < chanter.getNumNotes(); ++i)
        chanter.getNote (0, i)->setGain (0.0f);
}

std::vector<StopKind> stopKinds()
{
    return {
        { "the chanter at the end of the hold time", [] (StopRig&) {}, playNote, holdTime },
        { "the chanter switched off", [] (StopRig&) {}, playNote,
          [] (StopRig& r) { return now (r, [&r] { r.engine().setChanterOn (false); }); } },
        { "the chanter and the drones by a MIDI panic", [] (StopRig&) {},
          [] (StopRig& r)
          {
              playNote (r);
              r.flag ("DRONE_ON").setValue (true, false);
          },
          [] (StopRig& r) { return now (r, [&r] { r.rig.send (juce::MidiMessage::allNotesOff (1)); }); } },
        { "the second voice with the chanter at the end of the hold time",
          [] (StopRig& r)
          {
              r.flag ("CHANTER_SECOND_ACTIVE").setValue (true, false);
              silenceMelody (r);
          },
          playNote, holdTime },
        { "the second voice switched off", silenceMelody,
          [] (StopRig& r)
          {
              r.flag ("CHANTER_SECOND_ACTIVE").setValue (true, false);
              playNote (r);
          },
          [] (StopRig& r) { return now (r, [&r] { r.flag ("CHANTER_SECOND_ACTIVE").setValue (false, false); }); } },
        { "the drones by their button", [] (StopRig&) {},
          [] (StopRig& r) { r.flag ("DRONE_ON").setValue (true, false); },
          [] (StopRig& r) { return now (r, [&r] { r.flag ("DRONE_ON").setValue (false, false); }); } },
        { "the drones by the automatic drones at the end of the hold time",
          [] (StopRig& r)
          {
              r.flag ("DRONE_AUTO_ON_OFF").setValue (true, false);
              silenceMelody (r);
          },
          playNote, holdTime },
        { "the drones by MIDI",
          // Redpipe - GHB Standard: note 46 on channel 2 holds the drones on.
          [] (StopRig& r) { r.rig.list ("MIDI_CHANTER_TYPE_DEFAULT").selectId (7, false); },
          [] (StopRig& r) { r.rig.send (juce::MidiMessage::noteOn (2, 46, (juce::uint8)100)); },
          [] (StopRig& r) { return now (r, [&r] { r.rig.send (juce::MidiMessage::noteOff (2, 46)); }); } },
        { "one drone switched off while the voice sounds",
          [] (StopRig& r)
          {
              r.flag ("DRONE_ON_1").setValue (false, false);
              r.flag ("DRONE_ON_3").setValue (false, false);
          },
          [] (StopRig& r)
          {
              r.flag ("DRONE_ON_2").setValue (true, false);
              r.flag ("DRONE_ON").setValue (true, false);
          },
          [] (StopRig& r) { return now (r, [&r] { r.flag ("DRONE_ON_2").setValue (false, false); }); } },
        { "the metronome switched off during a click", [] (StopRig&) {},
          [] (StopRig& r) { r.flag ("METRONOME_ON").setValue (true, false); },
          [] (StopRig& r) { return now (r, [&r] { r.flag ("METRONOME_ON").setValue (false, false); }); }, false, true },
        { "the valve noise switched off during a plop",
          // The valve sounds while the chanter does: here a chanter heard no more.
          [] (StopRig& r)
          {
              r.rig.number ("VALVE_VOLUME").setValue (1.0, false);
              silenceMelody (r);
          },
          [] (StopRig& r)
          {
              playNote (r);
              r.flag ("VALVE_ON").setValue (true, false);
              r.engine().getValve().noteOn (1, 0);
          },
          [] (StopRig& r) { return now (r, [&r] { r.flag ("VALVE_ON").setValue (false, false); }); }, false, true },
        { "the chanter and the drones by a preset change (reloading the preset)", [] (StopRig&) {},
          [] (StopRig& r)
          {
              playNote (r);
              r.flag ("DRONE_ON").setValue (true, false);
          },
          [] (StopRig& r)
          {
              const int at = r.now();
              r.engine().requestPreset (r.engine().getPresetLibrary().getCurrentId());
              const int settled = r.renderUntil ([&r] { return r.engine().getPendingPresetId() == -1; }, true);
              return Stopped { at, settled };
          },
          true },
        { "the chanter and the drones switched off and on again at once", [] (StopRig&) {},
          [] (StopRig& r)
          {
              playNote (r);
              r.flag ("DRONE_ON").setValue (true, false);
          },
          [] (StopRig& r)
          {
              return now (r,
                          [&r]
                          {
                              r.engine().setChanterOn (false);
                              r.flag ("DRONE_ON").setValue (false, false);
                              r.engine().setChanterOn (true);
                              r.flag ("DRONE_ON").setValue (true, false);
                          });
          },
          true },
        { "the chanter and the automatic drones muted",
          [] (StopRig& r) { r.flag ("DRONE_AUTO_ON_OFF").setValue (true, false); }, playNote,
          [] (StopRig& r) { return now (r, [&r] { r.flag ("CHT_MUTE").setValue (true, false); }); } },
        { "the chanter muted, then unmuted once silent, its note sounding throughout", [] (StopRig&) {}, playNote,
          [] (StopRig& r)
          {
              const int at = r.now();
              r.flag ("CHT_MUTE").setValue (true, false);
              r.renderUntil ([&r] { return r.peak (r.now() - stopBlockSize, r.now()) == 0.0f; });
              r.flag ("CHT_MUTE").setValue (false, false);
              return Stopped { at, r.now() };
          },
          true },
        { "the chanter at the end of the hold time, a new note in the next block", [] (StopRig&) {}, playNote,
          [] (StopRig& r)
          {
              const auto stopped = holdTime (r);
              r.rig.send (chanterNoteOn (72));
              return stopped;
          },
          true },
    };
}

/** Everything silent again, and the note released, for the next stop. */
void stopEverything (StopRig& r)
{
    r.rig.send (chanterNoteOff (70));
    r.rig.send (chanterNoteOff (72));
    r.engine().setChanterOn (false);
    for (auto* key : { "DRONE_ON", "METRONOME_ON", "VALVE_ON", "CHT_MUTE" })
        r.flag (key).setValue (false, false);
    r.render (samples (0.05));
}
} // namespace

// Each stop is rendered with the stop falling at every offset within a block
// (the sound before it lasts one sample longer each time) and the fade
// crossing the blocks after it at every offset too. No step may be steeper
// than the sound itself: the largest change from one sample to the next, from
// the last sample before the stop to 10 ms after what it waited on, is at most
// the steepest change of the same sound left to sound (for a stop followed by
// a start, of the sound started too). A fade multiplies the sound by a gain
// that falls a little at each sample, which can add a little (1 % at most
// here) where the waveform is steep and high at once; a step adds the whole
// value, 2.6 to 25 times the steepest change here. A stop that is not
// followed by a start leaves silence, and one that is sounds no louder than
// the sound itself: never the old and the new note at once in full.
TEST (VoiceStop, EveryStopFadesOutWithoutAStepAtEveryOffsetWithinABlock)
{
    constexpr float fadeAllowance = 1.02f;
    for (const auto& kind : stopKinds())
    {
        SCOPED_TRACE (kind.what);
        StopRig r;
        kind.setUp (r);
        r.render (samples (0.02));

        // The sound itself, left to sound (a one-shot to its end): how steep
        // and how loud it gets once it has begun, and where a one-shot is loudest.
        kind.start (r);
        const int from = r.now();
        r.render (samples (0.8));
        const int begun = from + (kind.oneShot ? 1 : samples (0.05));
        const float steepest = r.steepest (begun, r.now()), loudest = r.peak (from, r.now());
        int soundFor = samples (0.06);
        if (kind.oneShot)
            for (int i = from; i < r.now(); ++i)
                if (r.peak (i, i + 1) == loudest)
                    soundFor = i - from;
        stopEverything (r);

        float worst = 0.0f;
        int worstOffset = -1, mute = 0, loud = 0, unstopped = 0;
        for (int offset = 0; offset < stopBlockSize; ++offset)
        {
            kind.start (r);
            const int length = soundFor + offset;
            r.render (length);
            const auto stopped = kind.stop (r);
            r.render (stopped.settled + samples (0.05) - r.now());

            const int checkedTo = stopped.settled + samples (0.01);
            mute += r.peak (stopped.at - juce::jmin (samples (0.01), length), stopped.at) < 0.001f ? 1 : 0;
            float allowed = steepest, around = loudest;
            if (kind.soundsAgain)
            {
                // The sound started again may be another note: as steep and as loud as it gets too.
                allowed = juce::jmax (allowed, r.steepest (checkedTo + samples (0.02), checkedTo + samples (0.04)));
                around = juce::jmax (around, r.peak (checkedTo + samples (0.02), checkedTo + samples (0.04)));
                loud += r.peak (stopped.at, checkedTo) > 1.02f * around ? 1 : 0;
            }
            else
            {
                unstopped += r.peak (checkedTo, r.now()) > 0.0f ? 1 : 0;
            }

            const float ratio = r.steepest (stopped.at, checkedTo) / allowed;
            if (ratio > worst)
            {
                worst = ratio;
                worstOffset = offset;
            }
            stopEverything (r);
        }

        EXPECT_EQ (r.allocations, 0) << "heap allocations or frees in the blocks";
        EXPECT_EQ (mute, 0) << "offsets at which nothing sounded before the stop";
        EXPECT_EQ (unstopped, 0) << "offsets at which the stop left sound behind";
        EXPECT_EQ (loud, 0) << "offsets at which the start after the stop sounded louder than the sound around it";
        EXPECT_LE (worst, fadeAllowance) << "the largest step is " << worst
                                         << " times the steepest change of the sound, at offset " << worstOffset;
    }
}
} // namespace cornavox::test
