#include "EngineFixtures.h"
#include "effects/EffectChain.h"
#include "engine/EngineTuning.h"
#include "engine/BlockProcessor.h"
#include "engine/LibraryCollection.h"
#include "engine/PresetLibrary.h"
#include "engine/PresetLoader.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "midi/MidiMapper.h"
#include "support/ParameterProbes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace cornavox::test
{

namespace
{
/** Records warnings; each one (they come in the middle of a preset load)
    also runs an audio block and records how loud it was. */
struct BlockOnWarning final : Alerts::Presenter
{
    BlockOnWarning() { Alerts::setPresenter (this); }
    ~BlockOnWarning() override { Alerts::setPresenter (nullptr); }

    void showWarning (const Message& title, const Message& text) override
    {
        texts.add (title.inEnglish() + ": " + text.inEnglish());
        if (rig == nullptr)
            return;
        rig->output.clear();
        rig->block();
        loudest = std::max (loudest, rig->output.getMagnitude (0, rig->blockSize));
        ++blocks;
    }
    bool askOkCancel (const Message&, const Message&, const Message&, const Message&) override { return false; }

    EngineRig* rig = nullptr;
    juce::StringArray texts;
    float loudest = 0.0f;
    int blocks = 0;
};

/** The blocks of a device on a thread of its own, rendered one after the
    other until stop(), on an engine whose preset "Test Pipes" has a GAIN of
    1 and whose request loads one of another gain. Per block (the first
    capacity ones): whether it began before the load (no loading mark, the
    gain of 1 still in force) and the loudest of its last samples. With
    heldAtTheFade, the thread is held up before the first block asked to
    fade the sound out, until release() or stop(), as a busy machine or a
    sound server held up holds a device's thread. */
class DeviceThread
{
public:
    static constexpr int capacity = 1 << 20, tail = 16;

    explicit DeviceThread (EngineRig& rig, bool heldAtTheFade = false)
        : engine (*rig.engine)
        , gain (rig.number ("GAIN"))
        , blockSize (rig.blockSize)
        , held (heldAtTheFade)
        , thread ([this] { run(); })
    {
    }

    ~DeviceThread() { stop(); }

    int blocks() const { return count.load(); }
    bool hasLoaded() const { return gain.getValue() != 1.0 && !engine.isLoadingPreset(); }

    /** How long the thread has been held up, 0 until it is, and once released. */
    double heldMilliseconds() const
    {
        const double since = heldSince.load();
        return since > 0.0 ? juce::Time::getMillisecondCounterHiRes() - since : 0.0;
    }

    void release() { releaseEvent.signal(); }

    /** Ends the thread, held up or not, without another block. */
    void stop()
    {
        stopping.store (true);
        releaseEvent.signal();
        if (thread.joinable())
            thread.join();
    }

    int lastBlockBeforeTheLoad() const
    {
        for (int i = std::min (blocks(), capacity); --i >= 0;)
            if (beforeTheLoad[(size_t)i] != 0)
                return i;
        return -1;
    }
    float endLevel (int block) const { return level[(size_t)block]; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int i = 0; !stopping.load(); ++i)
        {
            if (held && engine.getBlockProcessor().isSilenceRequested())
            {
                held = false;
                heldSince.store (juce::Time::getMillisecondCounterHiRes());
                releaseEvent.wait();
                heldSince.store (0.0);
                if (stopping.load())
                    return;
            }
            const bool before = !engine.isLoadingPreset() && gain.getValue() == 1.0;
            juce::AudioSourceChannelInfo region (&buffer, 0, blockSize);
            engine.getNextAudioBlock (region);
            if (i < capacity)
            {
                beforeTheLoad[(size_t)i] = before;
                level[(size_t)i] = buffer.getMagnitude (blockSize - tail, tail);
            }
            count.store (i + 1);
        }
    }

    VornSource& engine;
    VornDoubleParameter& gain;
    const int blockSize;
    bool held;
    std::vector<char> beforeTheLoad = std::vector<char> (capacity);
    std::vector<float> level = std::vector<float> (capacity);
    std::atomic<int> count { 0 };
    std::atomic<bool> stopping { false };
    std::atomic<double> heldSince { 0.0 };
    juce::WaitableEvent releaseEvent;
    std::thread thread;
};

/** Sets every kind of preset content away from its default. */
void changeEverything (EngineRig& rig)
{
    rig.number ("GAIN").setValue (2.5, false);
    rig.number ("BALANCE").setValue (0.5, false);
    rig.number ("TONE").setValue (2.0, false);
    rig.flag ("VALVE_ON").setValue (true, false);
    rig.number ("VALVE_VOLUME").setValue (0.25, false);
    rig.flag ("CHANTER_SECOND_ACTIVE").setValue (true, false);
    rig.number ("DRONE_PAN_3").setValue (0.4, false);
    rig.flag ("REV_CHT_ON").setValue (true, false);
    rig.flag ("DELAY_ON").setValue (true, false);
    rig.number ("FLANGER_MIX").setValue (30.0, false);
    rig.flag ("HUMANIZE_ON").setValue (true, false);
    rig.flag ("TEMPERED").setValue (true, false);
}

/** Waits for the preset "Loud", asked for at the device's block requestedAt,
    to load, and for one block at least after it; then stops the device and
    checks that the drones sounded when it was asked for and that the last
    block before the load had faded them out. */
void expectLoadedOnceFaded (EngineRig& rig, DeviceThread& device, int requestedAt)
{
    const bool loaded = pumpMessagesUntil ([&] { return device.hasLoaded(); });
    const int loadedAt = device.blocks();
    pumpMessagesUntil ([&] { return device.blocks() > loadedAt; });
    device.stop();
    ASSERT_TRUE (loaded);
    EXPECT_EQ (rig.text ("PRESET_NAME"), "Loud");

    ASSERT_LT (loadedAt, device.blocks()) << "a block ran after the load";
    ASSERT_LE (device.blocks(), DeviceThread::capacity);
    const int lastBefore = device.lastBlockBeforeTheLoad();
    ASSERT_GE (lastBefore, requestedAt);
    EXPECT_GT (device.endLevel (requestedAt - 1), 0.0f) << "the drones sounded when it was asked for";
    EXPECT_EQ (device.endLevel (lastBefore), 0.0f) << "the last block before the load had faded out";
}
} // namespace

