// The real application, as built (with the sanitizers under scripts/test.sh),
// in an X display and a JACK server of the test's own, on the test library,
// driven through its window as a person would.

#include "SmokeHarness.h"
#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

using namespace cornavox::test;

namespace
{
/** JUCE's own title bar lies over the frame's first row. */
constexpr int titleBarHeight = 26;

/** Places in the 1024 x 612 frame (its centre for a button). */
const juce::Rectangle<int> harmonyMenuButton { 221, 10, 97, 32 }, droneButton { 678, 58, 72, 40 },
    levelMeter { 900, 56, 42, 46 };
const juce::Point<int> closeButton { 1007, 13 - titleBarHeight };

juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    if (reader == nullptr)
        return audio;
    rate = reader->sampleRate;
    audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** One run of the application from its start to its end. */
class ApplicationRun
{
public:
    ApplicationRun()
    {
        home = scratch.folder().getChildFile ("home");
        juce::String output;
        made = runOffline ({ "make-test-library", library().getFullPathName() }, output) == 0;
        if (!made || !display.isRunning() || !jack.isRunning())
            return;

        juce::StringPairArray environment;
        environment.set ("DISPLAY", display.getName());
        environment.set ("JACK_DEFAULT_SERVER", jack.getName());
        environment.set ("CORNAVOX_HOME", home.getFullPathName());
        app = std::make_unique<ChildProgram> (ChildProgram::Options {
            { CORNAVOX_APP }, environment, scratch.file ("out.txt"), scratch.file ("err.txt") });
    }

    /** Whether everything started and the window showed its first frame. */
    bool startedWithWindow()
    {
        if (app == nullptr || !app->isStarted())
            return false;
        return waitUntil (
            [this]
            {
                juce::String found;
                if (window.isEmpty()
                    && display.xdotool ({ "search", "--onlyvisible", "--name", "^Cornavox - Tollstead$" }, found) == 0)
                    window = found.trim().upToFirstOccurrenceOf ("\n", false, false);
                return window.isNotEmpty() && standardOutput().contains ("First frame painted");
            },
            120000);
    }

    /** Clicks at a point of the frame. */
    void click (juce::Point<int> inFrame)
    {
        juce::String output;
        display.xdotool ({ "mousemove", "--window", window, juce::String (inFrame.x),
                           juce::String (inFrame.y + titleBarHeight), "click", "1" },
                         output);
    }

    /** The screen's pixels of an area of the frame. */
    juce::Image grab (juce::Rectangle<int> inFrame)
    {
        juce::String geometry;
        display.xdotool ({ "getwindowgeometry", window }, geometry);
        auto position = geometry.fromFirstOccurrenceOf ("Position:", false, false).trim();
        juce::Point<int> origin (position.upToFirstOccurrenceOf (",", false, false).getIntValue(),
                                 position.fromFirstOccurrenceOf (",", false, false).getIntValue());
        auto screen = display.screenshot (scratch.folder());
        if (!screen.isValid())
            return {};
        return screen.getClippedImage (inFrame.translated (origin.x, origin.y + titleBarHeight));
    }

    /** One second of what the application plays into JACK. */
    juce::AudioBuffer<float> record (const char* name, double& rate)
    {
        auto file = scratch.file (name);
        juce::StringPairArray environment;
        environment.set ("JACK_DEFAULT_SERVER", jack.getName());
        juce::String output;
        ChildProgram::run ({ "jack_rec", "-f", file.getFullPathName(), "-d", "1", "Cornavox:out_1", "Cornavox:out_2" },
                           environment, output);
        return readWav (file, rate);
    }

    juce::File library() const { return home.getChildFile ("Cornavox/Library"); }
    juce::String standardOutput() const { return scratch.file ("out.txt").loadFileAsString(); }
    juce::String standardError() const { return scratch.file ("err.txt").loadFileAsString(); }

    /** The reports the sanitizers print, if any. */
    juce::String sanitizerReports() const
    {
        juce::StringArray found;
        for (auto& line : juce::StringArray::fromLines (standardError()))
            if (line.contains ("AddressSanitizer") || line.contains ("LeakSanitizer")
                || line.contains ("runtime error:") || line.contains ("UndefinedBehaviorSanitizer"))
                found.add (line);
        return found.joinIntoString ("\n");
    }

