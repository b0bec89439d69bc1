/*
 * Drives the application's audio device manager end to end on test drivers, with one test on a
 * dummy JACK server. Each test sets a TemporaryHome so its settings files start apart, opens a
 * Session that makes the manager for its lifetime, and acts as the hardware screen would, by
 * selecting ids in the global list parameters the manager fills. It then checks the open test
 * device, the settings file's text and the alerts recorded on the way. The rules covered are the
 * first start's buffer choice, reading and keeping aside settings, reporting failed reads, failed
 * saves and a start with no sound, stopping the device before any close, refused rates, MIDI
 * inputs and the CPU meter.
 */
#include "ShellFixtures.h"
#include "SmokeHarness.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cornavox::test
{

namespace
{
// Every other field keeps TestDeviceSpec's defaults, which the lists below show as buffers of 64,
// 128 and 256 samples and rates of 44100 and 48000 Hz.
const TestDeviceSpec stereo { "Stereo" };
// Offers only 256 and 512 samples and starts at 512; even 256 / 44100 = 5.8 ms, so the first-start
// rule finds nothing short enough.
const TestDeviceSpec largeBuffers { "Large Buffers", { 256, 512 }, 512 };
// Its 96-sample buffer lasts 96 / 44100 = 2.2 ms, the last size within 3 ms, so a first start
// moves off the 512 it opens with.
const TestDeviceSpec oneSmallBuffer { "One Small Buffer", { 32, 96, 512 }, 512 };

/** The device manager from start-up to shut-down, on the application-wide
    model (made here unless an engine's rig has made it). */
struct Session
{
    explicit Session (VornAudioDeviceManager::Options options)
    {
        // The model is made only when no parameter manager is shared yet, so a test that builds an
        // engine rig first reuses that rig's model.
        if (VornParameterManager::getShared() == nullptr)
            model = std::make_unique<ApplicationModel>();
        VornAudioDeviceManager::createInstance (std::move (options));
    }
    // The destructor body runs before the model member is destroyed, so the manager is deleted
    // while the model still exists.
    ~Session() { VornAudioDeviceManager::deleteInstance(); }

    VornAudioDeviceManager& manager() const { return *VornAudioDeviceManager::instance(); }

    std::unique_ptr<ApplicationModel> model;
};

VornStringEnumParameter& list (const char* key)
{
    return VornParameterManager::requireGlobalParameter<VornStringEnumParameter> (key);
}

/** "id text | id text ... [selected id]" */
juce::String deviceShown (const char* key)
{
    auto& l = list (key);
    juce::StringArray items;
    for (int i = 0; i < l.getNumItems(); ++i)
        items.add (juce::String (l.getItemId (i)) + " " + l.getItemText (i));
    // A list with no items reads as just the selection, as in " [-1]" when nothing is selected.
    return items.joinIntoString (" | ") + " [" + juce::String (l.getSelectedId()) + "]";
}

/** The settings file's text, or "(none)". */
juce::String settingsText()
{
    auto file = VornAudioDeviceManager::getSettingsFile();
    // Returning "(none)" for a missing file lets a before and after comparison also catch a file
    // being created.
    return file.existsAsFile() ? file.loadFileAsString() : "(none)";
}

void writeSettings (const juce::File& file, const juce::String& text)
{
    // The folder may not exist yet in a fresh home, so it is made before writing.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
}

/** Device manager options with JACK as the one driver. */
VornAudioDeviceManager::Options jackDevices()
{
    auto options = testDevices ({});
    // Replacing the test driver rather than adding to it leaves JACK as the only device type.
    options.addDeviceTypes = [] (juce::AudioDeviceManager& manager)
    {
        manager.addAudioDeviceType (
            std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
    };
    return options;
}

/** A client of the test's own on a JACK server that counts the clients named
    Cornavox (Cornavox, Cornavox-01...) that open on the server after it. */
class CornavoxClients
{
public:
    explicit CornavoxClients (const juce::String& server)
        : serverName (server.toStdString())
    {
        jack_status_t status {};
        // The counter never starts a server and joins the one named, so it counts only on the
        // server the test started.
        client = jack_client_open ("counter", jack_options_t (JackNoStartServer | JackServerName), &status,
                                   serverName.c_str());
        // The registration callback is set before activation, as JACK requires; a client that
        // fails to activate is closed and cleared, so isCounting reports false.
        if (client != nullptr)
            jack_set_client_registration_callback (client, registered, this);
        if (client != nullptr && jack_activate (client) != 0)
            jack_client_close (std::exchange (client, nullptr));
    }

    ~CornavoxClients()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    bool isCounting() const { return client != nullptr; }

    /** How many have opened so far, once the server has told of every client
        opened before this call (a client opened and closed here comes after
        them); -1 when that one is not told within 30 s. */
    int openedSoFar()
    {
        // Each call opens and at once closes a new marker, mark-1, mark-2 and so on; as the server
        // tells registrations in order, once marksTold reaches marksOpened every Cornavox client
        // opened before the call has been counted.
        const auto mark = "mark-" + std::to_string (++marksOpened);
        jack_status_t status {};
        auto* marker = jack_client_open (mark.c_str(), jack_options_t (JackNoStartServer | JackServerName), &status,
                                         serverName.c_str());
        if (marker == nullptr)
            return -1;
        jack_client_close (marker);
        // On the third call, for example, marksOpened is 3 and the wait ends when the third marker
        // is told, or after 30000 ms with -1.
        return waitUntil ([this] { return marksTold.load() == marksOpened; }, 30000) ? cornavoxes.load() : -1;
    }

private:
    // Runs on JACK's own thread, which is why both counts are atomic; unregistrations are ignored,
    // so the counts only grow.
    static void registered (const char* name, int registering, void* self)
    {
        auto& counter = *static_cast<CornavoxClients*> (self);
        const juce::String text (name);
        // Names such as Cornavox-01 also start with Cornavox and are counted.
        if (registering != 0 && text.startsWith ("Cornavox"))
            ++counter.cornavoxes;
        if (registering != 0 && text.startsWith ("mark-"))
            ++counter.marksTold;
    }

    const std::string serverName;
    jack_client_t* client = nullptr;
    std::atomic<int> cornavoxes { 0 }, marksTold { 0 };
    // Touched only by openedSoFar on the test's thread, so it is a plain int.
    int marksOpened = 0;
};
} // namespace

TEST (VornAudioDeviceManager, ListsTypesDevicesChannelsBuffersAndRatesAndSavesTheFirstChoice)
{
    TemporaryHome home;
    auto options = testDevices ({ stereo, { "Three Channels", { 128 }, 128, { 44100.0 }, 3 } });
    auto addTestType = options.addDeviceTypes;
    // The test's own driver is added first and Spare Audio after it, which gives them ids 1 and 2
    // in the driver list.
    options.addDeviceTypes = [addTestType] (juce::AudioDeviceManager& manager)
    {
        addTestType (manager);
        manager.addAudioDeviceType (
            std::make_unique<TestAudioDeviceType> (std::vector<TestDeviceSpec> { { "Spare" } }, "Spare Audio"));
    };
    Session session (std::move (options));

    EXPECT_EQ (deviceShown ("AUDIO_DRIVER_LIST"), "1 Test Audio | 2 Spare Audio [1]");
    EXPECT_EQ (deviceShown ("AUDIO_DEVICE_LIST"), "1 Stereo | 2 Three Channels [1]");
    EXPECT_EQ (deviceShown ("AUDIO_CHANNEL_LIST"), "1 Out 1 & Out 2 [1]");
    // Each time is the size over the rate in force, 44100 Hz: 64 / 44100 = 1.45 ms, shown rounded
    // as 1.5 ms.
    EXPECT_EQ (deviceShown ("BUFFER_SIZE_LIST"),
               "64 64 samples (1.5 ms) | 128 128 samples (2.9 ms) | 256 256 samples (5.8 ms) [128]");
    EXPECT_EQ (deviceShown ("SAMPLE_RATE_LIST"), "44100 44100 Hz | 48000 48000 Hz [44100]");
    EXPECT_EQ (deviceShown ("MIDI_OUTPUT_LIST"), " [-1]"); // no MIDI output on the system

    // The first start without settings takes 128 samples (2.9 ms) and writes them at once.
    EXPECT_TRUE (session.manager().hasNoSavedSettings());
    ASSERT_NE (openTestDevice(), nullptr);
    EXPECT_EQ (openTestDevice()->getCurrentBufferSizeSamples(), 128);
    EXPECT_TRUE (openTestDevice()->isPlaying());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (VornAudioDeviceManager::getSettingsFile().loadFileAsData (bytes)); // "local" was made for it
    // The file ends in a zero byte, checked below, so the text is read without its last byte.
    auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int)bytes.getSize() - 1);
    EXPECT_EQ (bytes[bytes.getSize() - 1], 0);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    auto setup = juce::parseXML (text);
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getTagName(), "DEVICESETUP");
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "Test Audio");
    EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "Stereo");
    EXPECT_EQ (setup->getIntAttribute ("audioDeviceBufferSize"), 128);

    // Another driver: its devices are listed and its choice saved.
    list ("AUDIO_DRIVER_LIST").selectId (2, false);
    EXPECT_EQ (deviceShown ("AUDIO_DEVICE_LIST"), "1 Spare [1]");
    EXPECT_TRUE (settingsText().contains ("deviceType=\"Spare Audio\""));
}