TEST (EnginePreset, SavedThenLoadedThePresetIsSavedAlike)
{
    EngineRig rig;
    changeEverything (rig);
    auto saved = rig.engine->createPresetXml();
    EXPECT_EQ (saved->getIntAttribute ("VERSION"), 3);
    EXPECT_EQ (saved->getDoubleAttribute ("GAIN"), 2.5);
    EXPECT_EQ (saved->getIntAttribute ("GLOBALTRANSPOSITION"), 2);
    EXPECT_EQ (saved->getIntAttribute ("VALVEON"), 1);

    // Back to the stored preset, then the saved one again.
    rig.engine->loadPresetById (1001);
    EXPECT_NE (rig.engine->createPresetXml()->toString(), saved->toString());
    ASSERT_TRUE (rig.engine->loadPreset (*saved));
    EXPECT_EQ (rig.engine->createPresetXml()->toString(), saved->toString());
    EXPECT_FALSE (rig.flag ("PRESET_MODIFIED").getValue());
    EXPECT_EQ (rig.engine->getChanter().getTransposition(), 2);
}

TEST (EnginePreset, AttributesOfOlderPresetsAndDefaults)
{
    EngineRig rig;
    juce::XmlElement preset ("PRESET");
    preset.setAttribute ("CHANTERGAIN", 0.4);
    preset.setAttribute ("HUMANIZEON", "1");
    preset.setAttribute ("HUMANIZERATE", 12.0);
    preset.setAttribute ("IMAGE", "../../elsewhere/pipes.png");
    ASSERT_TRUE (rig.engine->loadPreset (preset));

    EXPECT_NEAR (rig.number ("BALANCE").getValue(), 0.8, 1e-9);
    EXPECT_EQ (rig.text ("PRESET_NAME"), "DEFAULT");
    EXPECT_EQ (rig.number ("GAIN").getValue(), 1.0);
    EXPECT_EQ (rig.text ("PRESET_IMAGE"), "pipes.png"); // pictures are named inside the library only
    EXPECT_TRUE (rig.flag ("HUMANIZE_ON").getValue());
    EXPECT_EQ (rig.number ("HUMANIZE_RATE").getValue(), 12.0);

    // Without a picture: the chanter's instrument chooses one.
    preset.removeAttribute ("IMAGE");
    ASSERT_TRUE (rig.engine->loadPreset (preset));
    EXPECT_EQ (rig.text ("PRESET_IMAGE"), "ghb.png");

    // A factor that is not a positive number refuses the preset and keeps the tuning as it is.
    preset.setAttribute ("GLOBALPITCH", -3.0);
    EXPECT_FALSE (rig.engine->loadPreset (preset));
    EXPECT_EQ (rig.engine->getTuning().getFactor(), 1.0);
}

