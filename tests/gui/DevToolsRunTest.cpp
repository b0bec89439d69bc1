// The developer program as built, in an X display and a JACK server of the
// test's own, on the test library: its three windows' snapshots, and the
// sound editor playing the note chosen in its list, driven as a person would;
// without a display, and in a working directory whose name is not text.

#include "SmokeHarness.h"
#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BuildPaths.h"

namespace cornavox::test
{

namespace
{
/** JUCE's own title bar lies over the content's first rows. */
constexpr int devToolsTitleBarHeight = 26;

/** A home with the test library, and the program's environment in it. */
struct DevToolsHome
{
    DevToolsHome()
    {
        juce::String output;
        made = runOffline ({ "make-test-library", library().getFullPathName() }, output) == 0;
    }

    juce::StringPairArray environment (const juce::String& display, const juce::String& jack = {}) const
    {
        juce::StringPairArray e;
        e.set ("DISPLAY", display);
        e.set ("CORNAVOX_HOME", home().getFullPathName());
        if (jack.isNotEmpty())
            e.set ("JACK_DEFAULT_SERVER", jack);
        return e;
    }

    juce::File home() const { return scratch.folder().getChildFile ("home"); }
    juce::File library() const { return home().getChildFile ("Cornavox/Library"); }

    ScratchFolder scratch;
    bool made = false;
};

/** The sound editor's snapshot: the first note's waveform is drawn in red. */
int waveformPixels (const juce::Image& editor)
{
    int red = 0;
    for (int y = 320; y < 520; ++y)
        for (int x = 168; x < 1168; ++x)
            red += editor.getPixelAt (x, y).getARGB() == 0xffff0000 ? 1 : 0;
    return red;
}

/** The pitch of a steady tone, or nothing where the wave does not repeat.

    On a busy machine the program or the recorder misses blocks, and the
    recording jumps there, as often as every few blocks. A short stretch of
    the wave is compared with itself a lag later (40 to 400 samples); the
    first lag where it repeats (a correlation peak near the highest) is its
    period, found between the samples from a parabola through three. A
    stretch that holds a jump does not repeat that well and says nothing. */
std::optional<double> fundamentalOf (const float* x, int length, double rate)
{
    auto correlation = [&] (int lag)
    {
        double both = 0.0, first = 0.0, later = 0.0;
        for (int i = 0; i < length; ++i)
        {
            both += static_cast<double> (x[i]) * x[i + lag];
            first += static_cast<double> (x[i]) * x[i];
            later += static_cast<double> (x[i + lag]) * x[i + lag];
        }
        return first > 0.0 && later > 0.0 ? both / std::sqrt (first * later) : 0.0;
    };
    std::vector<double> r (402);
    for (int lag = 39; lag <= 401; ++lag)
        r[static_cast<size_t> (lag)] = correlation (lag);
    const double highest = *std::max_element (r.begin() + 40, r.begin() + 401);
    for (size_t lag = 40; lag <= 400; ++lag)
        if (r[lag] >= 0.9 * highest && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
        {
            if (r[lag] < 0.99)
                return std::nullopt;
            const double offset = 0.5 * (r[lag - 1] - r[lag + 1]) / (r[lag - 1] - 2.0 * r[lag] + r[lag + 1]);
            return rate / (static_cast<double> (lag) + offset);
        }
    return std::nullopt;
}
} // namespace

TEST (DevToolsRun, SnapshotsOfTheThreeWindows)
{
    VirtualDisplay display;
    DevToolsHome home;
    ASSERT_TRUE (display.isRunning());
    ASSERT_TRUE (home.made);

    struct Case
    {
        const char* tool;
        int width, height;
    };
    const Case cases[]
        = { { "sound-editor", 1200, 800 }, { "sensor-fingering", 976, 430 }, { "sensor-calibration", 976, 430 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tool);
        const auto picture = home.scratch.file (juce::String (c.tool) + ".png");
        juce::String output;
        const int result
            = ChildProgram::run ({ CORNAVOX_DEVTOOLS, c.tool, "--no-audio", "--snapshot", picture.getFullPathName() },
                                 home.environment (display.getName()), output, 120000);
        EXPECT_EQ (result, 0) << output;
        const auto image = juce::ImageFileFormat::loadFrom (picture);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
    }

    // What they show: the first note's waveform, the calibration graph's paper
    // under the shade of the group box around it.
    EXPECT_GT (waveformPixels (juce::ImageFileFormat::loadFrom (home.scratch.file ("sound-editor.png"))), 500);
    const auto calibration = juce::ImageFileFormat::loadFrom (home.scratch.file ("sensor-calibration.png"));
    const auto shaded = juce::Colour (0xfff0ffff).overlaidWith (juce::Colour (0x20000000));
    const auto seen = calibration.getPixelAt (600, 100);
    for (auto [a, b] : { std::pair { seen.getRed(), shaded.getRed() },
                         { seen.getGreen(), shaded.getGreen() },
                         { seen.getBlue(), shaded.getBlue() } })
        EXPECT_NEAR (a, b, 2) << seen.toString(); // blending rounds either way

    // Anything else it is asked is refused with its usage.
    juce::String output;
    EXPECT_EQ (ChildProgram::run ({ CORNAVOX_DEVTOOLS, "sound-editor", "--preset", "twelve" },
                                  home.environment (display.getName()), output),
               2);

    // Bytes that are not text, as an argument or as the home, are refused by name.
    const auto odd = home.scratch.folder().getFullPathName().toStdString() + "/maison \xe0 moi";
    const auto printed = home.scratch.file ("refused.txt");
    for (const bool asArgument : { true, false })
    {
        ChildProgram::Options options { { CORNAVOX_DEVTOOLS, "sound-editor", "--no-audio" },
                                        home.environment (display.getName()),
                                        printed,
                                        printed };
        (asArgument ? options.argumentBytes : options.environmentBytes)
            .push_back (asArgument ? "--library" : "CORNAVOX_HOME=" + odd);
        if (asArgument)
            options.argumentBytes.push_back (odd);
        ChildProgram refused (options);
        EXPECT_EQ (refused.waitForExit (60000), std::optional<int> (1));
        const auto said = printed.loadFileAsString();
        EXPECT_TRUE (said.contains (asArgument ? "argument 4 (" : "CORNAVOX_HOME is \"")) << said;
        EXPECT_TRUE (said.contains ("/maison \\xE0 moi")) << said;
        EXPECT_EQ (::access (odd.c_str(), F_OK), -1);
    }
}

TEST (DevToolsRun, WithoutADisplayAWindowIsRefusedAndASnapshotIsStillMade)
{
    DevToolsHome home;
    ASSERT_TRUE (home.made);
    const auto nowhere = displayWithoutServer();
    ASSERT_TRUE (nowhere.isNotEmpty());

    struct Case
    {
        juce::String display; ///< empty: DISPLAY unset
        juce::String said;
    };
    const Case cases[]
        = { { {}, "DISPLAY is not set" }, { nowhere, "\"" + nowhere + "\" (DISPLAY) cannot be opened" } };
    for (const auto& c : cases)
        for (const bool snapshot : { false, true })
        {
            SCOPED_TRACE ((c.display.isEmpty() ? "DISPLAY unset" : c.display) + (snapshot ? ", snapshot" : ", window"));
            const auto picture = home.scratch.file ("headless.png");
            const auto printed = home.scratch.file ("printed.txt");
            picture.deleteFile();
            ChildProgram::Options options {
                { CORNAVOX_DEVTOOLS, "sound-editor", "--no-audio" }, home.environment (c.display), printed, printed
            };
            if (c.display.isEmpty())
            {
                options.environment.remove ("DISPLAY");
                options.unset.add ("DISPLAY");
            }
            if (snapshot)
                options.arguments.addArray ({ "--snapshot", picture.getFullPathName() });
            ChildProgram program (options);
            const auto ended = program.waitForExit (120000);
            const auto said = printed.loadFileAsString();
            if (snapshot)
            {
                // Painted off the screen, as the window would show it.
                EXPECT_EQ (ended, std::optional<int> (0)) << said;
                const auto image = juce::ImageFileFormat::loadFrom (picture);
                EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (1200, 800));
                EXPECT_GT (image.isValid() ? waveformPixels (image) : 0, 500);
            }
            else
            {
                EXPECT_EQ (ended, std::optional<int> (1)) << said;
                EXPECT_TRUE (said.contains ("cornavox-devtools: ") && said.contains (c.said)) << said;
            }
        }
}

// A snapshot that cannot be written ends the program with status 1 and a
// message naming the path and what stood in the way.
TEST (DevToolsRun, ASnapshotThatCannotBeWrittenIsRefusedSayingWhy)
{
    DevToolsHome home;
    ASSERT_TRUE (home.made);
    ASSERT_TRUE (home.scratch.file ("a file").replaceWithText ("not a folder"));
    ASSERT_TRUE (home.scratch.file ("a folder.png").createDirectory());
    const struct
    {
        juce::File picture;
        const char* why;
    } cases[] = {
        { home.scratch.file ("a file/shot.png"), "out of reach (not a directory)" },
        { home.scratch.file ("a folder.png"), "a folder, not a regular file" },
        { home.scratch.file (juce::String::repeatedString ("long", 80) + ".png"), "out of reach (file name too long)" },
    };
    const auto printed = home.scratch.file ("printed.txt");
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        ChildProgram::Options options { { CORNAVOX_DEVTOOLS, "sound-editor", "--no-audio", "--snapshot",
                                          c.picture.getFullPathName() },
                                        home.environment ({}),
                                        printed,
                                        printed };
        options.environment.remove ("DISPLAY");
        options.unset.add ("DISPLAY");
        ChildProgram program (options);
        EXPECT_EQ (program.waitForExit (120000), std::optional<int> (1));
        const auto said = printed.loadFileAsString();
        EXPECT_TRUE (said.contains ("cornavox-devtools: ") && said.contains (c.picture.getFullPathName())
                     && said.contains (c.why))
            << said;
    }
}