TEST (VornAudioDeviceManager, OptionsThatSaveNoSettingsLeaveTheFileAsItWas)
{
    TemporaryHome home;
    for (const bool existing : { false, true })
    {
        SCOPED_TRACE (existing ? "with settings" : "without settings");
        auto options = testDevices ({ stereo });
        // With saving off, settings that exist are still read, which is why the existing file's 64
        // samples are used.
        options.saveSettings = false;
        if (existing)
            writeSettings (VornAudioDeviceManager::getSettingsFile(),
                           "<DEVICESETUP deviceType=\"Test Audio\" audioOutputDeviceName=\"Stereo\" "
                           "audioDeviceBufferSize=\"64\"/>");
        const auto before = settingsText();
        {
            // A first start's choice, a choice on the hardware screen and the shut-down write nothing.
            Session session (std::move (options));
            ASSERT_NE (openTestDevice(), nullptr);
            EXPECT_EQ (openTestDevice()->getCurrentBufferSizeSamples(), existing ? 64 : 128);
            // A change on the hardware screen reaches the device but not the file.
            list ("BUFFER_SIZE_LIST").selectId (256, false);
            EXPECT_EQ (openTestDevice()->getCurrentBufferSizeSamples(), 256);
            EXPECT_EQ (settingsText(), before);
        }
        // Checked again after the session ends, since the shut-down is the last chance to write.
        EXPECT_EQ (settingsText(), before);
    }
}