TEST (EnginePreset, APresetWhoseDronesAreMissingBringsThePreviousOneBack)
{
    BlockOnWarning alerts;
    EngineRig rig (48000.0, 256, addBrokenPreset);
    auto& library = rig.engine->getPresetLibrary();
    ASSERT_EQ (library.getPresetName (2001), "Broken");
    ASSERT_EQ (rig.text ("PRESET_NAME"), "Test Pipes");

    rig.number ("GAIN").setValue (3.0, false);
    rig.flag ("DRONE_ON").setValue (true, false);
    rig.block ({ chanterNoteOn (70) });
    rig.play (0.05);
    ASSERT_GT (rig.output.getMagnitude (0, rig.blockSize), 0.01f);

    alerts.rig = &rig;
    rig.engine->loadPresetById (2001);
    alerts.rig = nullptr;

    EXPECT_TRUE (alerts.texts.joinIntoString ("\n").contains ("Note or instrument not found"));
    EXPECT_GT (alerts.blocks, 0);
    EXPECT_EQ (alerts.loudest, 0.0f); // the blocks are silent while a preset loads
    EXPECT_EQ (library.getCurrentId(), 1001);
    EXPECT_EQ (rig.text ("PRESET_NAME"), "Test Pipes");
    EXPECT_EQ (rig.text ("PRESET_FOLDER"), "Test");
    EXPECT_EQ (rig.list ("PRESET_LIST").getSelectedId(), 1001);
    EXPECT_EQ (rig.list ("PRESET_CHOOSER_LIST").getSelectedId(), 1001);
    EXPECT_EQ (rig.number ("GAIN").getValue(), 1.0); // the stored preset, reloaded
    EXPECT_EQ (rig.engine->getDrones().getNumNotes(), 3);
    EXPECT_FALSE (rig.engine->isLoadingPreset());

    // The note being played goes on with the preset loaded again.
    rig.block();
    EXPECT_EQ (rig.note ("CURRENT_NOTE").getValue(), 70);
    EXPECT_GT (rig.output.getMagnitude (0, rig.blockSize), 0.01f);

    rig.engine->loadPresetById (2002);
    EXPECT_EQ (rig.text ("PRESET_NAME"), "Loud");
    EXPECT_EQ (rig.number ("GAIN").getValue(), 2.0);
    EXPECT_EQ (rig.list ("PRESET_LIST").getSelectedId(), 2002);
}

// Without a device, or with one that has begun no block since it started,
// no block sees a request: the message thread loads it all the same. Only the
// last of two requests loads, and asking again for the loaded preset reloads
// it, dropping the changes.
TEST (EnginePreset, APresetRequestedWhileNoBlockRunsLoads)
{
    for (const bool deviceStopped : { true, false })
    {
        SCOPED_TRACE (deviceStopped ? "the device has stopped" : "the device has begun no block");
        EngineRig rig (48000.0, 256, addBrokenPreset);
        auto& engine = *rig.engine;
        if (deviceStopped)
            engine.releaseResources();
        rig.number ("GAIN").setValue (3.0, false);

        engine.requestPreset (3001);
        engine.requestPreset (2002);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.text ("PRESET_NAME") == "Loud"; }));
        EXPECT_EQ (engine.getPendingPresetId(), -1);
        EXPECT_EQ (rig.number ("GAIN").getValue(), 2.0);

        rig.number ("GAIN").setValue (3.0, false);
        EXPECT_TRUE (rig.flag ("PRESET_MODIFIED").getValue());
        engine.requestPreset (2002);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.number ("GAIN").getValue() == 2.0; }));
        EXPECT_FALSE (rig.flag ("PRESET_MODIFIED").getValue());
        EXPECT_FALSE (engine.isLoadingPreset());
        // What the blocks were asked for is over: the sound fades back in.
        EXPECT_FALSE (engine.getBlockProcessor().isSilenceRequested());
    }
}