    /** The files every run leaves, that are missing. */
    juce::StringArray missingFiles() const
    {
        juce::StringArray missing;
        for (auto* name : { "vorn_config.xml", "local/vorn_prefs.xml", "local/vorn_audio_midi_conf_V3.xml" })
            if (!library().getChildFile (name).existsAsFile())
                missing.add (name);
        return missing;
    }

    ScratchFolder scratch;
    juce::File home;
    bool made = false;
    VirtualDisplay display;
    DummyJackServer jack;
    std::unique_ptr<ChildProgram> app;
    juce::String window;
};

/** RMS in dB of both channels of a recording (-200 for silence). */
double decibels (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += juce::square (static_cast<double> (audio.getSample (channel, i)));
    const double rms = std::sqrt (sum / juce::jmax (1, audio.getNumSamples() * audio.getNumChannels()));
    return rms > 1.0e-10 ? 20.0 * std::log10 (rms) : -200.0;
}

/** Pixels of after that are clearly brighter than the same pixel of before. */
int brighterPixels (const juce::Image& before, const juce::Image& after)
{
    int count = 0;
    if (before.isValid() && after.isValid())
        for (int y = 0; y < juce::jmin (before.getHeight(), after.getHeight()); ++y)
            for (int x = 0; x < juce::jmin (before.getWidth(), after.getWidth()); ++x)
                count += after.getPixelAt (x, y).getBrightness() > before.getPixelAt (x, y).getBrightness() + 0.25f;
    return count;
}

/** Pixels that differ between two pictures of the same place. */
int changedPixels (const juce::Image& before, const juce::Image& after)
{
    int count = 0;
    if (before.isValid() && after.isValid())
        for (int y = 0; y < juce::jmin (before.getHeight(), after.getHeight()); ++y)
            for (int x = 0; x < juce::jmin (before.getWidth(), after.getWidth()); ++x)
                count += after.getPixelAt (x, y) != before.getPixelAt (x, y);
    return count;
}
} // namespace

TEST (ApplicationSmoke, DronesSoundAndLightTheMeterAndTheCloseButtonQuitsSavingEverything)
{
    ApplicationRun run;
    ASSERT_TRUE (run.made);
    ASSERT_TRUE (run.display.isRunning());
    ASSERT_TRUE (run.jack.isRunning());
    ASSERT_TRUE (run.startedWithWindow()) << run.standardOutput() << run.standardError();
    ASSERT_TRUE (waitUntil ([&] { return run.jack.listPorts().contains ("Cornavox:out_2"); }, 30000))
        << run.jack.listPorts();

    double rate = 0.0;
    const auto before = run.record ("before.wav", rate);

    // Leaving the home screen shows the header's second row, the meter dark.
    const auto home = run.grab (levelMeter);
    run.click (harmonyMenuButton.getCentre());
    juce::Image dark;
    ASSERT_TRUE (waitUntil (
        [&]
        {
            dark = run.grab (levelMeter);
            return changedPixels (home, dark) > levelMeter.getWidth() * levelMeter.getHeight() / 10;
        },
        30000));

    run.click (droneButton.getCentre());
    juce::Image lit;
    EXPECT_TRUE (waitUntil (
        [&]
        {
            lit = run.grab (levelMeter);
            return brighterPixels (dark, lit) > levelMeter.getWidth() * levelMeter.getHeight() / 20;
        },
        30000))
        << brighterPixels (dark, lit) << " pixels lit";

    const auto after = run.record ("after.wav", rate);
    ASSERT_GT (before.getNumSamples(), rate * 0.5);
    ASSERT_GT (after.getNumSamples(), rate * 0.5);
    const double quiet = decibels (before), loud = decibels (after);
    EXPECT_GE (loud, quiet + 20.0) << "before " << quiet << " dB, after " << loud << " dB";

    run.click (closeButton);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");
    EXPECT_EQ (run.missingFiles(), juce::StringArray());
}

TEST (ApplicationSmoke, SigtermQuitsThroughTheShutDownSavingEverything)
{
    ApplicationRun run;
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning());
    ASSERT_TRUE (run.startedWithWindow()) << run.standardOutput() << run.standardError();

    run.app->signal (SIGTERM);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");
    EXPECT_EQ (run.missingFiles(), juce::StringArray());
}