TEST (VornAudioDeviceManager, FirstStartTakesTheLastBufferOfAtMostThreeMilliseconds)
{
    // For Stereo the device opens at 256 samples, 5.8 ms at 44100 Hz, then is closed and reopened
    // at 128, 2.9 ms, the last size within 3 ms; Large Buffers stays at 512 with nothing selected
    // (-1) and no file.
    struct Case
    {
        TestDeviceSpec device;
        int selected, running;
        bool saved;
        const char* start; // what is done to the device until the start is over
    } cases[] = {
        { stereo, 128, 128, true, "open 256, start, stop, close, open 128, start" },
        { oneSmallBuffer, 96, 96, true, "open 512, start, stop, close, open 96, start" },
        // Already in force: chosen and written all the same, the device opened once.
        { { "Only 128", { 128 }, 128 }, 128, 128, true, "open 128, start" },
        // Nothing is that short: nothing chosen, nothing written.
        { largeBuffers, -1, 512, false, "open 512, start" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.device.name);
        TemporaryHome home;
        // Each case gets its own copy of the spec and a fresh log, so the log holds only what this
        // start did.
        auto device = c.device;
        device.log = std::make_shared<juce::StringArray>();
        {
            Session session (testDevices ({ device }));
            EXPECT_EQ (list ("BUFFER_SIZE_LIST").getSelectedId(), c.selected);
            ASSERT_NE (openTestDevice(), nullptr);
            EXPECT_EQ (openTestDevice()->getCurrentBufferSizeSamples(), c.running);
            // The file is checked during the session and after it, so neither the start nor the
            // shut-down may write it when nothing was chosen.
            EXPECT_EQ (VornAudioDeviceManager::getSettingsFile().existsAsFile(), c.saved);
            EXPECT_EQ (device.log->joinIntoString (", "), c.start);
        }
        EXPECT_EQ (VornAudioDeviceManager::getSettingsFile().existsAsFile(), c.saved);
    }

    // In the same first run, another device gets the rule again.
    TemporaryHome home;
    // Large Buffers comes first and opens without a choice; choosing One Small Buffer applies the
    // rule to it and saves.
    Session session (testDevices ({ largeBuffers, oneSmallBuffer }));
    EXPECT_EQ (list ("BUFFER_SIZE_LIST").getSelectedId(), -1);
    list ("AUDIO_DEVICE_LIST").selectId (2, false);
    EXPECT_EQ (list ("BUFFER_SIZE_LIST").getSelectedId(), 96);
    ASSERT_NE (openTestDevice(), nullptr);
    EXPECT_EQ (openTestDevice()->getName(), "One Small Buffer");
    EXPECT_EQ (openTestDevice()->getCurrentBufferSizeSamples(), 96);
    EXPECT_TRUE (settingsText().contains ("audioOutputDeviceName=\"One Small Buffer\""));
}