// Without a device no block takes what the MIDI inputs send: a program change
// chooses its preset all the same.
TEST (EnginePreset, AProgramChangeWithoutADeviceLoadsItsPreset)
{
    EngineRig rig;
    auto& engine = *rig.engine;
    engine.releaseResources();
    engine.setProgramNumberForPreset ("Archive Pipes", 3);
    rig.send (chanterNoteOn (70));
    rig.send (juce::MidiMessage::programChange (1, 2));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.text ("PRESET_NAME") == "Archive Pipes"; }));
    EXPECT_EQ (engine.getPendingPresetId(), -1);
}

// A request of the message thread while the device's blocks run on their own
// thread: the sound fades out first, and the load starts only once it has.
TEST (EnginePreset, APresetRequestedWhileTheDeviceRendersLoadsOnceTheSoundHasFadedOut)
{
    EngineRig rig (48000.0, 64, addBrokenPreset); // the fade spans four blocks
    auto& engine = *rig.engine;
    engine.setDronesOn (true, false);
    ASSERT_EQ (rig.number ("GAIN").getValue(), 1.0);
    DeviceThread device (rig);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return device.blocks() > 100; }, 60000));
    const int requestedAt = device.blocks();
    engine.requestPreset (2002);
    expectLoadedOnceFaded (rig, device, requestedAt);
}

// A device whose thread is held up for longer than a load waits for a block
// (a busy machine, a sound server held up) still runs: its blocks come late,
// and the sound they left goes on with the next one. The load waits for them
// to fade it out, however late, rather than load over it; only the device's
// stop says that no block will come, and the load then goes on without them.
TEST (EnginePreset, APresetRequestedWhileTheDevicesThreadIsHeldUpWaitsForItsBlocksOrItsStop)
{
    for (const bool deviceStops : { false, true })
    {
        SCOPED_TRACE (deviceStops ? "the device stops while its thread is held up" : "its thread goes on");
        EngineRig rig (48000.0, 64, addBrokenPreset);
        auto& engine = *rig.engine;
        engine.setDronesOn (true, false);
        DeviceThread device (rig, true);

        ASSERT_TRUE (pumpMessagesUntil ([&] { return device.blocks() > 100; }, 60000));
        const int requestedAt = device.blocks();
        engine.requestPreset (2002);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return device.heldMilliseconds() > 0.0; }, 60000));
        // Held for twice as long as a load waits for a block, the timer trying meanwhile.
        pumpMessagesUntil (
            [&] { return device.hasLoaded() || device.heldMilliseconds() > 2 * PresetLoader::maxWaitMilliseconds; },
            60000);
        EXPECT_FALSE (device.hasLoaded()) << "loaded while the device's thread was held up";
        EXPECT_EQ (rig.text ("PRESET_NAME"), "Test Pipes");
        EXPECT_EQ (engine.getPendingPresetId(), 2002);

        if (deviceStops)
        {
            // A stopped device calls no block any more, then says it stopped.
            device.stop();
            engine.releaseResources();
            EXPECT_TRUE (pumpMessagesUntil ([&] { return device.hasLoaded(); }));
            EXPECT_EQ (rig.text ("PRESET_NAME"), "Loud");
            continue;
        }

        device.release();
        expectLoadedOnceFaded (rig, device, requestedAt);
    }
}

// A message loop held up for a few hundred milliseconds gets the framework's
// timer to fire twice in a row, with no block between the two tries: the
// second must not take the missing block for blocks that have stopped and
// load over the sound before it has faded out.
TEST (EnginePreset, ATimerFiringTwiceInARowLoadsOnlyOnceTheBlocksHaveFadedTheSound)
{
    EngineRig rig (48000.0, 64);
    auto& engine = *rig.engine;
    engine.setDronesOn (true, false);
    for (int i = 0; i < 40; ++i)
        rig.block();
    ASSERT_GT (rig.output.getMagnitude (0, rig.blockSize), 0.0f);

    PresetLoader loader (engine);
    const int id = engine.getPresetLibrary().getCurrentId();
    loader.requestPreset (id);
    EXPECT_FALSE (loader.loadPendingPreset());
    EXPECT_FALSE (loader.loadPendingPreset());
    EXPECT_EQ (loader.getPendingId(), id);

    for (int i = 0; i < 200 && !engine.getBlockProcessor().isSilenced(); ++i)
        rig.block();
    ASSERT_TRUE (engine.getBlockProcessor().isSilenced());
    rig.block();
    EXPECT_EQ (rig.output.getMagnitude (0, rig.blockSize), 0.0f) << "the sound has faded out when it loads";
    EXPECT_TRUE (loader.loadPendingPreset());
    EXPECT_EQ (loader.getPendingId(), -1);
}