TEST (DevToolsRun, ARelativePathInAWorkingDirectoryNotNamedInTextIsRefusedNamingIt)
{
    ScratchFolder scratch;
    const auto folder = scratch.folder().getFullPathName().toStdString() + "/caf\xe9";
    ASSERT_EQ (::mkdir (folder.c_str(), 0755), 0);
    const auto printed = scratch.file ("printed.txt");
    for (const char* option : { "--library", "--snapshot" })
    {
        SCOPED_TRACE (option);
        ChildProgram::Options options {
            { CORNAVOX_DEVTOOLS, "sound-editor", "--no-audio", option, "here" }, {}, printed, printed
        };
        options.workingDirectory = folder;
        ChildProgram program (options);
        EXPECT_EQ (program.waitForExit (60000), std::optional<int> (1));
        const auto said = printed.loadFileAsString();
        EXPECT_TRUE (said.contains ("working directory " + scratch.folder().getFullPathName() + "/caf\\xE9 ")) << said;
        EXPECT_FALSE (said.contains ("usage:")) << said;
    }
}

TEST (DevToolsRun, PlaySoundsTheChosenNoteAtItsPitch)
{
    VirtualDisplay display;
    DummyJackServer jack;
    DevToolsHome home;
    ASSERT_TRUE (display.isRunning());
    ASSERT_TRUE (jack.isRunning()) << jack.getLog();
    ASSERT_TRUE (home.made);

    ChildProgram program (ChildProgram::Options { { CORNAVOX_DEVTOOLS, "sound-editor" },
                                                  home.environment (display.getName(), jack.getName()),
                                                  home.scratch.file ("out.txt"),
                                                  home.scratch.file ("err.txt") });
    // The program may make its window again after it first shows it: each
    // look for the window takes the one on the screen then.
    juce::String output;
    const auto window = [&]
    {
        juce::String found;
        display.xdotool ({ "search", "--onlyvisible", "--name", "^Cornavox - Sound Editor$" }, found);
        return found.trim().upToFirstOccurrenceOf ("\n", false, false);
    };
    ASSERT_TRUE (waitUntil (
        [&]
        {
            return window().isNotEmpty()
                && home.scratch.file ("out.txt").loadFileAsString().contains ("Playing on JACK");
        },
        120000))
        << home.scratch.file ("err.txt").loadFileAsString();

    auto click = [&] (int x, int y)
    {
        display.xdotool ({ "mousemove", "--window", window(), juce::String (x),
                           juce::String (y + devToolsTitleBarHeight), "click", "1" },
                         output);
    };

    // The fourth of the list's nine notes ("C", a period of 75 samples at
    // 44.1 kHz: 588 Hz), chosen in its drop-down (a window of its own while
    // it shows, its rows one under the other), then Start. A click the busy
    // program is not ready for is lost: the list is clicked again until it
    // drops down.
    const auto menu = [&]
    {
        juce::String found;
        display.xdotool ({ "search", "--onlyvisible", "--name", "^menu$" }, found);
        return found.trim().upToFirstOccurrenceOf ("\n", false, false);
    };
    ASSERT_TRUE (waitUntil (
        [&]
        {
            click (264, 20);
            return waitUntil ([&] { return menu().isNotEmpty(); }, 5000);
        },
        60000))
        << "the list did not drop down";
    // A drop-down takes no click in its first quarter of a second: the row
    // is clicked again while the list stays down.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            const auto shown = menu();
            if (shown.isEmpty())
                return true;
            display.xdotool ({ "getwindowgeometry", shown }, output);
            const auto size = output.fromFirstOccurrenceOf ("Geometry:", false, false).trim();
            const int rowHeight = size.fromFirstOccurrenceOf ("x", false, false).getIntValue() / 9;
            display.xdotool (
                { "mousemove", "--window", shown, "40", juce::String (rowHeight * 3 + rowHeight / 2), "click", "1" },
                output);
            return waitUntil ([&] { return menu().isEmpty(); }, 5000);
        },
        60000))
        << "the list stayed down";

    // What the program plays into JACK, one second of it, once it sounds.
    juce::String ports;
    for (auto& port : juce::StringArray::fromLines (jack.listPorts()))
        if (port.isNotEmpty() && !port.startsWith ("system:"))
            ports += port.trim() + "\n";
    const auto outputs = juce::StringArray::fromLines (ports.trim());
    ASSERT_EQ (outputs.size(), 2) << ports;
    const auto recording = home.scratch.file ("played.wav");
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    const auto record = [&]
    {
        audio = jack.record ({ outputs[0], outputs[1] }, 1, recording, rate);
        return audio.getNumChannels() > 0;
    };
    ASSERT_TRUE (waitUntil (
        [&]
        {
            click (40, 116); // Start, again while nothing sounds: a click on a busy program may be lost
            return record() && audio.getMagnitude (0, 0, audio.getNumSamples()) > 0.05f;
        },
        60000))
        << "the note never sounded";
    ASSERT_TRUE (record());
    ASSERT_GT (audio.getNumSamples(), 24000);
    const int from = audio.getNumSamples() / 4, count = audio.getNumSamples() / 4;
    EXPECT_GT (audio.getMagnitude (0, from, count), 0.05f) << "the note sounds";
    // The median over the stretches where the wave repeats, a quarter of
    // which at least: breaks in the recording say nothing of the pitch.
    std::vector<double> pitches;
    constexpr int stretch = 240;
    int stretches = 0;
    for (int at = from; at + stretch + 402 <= audio.getNumSamples(); at += stretch / 2, ++stretches)
        if (const auto pitch = fundamentalOf (audio.getReadPointer (0, at), stretch, rate))
            pitches.push_back (*pitch);
    ASSERT_GE (pitches.size() * 4, static_cast<size_t> (stretches)) << "the wave hardly repeats";
    std::nth_element (pitches.begin(), pitches.begin() + static_cast<long> (pitches.size() / 2), pitches.end());
    const double hertz = pitches[pitches.size() / 2];
    const juce::String heard = juce::String (pitches.size()) + " of " + juce::String (stretches) + " stretches, "
                             + juce::String (hertz, 2) + " ";
    EXPECT_NEAR (1200.0 * std::log2 (hertz / (44100.0 / 75.0)), 0.0, 3.0) << heard << "Hz";

    // Closing the window (the cross at the right end of its title bar) quits
    // the program; clicked again while the window shows, as a click on a busy
    // program may be lost.
    display.xdotool ({ "getwindowgeometry", window() }, output);
    const int width = output.fromFirstOccurrenceOf ("Geometry:", false, false).trim().getIntValue();
    std::optional<int> ended;
    waitUntil (
        [&]
        {
            if (window().isNotEmpty())
                click (width - 18, -devToolsTitleBarHeight / 2);
            ended = program.waitForExit (5000);
            return ended.has_value();
        },
        120000);
    ASSERT_TRUE (ended.has_value());
    EXPECT_EQ (*ended, 0) << home.scratch.file ("err.txt").loadFileAsString();
}
} // namespace cornavox::test