TEST (VornAudioDeviceManager, AStartOnJackOpensOneClientAndAFirstStartSavesWhatItChose)
{
    // Blocks of 128 samples at 48000 Hz: 2.7 ms, the first start's choice.
    DummyJackServer jack (128);
    // The dummy server's log is printed if it did not start, since every later step needs it.
    ASSERT_TRUE (jack.isRunning()) << jack.getLog();
    // Pointing JACK_DEFAULT_SERVER at the dummy makes the JACK driver connect to it rather than to
    // another server.
    EnvironmentValue server ("JACK_DEFAULT_SERVER", jack.getName().toStdString());
    // The counter opens before any session, so every Cornavox client after it is counted.
    CornavoxClients clients (jack.getName());
    ASSERT_TRUE (clients.isCounting());
    TemporaryHome home;

    for (const bool first : { true, false })
    {
        SCOPED_TRACE (first ? "a first start" : "a start with the settings saved");
        // Counting before and after each start shows that the whole start, listing JACK's devices
        // and opening one, opened exactly one client.
        const int before = clients.openedSoFar();
        ASSERT_GE (before, 0);
        Session session (jackDevices());
        ASSERT_NE (session.manager().getCurrentAudioDevice(), nullptr) << jack.getLog();
        EXPECT_EQ (session.manager().getCurrentAudioDeviceType(), "JACK");
        // The second pass reads the file the first saved, so only the first pass starts without
        // settings.
        EXPECT_EQ (session.manager().hasNoSavedSettings(), first);
        EXPECT_EQ (clients.openedSoFar() - before, 1);

        EXPECT_EQ (list ("BUFFER_SIZE_LIST").getSelectedId(), 128);
        auto setup = juce::parseXML (settingsText());
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
        EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "system");
        // The server sets the buffer size, which each start takes from it.
        EXPECT_FALSE (setup->hasAttribute ("audioDeviceBufferSize")) << setup->toString();
    }
}

TEST (VornAudioDeviceManager, SettingsAreReadBackFromEitherFileAndUnreadableOnesLeaveTheDefault)
{
    TemporaryHome home;
    {
        Session session (testDevices ({ stereo }));
        // The chosen 64 samples are saved and must come back on the next start.
        list ("BUFFER_SIZE_LIST").selectId (64, false);
        ASSERT_NE (openTestDevice(), nullptr);
        EXPECT_EQ (openTestDevice()->getCurrentBufferSizeSamples(), 64);
    }
    {
        Session session (testDevices ({ stereo }));
        EXPECT_FALSE (session.manager().hasNoSavedSettings());
        ASSERT_NE (openTestDevice(), nullptr);
        EXPECT_EQ (openTestDevice()->getCurrentBufferSizeSamples(), 64);
        EXPECT_EQ (list ("BUFFER_SIZE_LIST").getSelectedId(), 64); // the rule is not applied again
    }

    // Only the older file: it is read, and the next save writes the new name.
    ASSERT_TRUE (VornAudioDeviceManager::getSettingsFile().deleteFile());
    writeSettings (VornAudioDeviceManager::getOlderSettingsFile(),
                   "<DEVICESETUP deviceType=\"Test Audio\" audioOutputDeviceName=\"Stereo\" audioInputDeviceName=\"\""
                   " audioDeviceRate=\"48000\" audioDeviceBufferSize=\"256\"/>");
    {
        Session session (testDevices ({ stereo }));
        EXPECT_FALSE (session.manager().hasNoSavedSettings());
        ASSERT_NE (openTestDevice(), nullptr);
        EXPECT_EQ (openTestDevice()->getCurrentBufferSizeSamples(), 256);
        EXPECT_EQ (openTestDevice()->getCurrentSampleRate(), 48000.0);
        // While the session runs nothing is written under the current name; the shut-down save
        // writes it, as the check after the session shows.
        EXPECT_FALSE (VornAudioDeviceManager::getSettingsFile().existsAsFile());
    }
    EXPECT_TRUE (settingsText().contains ("audioDeviceRate=\"48000"));
}