// Program 3, then program 1 (the preset in force) while the first one's load
// waits, on the device's path: the blocks on a thread of their own, the load
// on the message thread. The last change counts: program 3's preset never
// loads (the unsaved gain stays), and the sound, faded out or not, comes back.
TEST (EnginePreset, AProgramChangeNamingThePresetInForceCancelsTheLoadStillPending)
{
    struct Case
    {
        const char* when;
        bool duringTheFade; // else before the load's timer has fired
    };
    for (auto [when, duringTheFade] :
         { Case { "while the load waits for its timer", false }, Case { "once the fade-out has begun", true } })
    {
        SCOPED_TRACE (when);
        EngineRig rig (48000.0, 64); // the fade spans four blocks
        auto& engine = *rig.engine;
        auto& processor = engine.getBlockProcessor();
        engine.setProgramNumberForPreset ("Test Pipes", 1);
        engine.setProgramNumberForPreset ("Archive Pipes", 3);
        const int archive = engine.getPresetLibrary().findPresetId ("Archive Pipes");
        ASSERT_GT (archive, 0);
        engine.setDronesOn (true, false);
        rig.number ("GAIN").setValue (3.0, false);
        ASSERT_TRUE (rig.flag ("PRESET_MODIFIED").getValue());
        for (int i = 0; i < 40; ++i)
            rig.block();
        ASSERT_GT (rig.output.getMagnitude (0, rig.blockSize), 0.0f);

        std::atomic<bool> stop { false }, secondSent { false };
        std::atomic<float> level { 0.0f }, levelBefore { 0.0f };
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, rig.blockSize);
                rig.send (juce::MidiMessage::programChange (1, 2));
                while (!stop.load())
                {
                    const bool now
                        = duringTheFade ? processor.isSilenceRequested() : engine.getPendingPresetId() == archive;
                    if (now && !secondSent.load())
                    {
                        levelBefore.store (level.load());
                        rig.send (juce::MidiMessage::programChange (1, 0));
                        secondSent.store (true);
                    }
                    juce::AudioSourceChannelInfo region (&buffer, 0, rig.blockSize);
                    engine.getNextAudioBlock (region);
                    level.store (buffer.getMagnitude (0, 0, rig.blockSize));
                }
            });

        // Done once nothing is pending and no load runs after the second change.
        EXPECT_TRUE (pumpMessagesUntil (
            [&] { return secondSent.load() && engine.getPendingPresetId() == -1 && !engine.isLoadingPreset(); },
            60000));
        EXPECT_TRUE (pumpMessagesUntil (
            [&] { return !processor.isSilenceRequested() && level.load() >= 0.5f * levelBefore.load(); }))
            << "the sound fades back in";
        stop.store (true);
        audio.join();

        EXPECT_GT (levelBefore.load(), 0.0f);
        EXPECT_EQ (rig.text ("PRESET_NAME"), "Test Pipes");
        EXPECT_EQ (rig.number ("GAIN").getValue(), 3.0) << "no preset was loaded";
        EXPECT_TRUE (rig.flag ("PRESET_MODIFIED").getValue());
    }
}

TEST (EnginePreset, LoadingWhileTheAudioThreadRendersIsSafe)
{
    RecordedAlerts alerts;
    EngineRig rig (48000.0, 128, addBrokenPreset);
    auto& engine = *rig.engine;
    engine.setDronesOn (true, false);
    rig.note ("NEXT_NOTE").setValue (70, false);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            while (!stop.load())
            {
                juce::AudioSourceChannelInfo region (&buffer, 0, 128);
                engine.getNextAudioBlock (region);
                ++blocks;
            }
        });

    // The loads come while the audio thread renders: on a busy machine its
    // first block can take longer than all of them.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return blocks.load() > 0; }, 60000));
    const int ids[] = { 1001, 3001, 2002, 2001 };
    for (int i = 0; i < 40; ++i)
        engine.loadPresetById (ids[i % 4]);

    stop.store (true);
    audio.join();
    EXPECT_EQ (rig.text ("PRESET_NAME"), "Loud"); // the last request (2001) failed and fell back
}