TEST (VornAudioDeviceManager, UnreadableSettingsAreReportedLeaveTheDefaultAndAreKeptAside)
{
    // The attributes of a readable file without its closing />, so a case can append to it.
    const std::string valid = "<DEVICESETUP deviceType=\"Test Audio\" audioOutputDeviceName=\"Stereo\""
                              " audioDeviceBufferSize=\"256\"";
    // One hundred thousand nested tags, far past the nesting depth of 256 the alert names.
    std::string deep = "<DEVICESETUP>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    const struct Case
    {
        const char* name;
        std::string bytes; // empty for a named pipe
        bool older; // in the older file's place, the current one missing
        const char* reason;
    } cases[] = {
        { "cut short", "<DEVICESETUP deviceType=", false, "cut short" },
        { "not XML", "not XML", false, "cut short" },
        { "another document", "<OTHER/>", false, "it holds <OTHER>, not DEVICESETUP" },
        { "nested 100,000 deep", deep, false, "nested more than 256 deep" },
        { "larger than a megabyte", valid + std::string (1024 * 1024, ' ') + "/>", false, "larger than" },
        { "a channel set longer than any device's",
          valid + " audioDeviceOutChans=\"" + std::string (5000, '1') + "\"/>", false,
          "audioDeviceOutChans is longer than 4096 channels" },
        { "a named pipe", {}, false, "named pipe" },
        { "a named pipe in the older file's place", {}, true, "named pipe" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        RecordedAlerts alerts;
        const auto file
            = c.older ? VornAudioDeviceManager::getOlderSettingsFile() : VornAudioDeviceManager::getSettingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        // A named pipe with no writer takes the file's place; a reader that opened it and waited
        // for data would block.
        if (c.bytes.empty())
            ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
        else
            ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        // A pipe with no writer would hold up a reader that waits for one: a
        // rescuer opens it for writing (which it can only while a reader has it
        // open) and closes it, ending that read, and says it had to.
        std::atomic<bool> started { false }, rescued { false };
        juce::WaitableEvent done;
        std::thread rescuer (
            [&]
            {
                // The rescuer acts only for a pipe and only if the start has not finished within
                // 30 s; done is signalled right after the Session is made, so a start that never
                // blocks leaves it idle.
                if (c.bytes.empty() && !done.wait (30000))
                    if (int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                        rescued = ::close (fd) == 0;
            });
        {
            Session session (testDevices ({ stereo }));
            done.signal();
            // The rescuer is joined before the checks so rescued holds its final value.
            rescuer.join();
            EXPECT_FALSE (rescued.load()) << "the start waited on the pipe";
            EXPECT_TRUE (session.manager().hasNoSavedSettings());
            ASSERT_NE (openTestDevice(), nullptr);
            EXPECT_EQ (openTestDevice()->getCurrentBufferSizeSamples(), 128); // the first-start rule
            // The read failure must be the first alert, its text naming the file and the case's
            // reason.
            ASSERT_GE (alerts.titles.size(), 1);
            EXPECT_EQ (alerts.titles[0], "Device settings not read");
            EXPECT_TRUE (alerts.texts[0].contains (file.getFullPathName()) && alerts.texts[0].contains (c.reason))
                << alerts.texts[0];
        }

        // The first save kept the file aside, or, a pipe being no file to
        // copy, left it alone and said so; the older file is never replaced.
        const auto kept
            = VornAudioDeviceManager::getSettingsFile().getSiblingFile ("vorn_audio_midi_conf_V3.unreadable.xml");
        // The kept file is where an unreadable current file is copied aside; an unreadable older
        // file is neither copied nor replaced, and the new settings go under the current name.
        if (c.older)
        {
            EXPECT_EQ (alerts.titles, juce::StringArray ("Device settings not read"));
            EXPECT_FALSE (kept.exists());
            EXPECT_TRUE (settingsText().contains ("audioDeviceBufferSize=\"128\""));
        }
        else if (c.bytes.empty())
        {
            // A pipe cannot be copied aside, so the first save reports that it did not save, and
            // lstat shows the pipe still in place.
            EXPECT_EQ (alerts.titles, juce::StringArray ({ "Device settings not read", "Device settings not saved" }));
            struct stat info
            {
            };
            EXPECT_TRUE (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode));
            EXPECT_FALSE (kept.exists());
        }
        else
        {
            EXPECT_EQ (alerts.titles, juce::StringArray ("Device settings not read"));
            juce::MemoryBlock copy;
            // The copy kept aside must hold the original bytes exactly, and the new file the
            // first-start choice of 128.
            EXPECT_TRUE (kept.loadFileAsData (copy) && copy == juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
            EXPECT_TRUE (settingsText().contains ("audioDeviceBufferSize=\"128\""));
        }
    }
}

TEST (VornAudioDeviceManager, AStartThatOpensNoDeviceSaysOnceThatNothingWillSoundAndWhatToDo)
{
    // A device whose only rate is refused cannot open at all, which gives the second case's
    // message.
    auto stubborn = stereo;
    stubborn.rates = { 44100.0 };
    stubborn.refusedRates = { 44100.0 };
    const struct
    {
        const char* description;
        std::vector<TestDeviceSpec> devices;
        juce::String warning; // empty: none
    } cases[] = {
        { "no device at all",
          {},
          "No sound: No audio device was found, so Cornavox makes no sound. Start a JACK server or plug in a sound "
          "card, then choose its driver on the hardware screen." },
        { "a device that will not open",
          { stubborn },
          "No sound: No audio device could be opened (The device cannot run at 44100 Hz), so Cornavox makes no "
          "sound. Choose another device on the hardware screen, or start a JACK server and choose JACK there." },
        { "a device", { stereo }, {} },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        TemporaryHome home;
        RecordedAlerts alerts;
        Session session (testDevices (c.devices));
        // A device is open exactly when no warning is expected.
        EXPECT_EQ (openTestDevice() != nullptr, c.warning.isEmpty());
        EXPECT_EQ (alerts.warnings, c.warning.isEmpty() ? juce::StringArray() : juce::StringArray (c.warning));

        // Said once: the lists refreshed say nothing more.
        session.manager().updateDeviceLists();
        EXPECT_EQ (alerts.warnings.size(), c.warning.isEmpty() ? 0 : 1);
    }

    // A server started after the start is found when its driver is chosen.
    TemporaryHome home;
    RecordedAlerts alerts;
    auto options = testDevices ({});
    // The later driver starts empty; its pointer is taken as the manager adds it, so a device can
    // be plugged in after the start.
    TestAudioDeviceType* later = nullptr;
    options.addDeviceTypes = [addTestType = options.addDeviceTypes, &later] (juce::AudioDeviceManager& manager)
    {
        addTestType (manager);
        auto type = std::make_unique<TestAudioDeviceType> (std::vector<TestDeviceSpec> {}, "Later Audio");
        later = type.get();
        manager.addAudioDeviceType (std::move (type));
    };
    Session session (std::move (options));
    ASSERT_NE (later, nullptr);
    EXPECT_EQ (openTestDevice(), nullptr);
    later->plugIn (stereo);
    // Choosing that driver lists its devices anew, finds Stereo, opens it and saves the choice.
    list ("AUDIO_DRIVER_LIST").selectId (2, false);
    ASSERT_NE (openTestDevice(), nullptr);
    EXPECT_EQ (openTestDevice()->getName(), "Stereo");
    EXPECT_EQ (deviceShown ("AUDIO_DEVICE_LIST"), "1 Stereo [1]");
    EXPECT_TRUE (settingsText().contains ("deviceType=\"Later Audio\""));
    // The only alert is the start's No sound; finding the device raises none.
    EXPECT_EQ (alerts.titles, juce::StringArray ("No sound"));
}

TEST (VornAudioDeviceManager, AFailedSaveIsReportedOnceUntilASaveSucceeds)
{
    // The library's "local" folder is a file: no settings can be written there.
    TemporaryHome home;
    RecordedAlerts alerts;
    const auto local = VornAudioDeviceManager::getSettingsFile().getParentDirectory();
    // A file named local, holding "mine", takes the settings folder's place, so nothing can be
    // written under it.
    ASSERT_TRUE (local.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (local.replaceWithText ("mine"));

    Session session (testDevices ({ stereo }));
    ASSERT_EQ (alerts.titles, juce::StringArray ("Device settings not saved")); // the first-start rule's save
    EXPECT_TRUE (alerts.texts[0].contains ("vorn_audio_midi_conf_V3.xml")) << alerts.texts[0];
    // A second failed save must raise no second alert and must leave the blocking file unchanged.
    list ("BUFFER_SIZE_LIST").selectId (64, false);
    EXPECT_EQ (alerts.titles.size(), 1);
    EXPECT_EQ (local.loadFileAsString(), "mine");

    ASSERT_TRUE (local.deleteFile());
    // With the file gone the save succeeds, which resets the reporting.
    list ("BUFFER_SIZE_LIST").selectId (128, false);
    EXPECT_TRUE (settingsText().contains ("audioDeviceBufferSize=\"128\""));
    // deleteRecursively is needed because the save made local a folder; blocking it again makes
    // the next failure reported anew, two alerts in all.
    ASSERT_TRUE (local.deleteRecursively() && local.replaceWithText ("mine"));
    list ("BUFFER_SIZE_LIST").selectId (64, false);
    EXPECT_EQ (alerts.titles, juce::StringArray ({ "Device settings not saved", "Device settings not saved" }));
}

TEST (VornAudioDeviceManager, ChannelPairsOfADeviceWithThreeOutputs)
{
    TemporaryHome home;
    Session session (testDevices ({ { "Three Channels", { 128 }, 128, { 44100.0 }, 3 } }));
    // Three outputs give the pairs Out 1 & Out 2 and Out 3 alone, whose missing partner leaves its
    // text ending in a space; each pair's id is its first channel's number.
    EXPECT_EQ (deviceShown ("AUDIO_CHANNEL_LIST"), "1 Out 1 & Out 2 | 3 Out 3 &  [1]");

    // Id 3 makes channel index 2 the only active output, and the channel set is saved.
    list ("AUDIO_CHANNEL_LIST").selectId (3, false);
    ASSERT_NE (openTestDevice(), nullptr);
    auto active = openTestDevice()->getActiveOutputChannels();
    EXPECT_TRUE (active[2]);
    EXPECT_FALSE (active[0] || active[1]);
    EXPECT_TRUE (settingsText().contains ("audioDeviceOutChans="));
}

TEST (VornAudioDeviceManager, EachChangeThatClosesTheDeviceAndTheQuitStopItFirst)
{
    // Each change that closes the device, then the quit, with the player on
    // the device: its thread must be out of the callbacks when it ends.
    const struct
    {
        const char* change;
        const char* key;
        int id;
    } cases[] = {
        { "a buffer size", "BUFFER_SIZE_LIST", 64 },
        { "another device", "AUDIO_DEVICE_LIST", 2 },
        { "another driver", "AUDIO_DRIVER_LIST", 2 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        TemporaryHome home;
        auto log = std::make_shared<juce::StringArray>();
        // One log is shared by all three devices, so a close on any of them shows.
        std::vector<TestDeviceSpec> devices { stereo, { "Other" } }, spare { { "Spare" } };
        for (auto* spec : { &devices[0], &devices[1], &spare[0] })
            spec->log = log;
        auto options = testDevices (devices);
        options.addDeviceTypes = [addTestType = options.addDeviceTypes, spare] (juce::AudioDeviceManager& manager)
        {
            addTestType (manager);
            manager.addAudioDeviceType (std::make_unique<TestAudioDeviceType> (spare, "Spare Audio"));
        };
        {
            Session session (std::move (options));
            session.manager().setSource (nullptr); // the player is on the device, with nothing to play
            log->clear();
            list (c.key).selectId (c.id, false);
            // The change must close the device, and never while it is still playing: it must be
            // stopped first.
            EXPECT_TRUE (log->contains ("close") && !log->contains ("close while playing"))
                << log->joinIntoString (", ");
            log->clear();
        }
        // The quit must stop and then close the device, and do nothing else.
        EXPECT_EQ (log->joinIntoString (", "), "stop, close");
    }
}

TEST (VornAudioDeviceManager, ARefusedSampleRateIsReportedAndThePreviousSetupRestored)
{
    TemporaryHome home;
    RecordedAlerts alerts;
    auto picky = stereo;
    // The device refuses 48000 Hz although it lists it.
    picky.refusedRates = { 48000.0 };
    Session session (testDevices ({ picky }));
    auto before = settingsText();

    list ("SAMPLE_RATE_LIST").selectId (48000, false);

    EXPECT_EQ (alerts.warnings, juce::StringArray ("AudioDevice Error: The device cannot run at 48000 Hz"));
    // After the refusal the list, the device and the file are all as before, with the player
    // running again.
    EXPECT_EQ (list ("SAMPLE_RATE_LIST").getSelectedId(), 44100);
    ASSERT_NE (openTestDevice(), nullptr);
    EXPECT_EQ (openTestDevice()->getCurrentSampleRate(), 44100.0);
    EXPECT_EQ (openTestDevice()->getCurrentBufferSizeSamples(), 128);
    EXPECT_TRUE (openTestDevice()->isPlaying()); // the player is back
    EXPECT_EQ (settingsText(), before);

    // An accepted rate is taken and saved, without a word.
    list ("SAMPLE_RATE_LIST").selectId (44100, false);
    // The second selection adds no warning.
    EXPECT_EQ (alerts.warnings.size(), 1);
}

TEST (VornAudioDeviceManager, MidiInputsAreEnabledAndFeedTheEngineExactlyOnce)
{
    TemporaryHome home;
    // The engine rig is made before the Session, so the Session reuses its shared model instead of
    // making one.
    GuiEngine rig;
    FakeMidiSystem midi;
    midi.addInput ("Chanter");
    midi.addInput ("Keyboard");
    midi.outputs.add ({ "Synth A", "out-a" });
    midi.outputs.add ({ "Synth B", "out-b" });
    auto* engine = rig.engine.get();

    // The fake MIDI system is passed into the manager's options.
    Session session (testDevices ({ stereo }, &midi));
    auto& manager = session.manager();
    manager.setSource (engine);

    // No settings enable an input: every input is enabled, each feeding the engine once.
    for (auto* name : { "Chanter", "Keyboard" })
    {
        EXPECT_TRUE (manager.isMidiInputEnabled (name)) << name;
        // callbacksOf counts how many times the engine is registered on an input; two would feed
        // it each message twice.
        EXPECT_EQ (midi.callbacksOf (name, engine), 1) << name;
    }
    EXPECT_EQ (deviceShown ("MIDI_OUTPUT_LIST"), "1 Synth A | 2 Synth B [-1]");

    manager.setMidiInputEnabled ("Keyboard", false);
    EXPECT_FALSE (manager.isMidiInputEnabled ("Keyboard"));
    EXPECT_EQ (midi.callbacksOf ("Keyboard", engine), 0);

    // A refresh keeps the user's choice and enables what was plugged in since.
    auto before = manager.getMidiInputNames();
    midi.addInput ("Pads");
    // Passing the names from before the plug-in lets the refresh tell new inputs, which it
    // enables, from known ones whose choice it keeps.
    manager.refreshMidiDevices (before);
    EXPECT_FALSE (manager.isMidiInputEnabled ("Keyboard"));
    EXPECT_TRUE (manager.isMidiInputEnabled ("Pads"));
    EXPECT_EQ (midi.callbacksOf ("Pads", engine), 1);
    EXPECT_EQ (midi.callbacksOf ("Chanter", engine), 1);

    manager.setMidiInputEnabled ("Keyboard", true);
    // Enabling twice must not register the engine twice.
    manager.setMidiInputEnabled ("Keyboard", true);
    EXPECT_EQ (midi.callbacksOf ("Keyboard", engine), 1);

    // Detached, the engine is no input's callback any more.
    manager.setSource (nullptr);
    // Detaching removes every callback, while the inputs stay enabled.
    EXPECT_TRUE (midi.callbacks.empty());
    EXPECT_TRUE (manager.isMidiInputEnabled ("Chanter"));
}

TEST (VornAudioDeviceManager, TheCpuMeterShowsTheAudioThreadsLoadInWholePercent)
{
    // A callback that takes about 60 % of each 128-sample block (2.9 ms at 44.1 kHz).
    struct Busy final : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            // Busy-waits 0.6 × 128 / 44100 s, about 1.74 ms of each 2.9 ms block, so the meter
            // should read near 60 %.
            const auto end = juce::Time::getHighResolutionTicks()
                + juce::Time::secondsToHighResolutionTicks (0.6 * 128.0 / 44100.0);
            while (juce::Time::getHighResolutionTicks() < end)
            {
            }
        }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override { }
        void audioDeviceStopped() override { }
    } busy;

    TemporaryHome home;
    Session session (testDevices ({ stereo }));
    session.manager().setSource (nullptr); // the player is the callback, with nothing to play
    auto& cpu = VornParameterManager::requireGlobalParameter<VornDoubleParameter> ("CPU");
    session.manager().addAudioCallback (&busy);
    openTestDevice()->render (200);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return cpu.getValue() > 30.0; })) << cpu.getValue(); // read every 200 ms
    EXPECT_LE (cpu.getValue(), 100.0);
    // The load must stay within 100 and come in whole percent.
    EXPECT_EQ (cpu.getValue(), std::round (cpu.getValue())); // whole percent

    session.manager().removeAudioCallback (&busy);
    openTestDevice()->render (400);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return cpu.getValue() < 30.0; })) << cpu.getValue();
}
} // namespace cornavox::test