TEST (EnginePreset, AnEmptyLibraryGivesASilentEngineWithTheStoredLibrariesOnly)
{
    ScratchFolder empty;
    FreshModel::clearConfiguration();
    ApplicationModel model (VornSource::applicationCompanions (empty.folder()));
    VornSource engine (empty.folder());

    EXPECT_EQ (engine.getLibraries().size(), 3); // the folder itself, the valve and the metronome
    EXPECT_EQ (engine.getChanter().getNumInstruments(), 0);
    EXPECT_EQ (engine.getDrones().getNumInstruments(), 0);
    EXPECT_EQ (engine.getPresetLibrary().getNumFolders(), 0);
    EXPECT_FALSE (engine.isLoadingPreset());

    // Without a chanter there is no A to tune to: the factor stays.
    engine.getParameters().requireParameter<VornBoolParameter> ("LA440").setValue (true, false);
    EXPECT_EQ (engine.getTuning().getFactor(), 1.0);

    engine.prepareToPlay (256, 48000.0);
    engine.getParameters().requireParameter<VornNoteParameter> ("NEXT_NOTE").setValue (70, false);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::AudioSourceChannelInfo region (&buffer, 0, 256);
    engine.getNextAudioBlock (region);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    engine.releaseResources();
}

TEST (EnginePreset, AnotherPresetsEffectsOrVoicesAreCopiedIntoTheCurrentSound)
{
    EngineRig rig;
    auto& library = rig.engine->getPresetLibrary();
    auto& chanter = rig.engine->getChanter();
    auto& drones = rig.engine->getDrones();
    auto& mapper = rig.engine->getMidiMapper();
    auto& modified = rig.flag ("PRESET_MODIFIED");
    auto mode = [&] { return mapper.getChanterModes()[mapper.getCurrentModeIndex()].getId(); };

    // A preset of its own: an echo, a sharper fourth note, a flatter third drone, chanter mode 3.
    const double note = chanter.getNaturalFrequency (3), drone = drones.getNaturalFrequency (2);
    rig.flag ("DELAY_ON").setValue (true, false);
    rig.number ("DELAY_TIME").setValue (0.25, false);
    chanter.setNaturalFrequency (3, note * 1.01);
    drones.setNaturalFrequency (2, drone * 0.99);
    mapper.selectChanterMode (3);
    ASSERT_TRUE (library.savePresetAs ("Echoes", -1, "Mine", false, true, false));
    const int echoes = library.findPresetId ("Echoes"), archive = library.findPresetId ("Archive Pipes"),
              plain = library.findPresetId ("Test Pipes");

    // Its effects only.
    rig.engine->loadPresetById (plain);
    ASSERT_FALSE (rig.flag ("DELAY_ON").getValue());
    rig.engine->applyPresetEffects (echoes);
    EXPECT_TRUE (rig.flag ("DELAY_ON").getValue());
    EXPECT_EQ (rig.number ("DELAY_TIME").getValue(), 0.25);
    EXPECT_DOUBLE_EQ (chanter.getNaturalFrequency (3), note);
    EXPECT_EQ (mode(), 0);
    EXPECT_TRUE (modified.getValue());

    // A preset without effect elements leaves every effect as it is.
    rig.flag ("FLANGER_ON").setValue (true, false);
    rig.engine->applyPresetEffects (archive);
    EXPECT_TRUE (rig.flag ("FLANGER_ON").getValue());
    EXPECT_TRUE (rig.flag ("DELAY_ON").getValue());

    // Its scale, drone chord and mode only, on the instruments in use.
    rig.engine->loadPresetById (plain);
    rig.engine->applyPresetVoices (echoes);
    // Pitches are stored in single precision; the drones follow FOND_TUNING, kept to 0.01 Hz.
    EXPECT_NEAR (chanter.getNaturalFrequency (3), note * 1.01, note * 1.0e-7);
    EXPECT_NEAR (drones.getNaturalFrequency (2), drone * 0.99, drone * 1.0e-4);
    EXPECT_EQ (mode(), 3);
    EXPECT_FALSE (rig.flag ("DELAY_ON").getValue());
    const auto& tuning = rig.engine->getTuning();
    EXPECT_NEAR (rig.number ("FOND_TUNING").getValue(), tuning.getFundamentalFrequency() * tuning.getFactor(), 0.01);
    EXPECT_TRUE (modified.getValue());
    EXPECT_FALSE (rig.engine->isLoadingPreset());

    // No such preset: nothing happens.
    modified.setValue (false, true);
    rig.engine->applyPresetEffects (9999);
    rig.engine->applyPresetVoices (9999);
    EXPECT_FALSE (modified.getValue());
}
} // namespace cornavox::test
