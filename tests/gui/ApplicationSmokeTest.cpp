// The real application, as built (with the sanitizers under scripts/test.sh),
// in an X display and a JACK server of the test's own, on the test library,
// driven through its window as a person would.

#include "GuiFixtures.h"
#include "SmokeHarness.h"
#include "platform/SystemText.h"
#include "support/TestSupport.h"
#include "support/UnloadablePresets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#if __has_include(<LibraryPictures.h>)
#include <LibraryPictures.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BuildPaths.h"

namespace cornavox::test
{

namespace
{
/** JUCE's own title bar lies over the frame's first row. */
constexpr int titleBarHeight = 26;

/** Places in the 1024 x 612 frame (its centre for a button). */
const juce::Rectangle<int> harmonyMenuButton { 221, 10, 97, 32 }, droneButton { 678, 58, 72, 40 },
    levelMeter { 900, 56, 42, 46 }, midiMenuButton { 620, 10, 97, 32 }, screenArea { 0, 114, 1024, 488 };
const juce::Point<int> closeButton { 1007, 13 - titleBarHeight };
/** The player screen's menu button, and its metronome's switch (the screen lies at (0, 114)). */
const juce::Rectangle<int> playerMenuButton { 420, 10, 97, 32 };
const juce::Point<int> playerMetronomeOn { 784 + 52, 114 + 176 + 52 };

/** Places on the home screen, in the frame (the screen lies at (0, 49)). */
const juce::Point<int> homeDronesOnOff { 727, 337 }, homeInstruments { 63, 195 };
const juce::Rectangle<int> homePresetName { 26, 65, 608, 48 }, wholeFrame { 0, 0, 1024, 612 };
/** Places in the preset chooser: the second folder row (the factory folder of
    the test library), the first preset row, the OK button. */
const juce::Point<int> chooserSecondFolder { 196, 77 }, chooserFirstPreset { 596, 37 }, chooserOk { 800, 576 };
const juce::Rectangle<int> chooserPresetRows { 497, 17, 358, 80 };

/** One run of the application from its start to its end. */
class ApplicationRun
{
public:
    /** prepare may add files to the test library before the application
        starts. It starts as after a first run whose news were read (no
        first-run page covers the window) unless prepare wrote a configuration
        of its own, or, with firstStart, on a home without a configuration,
        the what's-new pages in place. Without soundDevice no JACK server
        answers it: on a machine without a sound card it opens no device.
        Its JACK server's cycles are cycles. */
    explicit ApplicationRun (const std::function<void (const juce::File& library)>& prepare = {},
                             bool firstStart = false,
                             const std::function<void (const juce::File& library)>& beforeStart = {},
                             std::vector<std::string> extraEnvironment = {}, bool soundDevice = true,
                             DummyJackServer::Cycles cycles = DummyJackServer::Cycles::onTime)
        : environmentBytes (std::move (extraEnvironment))
        , ownDisplay (std::make_unique<VirtualDisplay>())
        , ownJack (soundDevice ? std::make_unique<DummyJackServer> (128, cycles)
                               : std::make_unique<DummyJackServer> (DummyJackServer::NoServer {}))
        , display (*ownDisplay)
        , jack (*ownJack)
    {
        home = scratch.folder().getChildFile ("home");
        juce::String output;
        made = runOffline ({ "make-test-library", library().getFullPathName() }, output) == 0;
        if (made && prepare)
            prepare (library());
        if (!made || !display.isRunning() || (soundDevice && !jack.isRunning()))
            return;

        if (firstStart)
        {
            made = library().getChildFile ("local").createDirectory().wasOk();
            for (auto* page : { "evolutions_en.html", "evolutions_fr.html", "evolutions.css" })
                made = made
                    && juce::File (CORNAVOX_SOURCE_DIR "/resources/core/pages")
                           .getChildFile (page)
                           .copyFileTo (library().getChildFile ("local").getChildFile (page));
        }
        else if (!library().getChildFile ("vorn_config.xml").exists())
        {
            made = library()
                       .getChildFile ("vorn_config.xml")
                       .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<VORN_CONFIG version=\"3\" hint_number=\"5\"/>\n");
        }
        if (made && beforeStart)
            beforeStart (library());
        start();
    }

    /** Another instance of the application, started at once on the home,
        display and JACK server of first, which must outlive it. */
    explicit ApplicationRun (ApplicationRun& first)
        : home (first.home)
        , made (first.made)
        , display (first.display)
        , jack (first.jack)
    {
        start();
    }

    /** Starts the application (again, once it has ended). */
    void start()
    {
        window.clear();
        juce::StringPairArray environment;
        environment.set ("DISPLAY", display.getName());
        environment.set ("JACK_DEFAULT_SERVER", jack.getName());
        environment.set ("CORNAVOX_HOME", home.getFullPathName());
        // WebKit keeps caches and settings there.
        for (auto* variable : { "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
            environment.set (variable, scratch.folder().getChildFile (variable).getFullPathName());
        app = std::make_unique<ChildProgram> (ChildProgram::Options {
            { CORNAVOX_APP }, environment, scratch.file ("out.txt"), scratch.file ("err.txt"), -1, environmentBytes });
    }

    /** Whether everything started and the window showed its first frame. */
    bool startedWithWindow()
    {
        if (!made || app == nullptr || !app->isStarted())
            return false;
        return waitUntil (
                   [this]
                   {
                       juce::String found;
                       if (window.isEmpty() && searchOwnWindows ("Cornavox - Tollstead", found))
                           window = found.trim().upToFirstOccurrenceOf ("\n", false, false);
                       return window.isNotEmpty() && standardOutput().contains ("First frame painted");
                   },
                   120000)
            && waitUntil (
                   [this]
                   {
                       // The frame reaches the screen a moment after its paint:
                       // nothing of the display's black background is left in it.
                       const auto frame = grab ({ 0, 0, 1024, 612 });
                       int black = 0;
                       for (int y = 0; y < frame.getHeight(); y += 8)
                           for (int x = 0; x < frame.getWidth(); x += 8)
                               black += frame.getPixelAt (x, y).getBrightness() == 0.0f;
                       return frame.isValid() && black < frame.getWidth() * frame.getHeight() / 64 / 10;
                   },
                   30000);
    }

    /** Whether the application's output ports show in JACK within 30 s. */
    bool playsIntoJack()
    {
        return waitUntil ([this] { return jack.listPorts().contains ("Cornavox:out_2"); }, 30000);
    }

    /** What the application and the JACK server printed, and JACK's ports. */
    juce::String whatWasPrinted() const
    {
        return "\n--- made: " + juce::String (made ? "yes" : "no")
            + ", display: " + (display.isRunning() ? display.getName() : juce::String ("none"))
            + ", JACK: " + (jack.isRunning() ? jack.getName() : juce::String ("none")) + "\n--- standard output\n"
            + standardOutput() + "\n--- standard error\n" + standardError() + "\n--- JACK server\n" + jack.getLog()
            + "\n--- JACK ports and their connections\n" + jack.listPorts (true);
    }

    /** The application's visible window of that title, once it shows (within 30 s), or empty. */
    juce::String windowNamed (const juce::String& title)
    {
        juce::String found;
        waitUntil ([&] { return searchOwnWindows (title, found); }, 30000);
        return found.trim().upToFirstOccurrenceOf ("\n", false, false);
    }

    /** Whether this instance shows windows of that title; their ids in found. */
    bool searchOwnWindows (const juce::String& title, juce::String& found) const
    {
        return display.xdotool ({ "search", "--all", "--onlyvisible", "--pid", juce::String (app->getPid()), "--name",
                                  "^" + title + "$" },
                                found)
            == 0;
    }

    /** Whether that window is still shown. */
    bool isShown (const juce::String& id) const { return visibleWindows().contains (id); }

    /** Clicks the one button (OK) of an alert window, in the middle of its
        bottom row. It is raised first: without a window manager the program
        cannot bring a window to the front itself, so the alerts lie in the
        order they were mapped. */
    void clickOk (const juce::String& alert)
    {
        juce::String geometry, output;
        display.xdotool ({ "windowraise", alert }, output);
        display.xdotool ({ "getwindowgeometry", alert }, geometry);
        const auto size = geometry.fromFirstOccurrenceOf ("Geometry:", false, false).trim();
        const int width = size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                  height = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();
        display.xdotool (
            { "mousemove", "--window", alert, juce::String (width / 2), juce::String (height - 22), "click", "1" },
            output);
    }

    /** The screen's pixels of a window; the whole screen is kept in lastScreen. */
    juce::Image grabWindow (const juce::String& id)
    {
        juce::String geometry;
        display.xdotool ({ "getwindowgeometry", id }, geometry);
        auto numbers = [&] (const char* label, const char* separator)
        {
            auto text = geometry.fromFirstOccurrenceOf (label, false, false).trim();
            return juce::Point<int> (text.upToFirstOccurrenceOf (separator, false, false).getIntValue(),
                                     text.fromFirstOccurrenceOf (separator, false, false).getIntValue());
        };
        const auto position = numbers ("Position:", ","), size = numbers ("Geometry:", "x");
        lastScreen = display.screenshot();
        lastArea = { position.x, position.y, size.x, size.y };
        return lastScreen.isValid() ? lastScreen.getClippedImage (lastArea) : juce::Image();
    }

    /** The pixels of an alert window once it is drawn on top: a warning of
        the program's look-and-feel is red (its right edge, half-way down).
        An alert behind another is raised first (without a window manager the
        program cannot bring one to the front itself). A window raised, or
        uncovered by closing the alert in front (screenBefore: the lastScreen
        of that alert), shows the pixels that were there until it repaints,
        so its text must differ from them (above the button, which the
        pointer lights as it comes to click). */
    juce::Image grabAlert (const juce::String& id, juce::Image screenBefore = {})
    {
        if (visibleWindows().strings.getLast() != id)
        {
            grabWindow (id);
            screenBefore = lastScreen;
            juce::String output;
            display.xdotool ({ "windowraise", id }, output);
        }
        juce::Image shown;
        waitUntil (
            [&]
            {
                shown = grabWindow (id);
                int changed = 0;
                const auto before = screenBefore.isValid() ? screenBefore.getClippedImage (lastArea) : juce::Image();
                const int textRows = juce::jmin (before.getHeight(), shown.getHeight()) * 2 / 3;
                for (int y = 0; before.isValid() && y < textRows; ++y)
                    for (int x = 0; x < juce::jmin (before.getWidth(), shown.getWidth()); ++x)
                        changed += before.getPixelAt (x, y) != shown.getPixelAt (x, y);
                return shown.isValid()
                    && shown.getPixelAt (shown.getWidth() - 4, shown.getHeight() / 2) == juce::Colour (0xffff0000)
                    && (!before.isValid() || changed > 100);
            },
            30000);
        return shown;
    }

    /** The visible windows, the one in front last. */
    juce::StringArray visibleWindows() const
    {
        juce::String found;
        display.xdotool ({ "search", "--onlyvisible", "--name", "." }, found);
        return juce::StringArray::fromLines (found.trim());
    }

    /** The titles of the visible windows of this instance, for a failure's
        message. */
    juce::String ownWindowTitles() const
    {
        juce::String found, titles;
        if (app == nullptr)
            return titles;
        display.xdotool ({ "search", "--all", "--onlyvisible", "--pid", juce::String (app->getPid()), "--name", "." },
                         found);
        for (auto& id : juce::StringArray::fromLines (found.trim()))
        {
            juce::String title;
            display.xdotool ({ "getwindowname", id }, title);
            titles << (titles.isEmpty() ? "" : ", ") << "\"" << title.trim() << "\"";
        }
        return titles;
    }

    /** Clicks the OK of the alert in front (the one shown last, which alone
        takes clicks) until it goes; whether it went within 30 s. */
    bool closeAlert (const juce::String& alert)
    {
        return waitUntil (
            [&]
            {
                if (!isShown (alert))
                    return true;
                clickOk (alert);
                return waitUntil ([&] { return !isShown (alert); }, 2000);
            },
            30000);
    }

    /** Clicks at a point of the frame, with the first button or another. */
    void click (juce::Point<int> inFrame, int button = 1)
    {
        juce::String output;
        // A click that never reached the display would pass for one the window lost.
        EXPECT_EQ (display.xdotool ({ "mousemove", "--window", window, juce::String (inFrame.x),
                                      juce::String (inFrame.y + titleBarHeight), "click", juce::String (button) },
                                    output),
                   0)
            << "xdotool did not click at " << inFrame.toString() << " in window " << window;
    }

    /** Moves the pointer to a point of the frame. */
    void moveTo (juce::Point<int> inFrame)
    {
        juce::String output;
        display.xdotool (
            { "mousemove", "--window", window, juce::String (inFrame.x), juce::String (inFrame.y + titleBarHeight) },
            output);
    }

    /** Raises the main window over the other windows of the display (without
        a window manager the program cannot bring it to the front itself);
        whether it lies in front within 30 s. */
    bool raise()
    {
        return waitUntil (
            [this]
            {
                juce::String output;
                display.xdotool ({ "windowraise", window }, output);
                return visibleWindows().strings.getLast() == window;
            },
            30000);
    }

    /** Types text into the field in focus, in place of what it holds, once
        the window has the keyboard: a key goes to the window that has it
        when the key is sent, and a busy window takes it (on the click that
        focused the field) only once it gets to that click. False, and
        nothing typed, when it does not within 30 s. */
    bool typeOver (const juce::String& text)
    {
        juce::String output;
        if (!waitUntil (
                [&]
                {
                    display.xdotool ({ "getwindowfocus" }, output);
                    return output.trim() == window;
                },
                30000))
            return false;
        display.xdotool ({ "key", "--clearmodifiers", "ctrl+a" }, output);
        display.xdotool ({ "type", "--clearmodifiers", "--delay", "20", text }, output);
        return true;
    }

    /** Presses the mouse button at a point of the frame and holds it (release lets go). */
    void press (juce::Point<int> inFrame)
    {
        juce::String output;
        display.xdotool ({ "mousemove", "--window", window, juce::String (inFrame.x),
                           juce::String (inFrame.y + titleBarHeight), "mousedown", "1" },
                         output);
    }

    void release()
    {
        juce::String output;
        display.xdotool ({ "mouseup", "1" }, output);
    }

    /** The screen's pixels of an area of the frame. */
    juce::Image grab (juce::Rectangle<int> inFrame)
    {
        juce::String geometry;
        display.xdotool ({ "getwindowgeometry", window }, geometry);
        auto position = geometry.fromFirstOccurrenceOf ("Position:", false, false).trim();
        juce::Point<int> origin (position.upToFirstOccurrenceOf (",", false, false).getIntValue(),
                                 position.fromFirstOccurrenceOf (",", false, false).getIntValue());
        auto screen = display.screenshot();
        if (!screen.isValid())
            return {};
        return screen.getClippedImage (inFrame.translated (origin.x, origin.y + titleBarHeight));
    }

    /** The area of the frame once more than pixels of it differ from
        before (within 30 s), or an invalid image when they never do. */
    juce::Image grabOnceChanged (juce::Rectangle<int> inFrame, const juce::Image& before, int pixels)
    {
        juce::Image shown;
        return waitUntil (
                   [&]
                   {
                       shown = grab (inFrame);
                       return changedPixels (before, shown) > pixels;
                   },
                   30000)
            ? shown
            : juce::Image();
    }

    /** What the application plays into JACK, one second of it or more. */
    juce::AudioBuffer<float> record (const char* name, double& rate, int seconds = 1)
    {
        return jack.record ({ "Cornavox:out_1", "Cornavox:out_2" }, seconds, scratch.file (name), rate);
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

private:
    std::vector<std::string> environmentBytes; ///< "NAME=value", set last, which need not be text
    std::unique_ptr<VirtualDisplay> ownDisplay;
    std::unique_ptr<DummyJackServer> ownJack;

public:
    VirtualDisplay& display;
    DummyJackServer& jack;
    std::unique_ptr<ChildProgram> app;
    juce::String window;
    juce::Image lastScreen;
    juce::Rectangle<int> lastArea;
};

/** Writes a configuration of the library whose what's-new page is still to
    be read, as before the first start of a new version; whether it did. */
bool markNewsUnread (const juce::File& library)
{
    return library.getChildFile ("vorn_config.xml")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<VORN_CONFIG version=\"3\" hint_number=\"1\"/>\n");
}

/** A file of /proc as text (readProcFile: empty once its process has gone); NULs become spaces. */
juce::String procFile (const juce::String& path)
{
    auto text = readProcFile (path.toStdString());
    std::replace (text.begin(), text.end(), '\0', ' ');
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

/** The processes below pid (its children, theirs, and so on). */
std::vector<int> descendantPids (pid_t pid)
{
    std::map<int, std::vector<int>> children;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        if (!entry.getFile().getFileName().containsOnly ("0123456789"))
            continue;
        const auto stat = procFile (entry.getFile().getChildFile ("stat").getFullPathName());
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim();
        if (stat.isNotEmpty())
            children[afterName.fromFirstOccurrenceOf (" ", false, false).getIntValue()].push_back (
                entry.getFile().getFileName().getIntValue());
    }
    std::vector<int> found, waiting (children[pid]);
    while (!waiting.empty())
    {
        const int next = waiting.back();
        waiting.pop_back();
        found.push_back (next);
        waiting.insert (waiting.end(), children[next].begin(), children[next].end());
    }
    return found;
}

/** The command lines of the processes below pid. */
juce::StringArray descendantsOf (pid_t pid)
{
    // A process that ended between the listing and the reading of its
    // command line, or that ended and waits for its parent to ask how
    // (a zombie's command line is empty), runs nothing any more.
    juce::StringArray found;
    for (int child : descendantPids (pid))
        found.add (procFile ("/proc/" + juce::String (child) + "/cmdline").trim());
    found.removeEmptyStrings();
    return found;
}

/** "pid (name) state ... starttime ...": what names a process for as long as it lives. */
juce::String identityOf (int pid)
{
    const auto fields = juce::StringArray::fromTokens (
        procFile ("/proc/" + juce::String (pid) + "/stat").fromLastOccurrenceOf (")", false, false).trim(), false);
    // A zombie has ended; its parent has not yet asked how.
    if (fields.size() < 20 || fields[0] == "Z")
        return {};
    return juce::String (pid) + " " + fields[19];
}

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

/** The peak of each click of a recording's first channel: a click begins
    where the signal rises above a hundredth of full scale after a tenth of a
    second below it, and its peak is the highest level in the 0.1 s from there.
    A recording that starts with the clicks (startsInSilence) counts one at its
    first sample; a capture that starts anywhere may cut a click, which it
    leaves out. */
std::vector<float> clickPeaks (const juce::AudioBuffer<float>& audio, double rate, bool startsInSilence)
{
    std::vector<float> peaks;
    if (audio.getNumChannels() == 0)
        return peaks;
    const int gap = (int)(rate / 10.0);
    const float* samples = audio.getReadPointer (0);
    for (int i = 0, quiet = startsInSilence ? gap : 0; i < audio.getNumSamples(); ++i)
    {
        if (std::abs (samples[i]) < 0.01f)
        {
            ++quiet;
            continue;
        }
        if (quiet >= gap)
        {
            float peak = 0.0f;
            for (int j = i; j < juce::jmin (i + gap, audio.getNumSamples()); ++j)
                peak = juce::jmax (peak, std::abs (samples[j]));
            peaks.push_back (peak);
        }
        quiet = 0;
    }
    return peaks;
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

/** The fundamental frequency of a recording's first channel in Hz, from the
    first autocorrelation peak within 10 % of the highest between 100 and
    1000 Hz, refined between its neighbours; 0 when it is silent. */
double pitchOf (const juce::AudioBuffer<float>& audio, double rate)
{
    const int length = audio.getNumSamples() / 2;
    const int shortest = (int)(rate / 1000.0), longest = (int)(rate / 100.0);
    if (audio.getNumChannels() == 0 || audio.getNumSamples() < length + longest + 2)
        return 0.0;
    const float* samples = audio.getReadPointer (0);
    auto correlation = [&] (int lag)
    {
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += (double)samples[i] * samples[i + lag];
        return sum;
    };
    std::vector<double> r ((size_t)longest + 2);
    double highest = 0.0;
    for (int lag = shortest - 1; lag <= longest + 1; ++lag)
        highest = std::max (highest, r[(size_t)lag] = correlation (lag));
    if (highest <= 0.0)
        return 0.0;
    for (int lag = shortest; lag <= longest; ++lag)
    {
        const double a = r[(size_t)lag - 1], b = r[(size_t)lag], c = r[(size_t)lag + 1];
        if (b >= 0.9 * highest && b >= a && b >= c)
            return rate / (lag + 0.5 * (a - c) / (a - 2.0 * b + c));
    }
    return 0.0;
}

/** The share of the pixels of image (one in 16 looked at) within 5 of colour in each component. */
double shareOfColour (const juce::Image& image, juce::Colour colour)
{
    int near = 0, all = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; y += 4)
        for (int x = 0; x < pixels.width; x += 4, ++all)
        {
            auto c = pixels.getPixelColour (x, y);
            near += std::abs (c.getRed() - colour.getRed()) < 6 && std::abs (c.getGreen() - colour.getGreen()) < 6
                && std::abs (c.getBlue() - colour.getBlue()) < 6;
        }
    return all > 0 ? near / (double)all : 0.0;
}

/** On the home screen (homeScreen its picture): "_instruments", the
    chooser's second folder (the test library's factory folder), its first
    preset ("Archive Pipes"), then OK; back once the chooser no longer covers
    the preset's name. Until the window has taken the click, the chooser's
    shade over the name differs from the name shown before as much as a new
    name does: a test looking for the new name right after the click could
    take the shade for it, and quit before the preset had loaded. */
void chooseTheFactoryPreset (ApplicationRun& run, const juce::Image& homeScreen)
{
    run.click (homeInstruments);
    const auto rows = run.grabOnceChanged (chooserPresetRows, homeScreen.getClippedImage (chooserPresetRows), 1000);
    ASSERT_TRUE (rows.isValid()) << "the chooser opens";
    run.click (chooserSecondFolder);
    const auto narrowed = run.grabOnceChanged (chooserPresetRows, rows, 100);
    ASSERT_TRUE (narrowed.isValid()) << "the preset list narrows to the folder";
    run.click (chooserFirstPreset);
    ASSERT_TRUE (run.grabOnceChanged (chooserPresetRows, narrowed, 100).isValid()) << "the preset is chosen";
    const auto shaded = run.grab (homePresetName);
    run.click (chooserOk);
    ASSERT_TRUE (run.grabOnceChanged (homePresetName, shaded, 100).isValid()) << "OK closes the chooser";
}

/** An HTTP server of the test's own on 127.0.0.1, at a port the system
    chooses: it records every connection made to it (with the request's first
    line, if one comes within 2 s) and answers each with an empty page. */
class RequestRecorder final : private juce::Thread
{
public:
    RequestRecorder()
        : juce::Thread ("request recorder")
    {
        if (socket.createListener (0, "127.0.0.1"))
            startThread();
    }

    ~RequestRecorder() override
    {
        signalThreadShouldExit();
        socket.close(); // wakes the accept
        stopThread (10000);
    }

    /** "http://127.0.0.1:port", or empty when it could not listen. */
    juce::String getOrigin() const
    {
        return isThreadRunning() ? "http://127.0.0.1:" + juce::String (socket.getBoundPort()) : juce::String();
    }

    juce::StringArray getRequests() const
    {
        const juce::ScopedLock hold (lock);
        return requests;
    }

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (socket.waitForNextConnection());
            if (client == nullptr)
                continue;
            // The bytes are gathered first and read as UTF-8 once: a request
            // line may hold characters of several bytes.
            std::string line;
            char c = 0;
            while ((line.empty() || line.back() != '\n') && line.size() < 500
                   && client->waitUntilReady (true, 2000) == 1 && client->read (&c, 1, false) == 1)
                line += c;
            {
                const juce::ScopedLock hold (lock);
                requests.add ("connection: " + juce::String::fromUTF8 (line.data(), (int)line.size()).trim());
            }
            const char answer[] = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            client->write (answer, (int)sizeof (answer) - 1);
        }
    }

    juce::StreamingSocket socket;
    juce::CriticalSection lock;
    juce::StringArray requests;
};

/** Tells which of the files it watches have been opened or read since it was made. */
class OpenWatch
{
public:
    OpenWatch()
        : fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
    }

    ~OpenWatch()
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool watch (const juce::File& file)
    {
        const int wd = inotify_add_watch (fd, file.getFullPathName().toRawUTF8(), IN_OPEN | IN_ACCESS);
        if (wd >= 0)
            watched[wd] = file.getFileName();
        return wd >= 0;
    }

    /** The names of the files opened or read, once for each time. */
    juce::StringArray touched()
    {
        alignas (inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read (fd, buffer, sizeof (buffer))) > 0;)
            for (ssize_t at = 0; at < n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                found.add (watched[event->wd]);
                at += (ssize_t)sizeof (inotify_event) + event->len;
            }
        return found;
    }

private:
    const int fd;
    std::map<int, juce::String> watched;
    juce::StringArray found;
};
} // namespace

TEST (ApplicationSmoke, DronesSoundAndLightTheMeterAndTheCloseButtonQuitsSavingEverything)
{
    ApplicationRun run;
    ASSERT_TRUE (run.made);
    ASSERT_TRUE (run.display.isRunning());
    ASSERT_TRUE (run.jack.isRunning()) << run.jack.getLog();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
    ASSERT_TRUE (run.playsIntoJack()) << run.whatWasPrinted();

    double rate = 0.0;
    const auto before = run.record ("before.wav", rate);

    // Leaving the home screen shows the header's second row, the meter dark.
    const auto home = run.grab (levelMeter);
    const auto homeScreen = run.grab (screenArea);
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
        << brighterPixels (dark, lit) << " pixels lit" << run.whatWasPrinted();

    const auto after = run.record ("after.wav", rate);
    ASSERT_GT (before.getNumSamples(), rate * 0.5);
    ASSERT_GT (after.getNumSamples(), rate * 0.5);
    const double quiet = decibels (before), loud = decibels (after);
    EXPECT_GE (loud, quiet + 20.0) << "before " << quiet << " dB, after " << loud << " dB";

    // Screen 6, the MIDI configuration, from its menu button.
    run.click (midiMenuButton.getCentre());
    juce::Image midiScreen;
    EXPECT_TRUE (waitUntil (
        [&]
        {
            midiScreen = run.grab (screenArea);
            return changedPixels (homeScreen, midiScreen) > screenArea.getWidth() * screenArea.getHeight() / 4;
        },
        30000))
        << changedPixels (homeScreen, midiScreen) << " pixels changed";

    run.click (closeButton);
    EXPECT_EQ (run.app->waitForExit (60000), 0)
        << run.whatWasPrinted() << "\n--- windows shown: " << run.visibleWindows().joinIntoString (" ");
    EXPECT_EQ (run.sanitizerReports(), "");
    EXPECT_EQ (run.missingFiles(), juce::StringArray());
}

TEST (ApplicationSmoke, SoundScreensOpenAndAPianoKeyPlaysTheChanterThenSigintQuits)
{
    ApplicationRun run;
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
    ASSERT_TRUE (run.playsIntoJack()) << run.whatWasPrinted();

    // The harmony, fine-tuning and piano screens replace the home screen below the header.
    const juce::Rectangle<int> screenArea { 0, 114, 1024, 498 };
    const auto home = run.grab (screenArea);
    ASSERT_TRUE (home.isValid());
    struct
    {
        const char* name;
        int menuX;
    } screens[] = { { "harmony", 221 }, { "fine tuning", 520 }, { "piano", 720 } };
    for (auto& screen : screens)
    {
        SCOPED_TRACE (screen.name);
        run.click ({ screen.menuX + 48, 26 });
        juce::Image shown;
        EXPECT_TRUE (waitUntil (
            [&]
            {
                shown = run.grab (screenArea);
                return changedPixels (home, shown) > screenArea.getWidth() * screenArea.getHeight() / 4;
            },
            30000))
            << changedPixels (home, shown) << " pixels changed" << run.whatWasPrinted();
    }

    // The test chanter's C (72) is the fourth white key of its span, G (67)
    // to B (83): ten 80-pixel keys from x = 112 of the frame. Held down, it
    // plays the chanter's sample of note 72, recorded at 44100 / 84 Hz.
    double rate = 0.0;
    run.press ({ 112 + 3 * 80 + 40, 114 + 8 + 420 });
    const auto played = run.record ("piano.wav", rate);
    run.release();
    ASSERT_GT (played.getNumSamples(), rate * 0.5);
    EXPECT_GT (decibels (played), -40.0) << "the key sounds";
    const double expected = 44100.0 / 84.0, heard = pitchOf (played, rate);
    ASSERT_GT (heard, 0.0);
    EXPECT_NEAR (1200.0 * std::log2 (heard / expected), 0.0, 5.0) << heard << " Hz";

    run.app->signal (SIGINT);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");
    EXPECT_EQ (run.missingFiles(), juce::StringArray());
}

TEST (ApplicationSmoke, ThePlayerScreensMetronomeClicksAsLoudAsTheOfflineRenderOfTheSameSettings)
{
    // The clicks of the same settings rendered offline first, from the home
    // the window then starts on (its configuration and preferences), with the
    // metronome on: the first click is the bar's first beat. The window's
    // clicks are recorded block for block, however late a busy machine runs
    // the window.
    juce::AudioBuffer<float> offlineAudio;
    double offlineRate = 0.0;
    juce::String output;
    int rendered = -1;
    ApplicationRun run (
        {}, false,
        [&] (const juce::File& library)
        {
            const auto home = library.getParentDirectory().getParentDirectory();
            const auto file = home.getChildFile ("offline.wav");
            rendered = runOfflineWithEnvironment (
                { "CORNAVOX_HOME=" + home.getFullPathName() },
                { "render", "--seconds", "5", "--set", "METRONOME_ON=1", "--out", file.getFullPathName() }, output);
            offlineAudio = readWav (file, offlineRate);
            file.deleteFile();
        },
        {}, true, DummyJackServer::Cycles::waitForEveryClient);
    ASSERT_EQ (rendered, 0) << output;
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
    ASSERT_TRUE (run.playsIntoJack()) << run.whatWasPrinted();

    // The player screen from its menu button, then its metronome switched on
    // at the volume it starts with: the window plays the clicks alone.
    const auto home = run.grab (screenArea);
    run.click (playerMenuButton.getCentre());
    ASSERT_TRUE (waitUntil (
        [&]
        { return changedPixels (home, run.grab (screenArea)) > screenArea.getWidth() * screenArea.getHeight() / 4; },
        30000))
        << run.whatWasPrinted();
    run.click (playerMetronomeOn);

    // Six seconds at the 60 beats a minute the metronome starts with hold
    // five whole clicks whatever the phase, so a whole bar of 4:4: its
    // accented first beat and its three others, a fifth as loud. A busy
    // machine may take a moment to act on the click, so the capture is made
    // again until it holds five clicks.
    double rate = 0.0;
    std::vector<float> live;
    EXPECT_TRUE (waitUntil (
        [&]
        {
            const auto recorded = run.record ("metronome.wav", rate, 6);
            live = clickPeaks (recorded, rate, false);
            return live.size() >= 5;
        },
        60000))
        << live.size() << " clicks" << run.whatWasPrinted();

    const auto offline = clickPeaks (offlineAudio, offlineRate, true);
    ASSERT_GE (offline.size(), 4u);
    ASSERT_GE (live.size(), 4u);
    const auto [offlineSoftest, offlineLoudest] = std::minmax_element (offline.begin(), offline.end());
    const auto [liveSoftest, liveLoudest] = std::minmax_element (live.begin(), live.end());
    EXPECT_NEAR (20.0 * std::log10 (*offlineSoftest / *offlineLoudest), -14.0, 0.5) << "the offline bar's accent";
    EXPECT_NEAR (20.0 * std::log10 (*liveLoudest / *offlineLoudest), 0.0, 1.0)
        << "live accent " << *liveLoudest << ", offline " << *offlineLoudest;
    EXPECT_NEAR (20.0 * std::log10 (*liveSoftest / *offlineSoftest), 0.0, 1.0)
        << "live beat " << *liveSoftest << ", offline " << *offlineSoftest;

    run.app->signal (SIGINT);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");
}

TEST (ApplicationSmoke, SigtermQuitsThroughTheShutDownSavingEverything)
{
    ApplicationRun run;
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();

    run.app->signal (SIGTERM);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");
    EXPECT_EQ (run.missingFiles(), juce::StringArray());
}

// The window system asks gsettings for the desktop's theme (and, where a
// window manager gives the screen a work area, for each screen's scale) and
// waits 200 ms for the answer. A gsettings that answers later, as on a busy
// machine or a slow session bus, is reaped all the same once it ends: no
// zombie of it stays for the window's life. The one the test puts in its
// place answers only once the window shows, long after the wait.
TEST (ApplicationSmoke, AGsettingsThatAnswersLateIsReapedOnceItEnds)
{
    ScratchFolder fake;
    const auto started = fake.file ("started"), answer = fake.file ("answer"), program = fake.file ("gsettings");
    // It notes its process and answers once told to.
    const auto script = "#!/bin/sh\necho $$ >> '" + started.getFullPathName() + "'\n" + "while [ ! -e '"
        + answer.getFullPathName() + "' ]; do sleep 0.05; done\n" + "echo \"'Adwaita'\"\n";
    ASSERT_TRUE (program.replaceWithText (script, false, false, "\n"));
    ASSERT_TRUE (program.setExecutePermission (true));
    ASSERT_TRUE (juce::File ("/usr/bin/gsettings").existsAsFile()) << "scripts/install-deps.sh installs it";
    const ProgramInPlace lateGsettings ("/usr/bin/gsettings", program);
    ASSERT_TRUE (lateGsettings.isInPlace()) << lateGsettings.problem;

    ApplicationRun run;
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
    ASSERT_TRUE (waitUntil ([&] { return started.existsAsFile(); }, 30000)) << "gsettings was never asked";
    const auto asked = juce::StringArray::fromLines (started.loadFileAsString().trim());
    for (auto& process : asked)
        EXPECT_NE (processState (process.getIntValue()), 0) << "still waiting for its answer: " << process;

    ASSERT_TRUE (answer.create().wasOk());
    for (auto& process : asked)
        EXPECT_TRUE (waitUntil ([&] { return processState (process.getIntValue()) == 0; }, 30000))
            << "gsettings " << process << " is left in state " << processState (process.getIntValue());

    run.app->signal (SIGTERM);
    EXPECT_EQ (run.app->waitForExit (60000), 0) << run.whatWasPrinted();
    EXPECT_EQ (run.sanitizerReports(), "");
}

// A user-dirs.dirs that is a named pipe nobody writes into, in ~/.config and
// in XDG_CONFIG_HOME, holds neither the start nor the quit: nothing the start
// does looks for the documents folder, and that file is read only as a
// regular file.
TEST (ApplicationSmoke, AUserDirsFileThatIsANamedPipeHoldsNeitherTheStartNorTheQuit)
{
    ScratchFolder user;
    auto makePipe = [] (const juce::File& file)
    {
        return file.getParentDirectory().createDirectory().wasOk()
            && ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
    };
    ASSERT_TRUE (makePipe (user.file (".config/user-dirs.dirs")));
    bool piped = false;
    ApplicationRun run ({}, false,
                        [&] (const juce::File& library)
                        {
                            // The run's XDG_CONFIG_HOME, beside its home.
                            const auto scratch = library.getParentDirectory().getParentDirectory().getParentDirectory();
                            piped = makePipe (scratch.getChildFile ("XDG_CONFIG_HOME/user-dirs.dirs"));
                        },
                        { "HOME=" + user.folder().getFullPathName().toStdString() });
    ASSERT_TRUE (piped);
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();

    run.app->signal (SIGTERM);
    EXPECT_EQ (run.app->waitForExit (60000), 0) << run.whatWasPrinted();
    EXPECT_EQ (run.sanitizerReports(), "");
    EXPECT_EQ (run.missingFiles(), juce::StringArray());
}

// A session that ends sends SIGKILL a few seconds after SIGTERM, and a session
// manager need wait no longer than the window: after SIGTERM the configuration,
// the preferences and the device settings are on disk before anything is taken
// down, however long a large preset list then takes to go.
TEST (ApplicationSmoke, SigtermSavesEverythingBeforeTheWindowGoesSoASigkillLosesNothing)
{
    ApplicationRun run (
        [] (const juce::File& library)
        {
            // The user's own list: the test preset 2,000 times, in folders of 500.
            auto testList = juce::parseXML (library.getChildFile ("TestPipes/TestPresets.PST"));
            ASSERT_NE (testList, nullptr);
            const auto* preset = testList->getChildByName ("PRESET");
            ASSERT_NE (preset, nullptr);
            juce::XmlElement userList ("VORN_PRESET_LIST");
            for (int folder = 0; folder < 4; ++folder)
            {
                auto* group = userList.createNewChildElement ("LIST_GROUP");
                group->setAttribute ("NAME", "Mine " + juce::String (folder));
                for (int i = 0; i < 500; ++i)
                {
                    auto* copy = new juce::XmlElement (*preset);
                    copy->setAttribute ("NAME", "Mine " + juce::String (folder * 500 + i));
                    group->addChildElement (copy);
                }
            }
            ASSERT_TRUE (userList.writeTo (library.getChildFile ("vorn_preset.PST")));
        });
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();

    // The files the quit saves are taken away (after the first start's save of
    // its device settings): only a save after SIGTERM brings them back.
    const auto devices = run.library().getChildFile ("local/vorn_audio_midi_conf_V3.xml");
    ASSERT_TRUE (waitUntil ([&] { return devices.existsAsFile(); }, 60000)) << run.whatWasPrinted();
    for (auto* name : { "vorn_config.xml", "local/vorn_prefs.xml", "local/vorn_audio_midi_conf_V3.xml" })
        ASSERT_TRUE (run.library().getChildFile (name).deleteFile()) << name;

    run.app->signal (SIGTERM);
    ASSERT_TRUE (waitUntil ([&] { return !run.isShown (run.window); }, 60000)) << run.whatWasPrinted();
    run.app->signal (SIGKILL);
    EXPECT_TRUE (run.app->waitForExit (60000).has_value());
    EXPECT_EQ (run.missingFiles().joinIntoString (", "), "") << run.whatWasPrinted();
}

// libjack gives the JACK client's process thread a second to start, then fails
// the activation; on a heavily loaded machine the thread may start later
// still, on that client. However late it starts (3 s, while the device that
// failed would still be deleted, or 8 s, long after), the start shows its
// window and the warning that the device would not open, and quits as ever:
// nothing waits for that thread, and it never runs on the device (the
// sanitizers would see that).
TEST (ApplicationSmoke, AStartWhoseJackThreadStartsLateShowsItsWindowAndWhyItIsSilentThenQuits)
{
    for (const int lateness : { 3000, 8000 })
    {
        SCOPED_TRACE ("the process thread " + std::to_string (lateness) + " ms late");
        ScratchFolder late;
        const auto log = late.file ("late-thread.txt");
        ApplicationRun run ({}, false, {},
                            { "LD_PRELOAD=" CORNAVOX_LATE_JACK_THREAD, preloadingAsanOptions().toStdString(),
                              "CORNAVOX_LATE_THREAD_MS=" + std::to_string (lateness),
                              "CORNAVOX_LATE_THREAD_LOG=" + log.getFullPathName().toStdString() });
        ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
        // It says why it is silent before the thread has started: nothing waits for it.
        bool startedFirst = false;
        ASSERT_TRUE (waitUntil (
            [&]
            {
                startedFirst = log.loadFileAsString().contains ("started");
                return run.standardOutput().contains ("JACK could not activate the client");
            },
            120000))
            << run.whatWasPrinted();
        EXPECT_FALSE (startedFirst) << "the start waited for the late thread";
        ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
        EXPECT_TRUE (run.windowNamed ("No sound").isNotEmpty()) << run.ownWindowTitles();

        ASSERT_TRUE (waitUntil ([&] { return log.loadFileAsString().contains ("started"); }, 60000))
            << "the process thread was never made late: " << log.loadFileAsString();
        run.app->signal (SIGTERM);
        EXPECT_EQ (run.app->waitForExit (60000), 0) << run.whatWasPrinted();
        EXPECT_EQ (run.sanitizerReports(), "");
    }
}

// A quit while the JACK server does not answer (stopped here) saves what a
// quit saves and ends within moments, by the close button or a signal: the
// device waits for the server no longer than a moment.
TEST (ApplicationSmoke, AQuitWhileTheJackServerIsStoppedSavesAndEndsWithinMoments)
{
    for (const bool bySignal : { true, false })
    {
        SCOPED_TRACE (bySignal ? "SIGTERM" : "the close button");
        ApplicationRun run;
        ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
        ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
        ASSERT_TRUE (run.playsIntoJack()) << run.whatWasPrinted();

        // The files the quit saves are taken away (after the first start's
        // save of its device settings): only the quit brings them back.
        const auto devices = run.library().getChildFile ("local/vorn_audio_midi_conf_V3.xml");
        ASSERT_TRUE (waitUntil ([&] { return devices.existsAsFile(); }, 60000)) << run.whatWasPrinted();
        for (auto* name : { "vorn_config.xml", "local/vorn_prefs.xml", "local/vorn_audio_midi_conf_V3.xml" })
            ASSERT_TRUE (run.library().getChildFile (name).deleteFile()) << name;

        run.jack.hold (true);
        if (bySignal)
            run.app->signal (SIGTERM);
        else
            run.click (closeButton);
        const auto status = run.app->waitForExit (20000);
        run.jack.hold (false);
        EXPECT_EQ (status, 0) << "not ended 20 s after the quit" << run.whatWasPrinted();
        EXPECT_EQ (run.missingFiles().joinIntoString (", "), "") << run.whatWasPrinted();
        EXPECT_EQ (run.sanitizerReports(), "");
    }
}

// A start that does not finish (held here by a JACK server that does not
// answer) ends on SIGTERM within moments all the same, although the quit the
// signal asks for never comes, and writes nothing: what a start has not
// finished reading is never saved over.
TEST (ApplicationSmoke, AStartHeldByAStoppedJackServerEndsOnSigtermWritingNothing)
{
    ApplicationRun run;
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
    run.app->signal (SIGTERM);
    ASSERT_EQ (run.app->waitForExit (60000), 0) << run.whatWasPrinted();

    // The files as the first start left them, its device settings naming JACK.
    struct Saved
    {
        juce::File file;
        juce::String text;
        juce::Time written;
    };
    std::vector<Saved> saved;
    for (auto* name : { "vorn_config.xml", "local/vorn_prefs.xml", "local/vorn_audio_midi_conf_V3.xml" })
    {
        const auto file = run.library().getChildFile (name);
        ASSERT_TRUE (file.existsAsFile()) << name;
        saved.push_back ({ file, file.loadFileAsString(), file.getLastModificationTime() });
    }

    run.jack.hold (true);
    run.start();
    ASSERT_TRUE (run.app->isStarted());
    // Signalled once it catches SIGTERM (before that, the signal would kill it on the spot).
    const auto catchesTerminate = [&]
    {
        const auto status = juce::String (readProcFile ("/proc/" + std::to_string (run.app->getPid()) + "/status"));
        const auto caught = status.fromFirstOccurrenceOf ("SigCgt:", false, false)
                                .upToFirstOccurrenceOf ("\n", false, false)
                                .trim()
                                .getHexValue64();
        return (caught & (juce::int64 (1) << (SIGTERM - 1))) != 0;
    };
    ASSERT_TRUE (waitUntil (catchesTerminate, 60000)) << run.whatWasPrinted();
    run.app->signal (SIGTERM);
    const auto status = run.app->waitForExit (30000);
    EXPECT_EQ (status, 128 + SIGTERM) << "not ended 30 s after SIGTERM" << run.whatWasPrinted();
    EXPECT_FALSE (run.standardOutput().contains ("First frame painted")) << "the start was not held";
    for (const auto& file : saved)
    {
        EXPECT_EQ (file.file.loadFileAsString(), file.text) << file.file.getFullPathName();
        EXPECT_EQ (file.file.getLastModificationTime(), file.written) << file.file.getFullPathName();
    }
    EXPECT_EQ (run.sanitizerReports(), "");
    run.jack.hold (false);
}

TEST (ApplicationSmoke, HomeScreenPlaysTheDronesAndItsChooserLoadsAPresetKeptAfterQuitting)
{
    // The default library's bagpipe as the test library's preset picture, so
    // the screenshot kept for review shows the home screen as a user sees it.
    ApplicationRun run (
        [] (const juce::File& library)
        {
#if __has_include(<LibraryPictures.h>)
            int size = 0;
            if (auto* data = LibraryPictures::getNamedResource ("ghb_png", size))
            {
                library.getChildFile ("bagpipe_img").createDirectory();
                library.getChildFile ("bagpipe_img/ghb.png").replaceWithData (data, static_cast<size_t> (size));
            }
#endif
        });
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
    ASSERT_TRUE (run.playsIntoJack()) << run.whatWasPrinted();

    const auto homeScreen = run.grab (wholeFrame);
    ASSERT_TRUE (homeScreen.isValid());
    auto screenshot = juce::File (CORNAVOX_BINARY_DIR).getChildFile ("screenshots/home-screen.png");
    screenshot.getParentDirectory().createDirectory();
    screenshot.deleteFile();
    {
        juce::FileOutputStream out (screenshot);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (homeScreen, out));
    }

    // "ON / OFF" of the home screen starts the drones.
    double rate = 0.0;
    const auto before = run.record ("before.wav", rate);
    run.click (homeDronesOnOff);
    juce::AudioBuffer<float> after;
    EXPECT_TRUE (waitUntil (
        [&]
        {
            after = run.record ("after.wav", rate);
            return decibels (after) >= decibels (before) + 20.0;
        },
        30000))
        << "before " << decibels (before) << " dB, after " << decibels (after) << " dB";

    // "_instruments", the factory folder, its preset and OK load it.
    const auto name = run.grab (homePresetName);
    ASSERT_NO_FATAL_FAILURE (chooseTheFactoryPreset (run, homeScreen));
    EXPECT_TRUE (waitUntil ([&] { return changedPixels (name, run.grab (homePresetName)) > 100; }, 30000))
        << "the preset's name shows";

    run.click (closeButton);
    EXPECT_EQ (run.app->waitForExit (60000), 0)
        << run.whatWasPrinted() << "\n--- windows shown: " << run.visibleWindows().joinIntoString (" ");
    EXPECT_EQ (run.sanitizerReports(), "");
    auto preferences = juce::parseXML (run.library().getChildFile ("local/vorn_prefs.xml"));
    ASSERT_NE (preferences, nullptr);
    EXPECT_EQ (preferences->getStringAttribute ("LastPresetName"), "Archive Pipes");
}

// No JACK server and no sound card: the window says there is no sound, and a
// preset chosen with the home screen's arrow or the chooser's OK loads all the
// same, and is the one kept at the quit.
TEST (ApplicationSmoke, WithoutASoundDeviceTheArrowAndTheChooserChangeThePreset)
{
    ApplicationRun run ({}, false, {}, {}, false);
    ASSERT_TRUE (run.made && run.display.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
    ASSERT_TRUE (run.standardOutput().contains ("No audio device is open"))
        << "this machine gave the application a sound device" << run.whatWasPrinted();
    const auto noSound = run.windowNamed ("No sound");
    ASSERT_TRUE (noSound.isNotEmpty()) << run.whatWasPrinted();
    ASSERT_TRUE (run.closeAlert (noSound));
    ASSERT_TRUE (run.raise());

    // "Test Pipes", then the arrow to the next preset, "Archive Pipes", and
    // on again (after the last, the first).
    const juce::Point<int> homeNextPreset { 608, 428 };
    const auto testPipes = run.grab (homePresetName);
    ASSERT_TRUE (testPipes.isValid());
    run.click (homeNextPreset);
    const auto archivePipes = run.grabOnceChanged (homePresetName, testPipes, 100);
    ASSERT_TRUE (archivePipes.isValid()) << "the arrow loads the next preset" << run.whatWasPrinted();
    run.click (homeNextPreset);
    ASSERT_TRUE (waitUntil ([&] { return changedPixels (testPipes, run.grab (homePresetName)) == 0; }, 30000))
        << "and the one after it" << run.whatWasPrinted();

    // "_instruments", the factory folder, its preset and OK.
    ASSERT_NO_FATAL_FAILURE (chooseTheFactoryPreset (run, run.grab (wholeFrame)));
    EXPECT_TRUE (waitUntil ([&] { return changedPixels (archivePipes, run.grab (homePresetName)) == 0; }, 30000))
        << "OK loads it" << run.whatWasPrinted();

    run.app->signal (SIGTERM);
    EXPECT_EQ (run.app->waitForExit (60000), 0) << run.whatWasPrinted();
    EXPECT_EQ (run.sanitizerReports(), "");
    auto preferences = juce::parseXML (run.library().getChildFile ("local/vorn_prefs.xml"));
    ASSERT_NE (preferences, nullptr);
    EXPECT_EQ (preferences->getStringAttribute ("LastPresetName"), "Archive Pipes");
}

TEST (ApplicationSmoke, EffectsPlayerHardwareAndPreferencesScreensOpenFromTheMenuThenSigintQuits)
{
    ApplicationRun run;
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();

    // Each replaces the home screen below the header; a picture of each is
    // kept under the build folder for review.
    const juce::Rectangle<int> screenArea { 0, 114, 1024, 498 };
    const auto home = run.grab (screenArea);
    ASSERT_TRUE (home.isValid());
    const struct
    {
        const char* name;
        juce::Point<int> menuButton;
    } screens[] = { { "effects", { 320 + 48, 26 } },
                    { "player", { 420 + 48, 26 } },
                    { "hardware", { 819 + 48, 26 } },
                    { "preferences", { 920 + 48, 26 } } };
    juce::Image previous = home;
    for (auto& screen : screens)
    {
        SCOPED_TRACE (screen.name);
        run.click (screen.menuButton);
        juce::Image shown;
        EXPECT_TRUE (waitUntil (
            [&]
            {
                shown = run.grab (screenArea);
                return changedPixels (home, shown) > screenArea.getWidth() * screenArea.getHeight() / 4
                    && changedPixels (previous, shown) > screenArea.getWidth() * screenArea.getHeight() / 4;
            },
            30000))
            << changedPixels (home, shown) << " pixels changed" << run.whatWasPrinted();
        auto picture = juce::File (CORNAVOX_BINARY_DIR)
                           .getChildFile ("screenshots/" + juce::String (screen.name) + "-screen.png");
        picture.getParentDirectory().createDirectory();
        picture.deleteFile();
        juce::FileOutputStream out (picture);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (run.grab (wholeFrame), out));
        previous = shown;
    }

    run.app->signal (SIGINT);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");
    EXPECT_EQ (run.missingFiles(), juce::StringArray());
}

TEST (ApplicationSmoke, FirstStartWalksTheFirstRunPagesToTheHomeScreenAndTheNextStartShowsIt)
{
    ApplicationRun run ({}, true);
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
    const juce::Rectangle<int> frame { 0, 0, 1024, 612 }, page { 64, 112, 880, 432 };
    const juce::Point<int> pageContinue { 892, 568 }, whatsNewContinue { 908, 584 };
    auto webKit = [&] { return descendantsOf (run.app->getPid()); };

    // A broken page process must not end the application through SIGPIPE,
    // nor a file-size limit through SIGXFSZ; the page process and WebKit's
    // processes get SIGXFSZ back at its default (WebKit ignores SIGPIPE itself).
    auto ignores = [] (int pid, int signal)
    {
        const auto status = procFile ("/proc/" + juce::String (pid) + "/status");
        const auto mask
            = status.fromFirstOccurrenceOf ("SigIgn:", false, false).trim().upToFirstOccurrenceOf ("\n", false, false);
        return (mask.getHexValue64() & (juce::int64 (1) << (signal - 1))) != 0;
    };
    for (int signal : { SIGPIPE, SIGXFSZ })
        EXPECT_TRUE (ignores (run.app->getPid(), signal)) << strsignal (signal);

    // Each continue shows another page: setup, chanter choice, knob tutorial,
    // what's new, then the home screen. Nothing runs WebKit before the last page.
    auto shot = run.grab (frame);
    ASSERT_TRUE (shot.isValid());
    const auto setup = shot;
    auto nextPage = [&] (juce::Point<int> button, const char* step)
    {
        SCOPED_TRACE (step);
        const auto before = shot;
        run.click (button);
        EXPECT_TRUE (waitUntil (
            [&]
            {
                shot = run.grab (frame);
                return changedPixels (before, shot) > frame.getWidth() * frame.getHeight() / 10;
            },
            30000));
    };
    nextPage (pageContinue, "to the chanter choice");
    nextPage (pageContinue, "to the knob tutorial");
    EXPECT_EQ (webKit(), juce::StringArray());
    nextPage (pageContinue, "to the what's-new page");

    // The page itself, rendered by WebKit: its dark background fills the view.
    auto pageShown = [&] { return shareOfColour (run.grab (page), juce::Colour (0xff1d1714)) > 0.5; };
    EXPECT_TRUE (waitUntil (pageShown, 60000));
    EXPECT_TRUE (webKit().joinIntoString ("\n").contains ("--juce-gtkwebkitfork-child"))
        << webKit().joinIntoString ("\n");
    for (int child : descendantPids (run.app->getPid()))
        EXPECT_FALSE (ignores (child, SIGXFSZ)) << procFile ("/proc/" + juce::String (child) + "/cmdline");
    shot = run.grab (frame);
    nextPage (whatsNewContinue, "to the home screen");
    const auto home = shot;
    EXPECT_TRUE (waitUntil ([&] { return webKit().isEmpty(); }, 10000)) << webKit().joinIntoString ("\n");

    run.app->signal (SIGINT);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");
    const auto configuration = run.library().getChildFile ("vorn_config.xml").loadFileAsString();
    EXPECT_TRUE (configuration.contains ("hint_number=\"5\"")) << configuration;

    // The next start shows the home screen at once, and starts no WebKit.
    run.start();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
    juce::Image again;
    auto unlikeHome = [&]
    {
        int count = 0;
        for (int y = 0; y < again.getHeight(); y += 2)
            for (int x = 0; x < again.getWidth(); x += 2)
                count += std::abs (again.getPixelAt (x, y).getBrightness() - home.getPixelAt (x, y).getBrightness())
                    > 0.2f;
        return count;
    };
    EXPECT_TRUE (waitUntil (
        [&]
        {
            again = run.grab (frame);
            return again.isValid() && unlikeHome() < (frame.getWidth() / 2) * (frame.getHeight() / 2) / 20;
        },
        30000))
        << unlikeHome();
    EXPECT_GT (changedPixels (setup, again), frame.getWidth() * frame.getHeight() / 10);
    EXPECT_EQ (webKit(), juce::StringArray());
    run.app->signal (SIGINT);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");

    // With news unread the page shows at start; an application killed on the
    // spot takes the page's processes with it.
    ASSERT_TRUE (run.library()
                     .getChildFile ("vorn_config.xml")
                     .replaceWithText (configuration.replace ("hint_number=\"5\"", "hint_number=\"1\"")));
    run.start();
    ASSERT_TRUE (run.startedWithWindow()) << run.standardOutput() << run.standardError();
    EXPECT_TRUE (waitUntil (pageShown, 60000));
    juce::StringArray pageProcesses;
    for (int child : descendantPids (run.app->getPid()))
        pageProcesses.add (identityOf (child));
    EXPECT_TRUE (webKit().joinIntoString ("\n").contains ("--juce-gtkwebkitfork-child"))
        << webKit().joinIntoString ("\n");
    run.app->signal (SIGKILL);
    EXPECT_EQ (run.app->waitForExit (10000), 128 + SIGKILL);
    auto survivors = [&]
    {
        std::vector<int> alive;
        for (auto& process : pageProcesses)
            if (identityOf (process.getIntValue()) == process)
                alive.push_back (process.getIntValue());
        return alive;
    };
    EXPECT_TRUE (waitUntil ([&] { return survivors().empty(); }, 10000));
    for (int survivor : survivors())
    {
        ADD_FAILURE() << "still running: " << procFile ("/proc/" + juce::String (survivor) + "/cmdline");
        kill (survivor, SIGKILL);
    }
}

TEST (ApplicationSmoke, WhatsNewPageLoadsItsOwnFileAndStyleSheetAndNothingElse)
{
    // A server and files outside the library that the page reaches for.
    RequestRecorder server;
    const auto origin = server.getOrigin();
    ASSERT_TRUE (origin.isNotEmpty());
    ScratchFolder outside;
    for (auto* name : { "picture.png", "sheet.css", "page.html" })
        ASSERT_TRUE (outside.file (name).replaceWithText ("p { color: red }"));
    OpenWatch opened;
    for (auto* name : { "picture.png", "sheet.css", "page.html" })
        ASSERT_TRUE (opened.watch (outside.file (name)));

    const juce::Colour ownBackground (0xff2e8b57);
    const auto hostile = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                         "<link rel=\"stylesheet\" href=\"evolutions.css\">"
                         "<link rel=\"stylesheet\" href=\"ORIGIN/remote.css\">"
                         "<link rel=\"stylesheet\" href=\"outside.css\">"
                         "<link rel=\"preconnect\" href=\"ORIGIN\">"
                         "<style>@import url(ORIGIN/import.css); p { background: url(ORIGIN/background.png) }</style>"
                         "<meta http-equiv=\"refresh\" content=\"1; url=ORIGIN/refresh\">"
                         "</head><body><p>What's new</p>"
                         "<img src=\"ORIGIN/picture.png\" width=\"1\" height=\"1\">"
                         "<img src=\"OUTSIDE/picture.png\" width=\"1\" height=\"1\">"
                         "<iframe src=\"ORIGIN/frame\" width=\"1\" height=\"1\"></iframe>"
                         "<script>fetch(\"ORIGIN/fetch\"); new Image().src = \"ORIGIN/script.png\";</script>"
                         "</body></html>\n";
    auto local = [] (const juce::File& library) { return library.getChildFile ("local"); };
    ApplicationRun run (
        [&] (const juce::File& library)
        {
            EXPECT_TRUE (local (library).createDirectory());
            EXPECT_TRUE (
                local (library)
                    .getChildFile ("evolutions_en.html")
                    .replaceWithText (juce::String (hostile)
                                          .replace ("ORIGIN", origin)
                                          .replace ("OUTSIDE", juce::URL (outside.folder()).toString (false))));
            EXPECT_TRUE (
                local (library).getChildFile ("evolutions.css").replaceWithText ("html { background: #2e8b57 }"));
            EXPECT_TRUE (
                outside.file ("sheet.css").createSymbolicLink (local (library).getChildFile ("outside.css"), true));
            EXPECT_TRUE (markNewsUnread (library));
        });
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();

    // Its own style sheet applies, and the page has loaded all it was let load.
    const juce::Rectangle<int> page { 64, 112, 880, 432 };
    EXPECT_TRUE (waitUntil ([&] { return shareOfColour (run.grab (page), ownBackground) > 0.5; }, 60000))
        << run.whatWasPrinted();
    EXPECT_TRUE (waitUntil ([&] { return run.standardOutput().contains ("Page loaded"); }, 60000))
        << run.whatWasPrinted();
    run.app->signal (SIGTERM);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");

    // A page that is a link out of the library, or a named pipe, is not read;
    // the application starts and quits as ever, keeping what it saved.
    const auto shown = local (run.library()).getChildFile ("evolutions_en.html");
    const struct
    {
        std::function<bool()> make;
        juce::String reason;
    } refused[] = {
        { [&] { return shown.deleteFile() && outside.file ("page.html").createSymbolicLink (shown, true); },
          " leads outside the library folder, to " + outside.file ("page.html").getFullPathName() },
        { [&] { return shown.deleteFile() && ::mkfifo (shown.getFullPathName().toRawUTF8(), 0644) == 0; },
          " is a named pipe, not a regular file" },
    };
    for (auto& r : refused)
    {
        SCOPED_TRACE (r.reason);
        ASSERT_TRUE (r.make());
        run.start();
        ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
        EXPECT_TRUE (waitUntil (
            [&] { return run.standardOutput().contains ("Page not shown: " + shown.getFullPathName() + r.reason); },
            60000))
            << run.whatWasPrinted();
        run.app->signal (SIGTERM);
        EXPECT_EQ (run.app->waitForExit (60000), 0);
        EXPECT_EQ (run.sanitizerReports(), "");
        EXPECT_EQ (run.missingFiles(), juce::StringArray());
        EXPECT_TRUE (run.library().getChildFile ("vorn_config.xml").loadFileAsString().contains ("hint_number=\"1\""));
    }

    EXPECT_EQ (server.getRequests().joinIntoString ("\n"), "");
    EXPECT_EQ (opened.touched().joinIntoString ("\n"), "");
}

namespace
{
/** Every regular file under folder with its bytes, by path inside it. */
std::map<juce::String, juce::MemoryBlock> filesUnder (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        struct stat info
        {
        };
        if (::lstat (entry.getFile().getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
            entry.getFile().loadFileAsData (files[entry.getFile().getRelativePathFrom (folder)]);
    }
    return files;
}

} // namespace

namespace
{
/** How long a quit may take once asked for, whatever the page's processes
    do: saving and taking the window down, on a busy machine, under the
    sanitizers. */
constexpr int quitMilliseconds = 20000;

/** A run whose what's-new page shows at its start (its news unread), the
    process that hold names (tests/support/HeldProcesses.c) held back as it
    starts, when given. The page is the installed one, or page when given. */
std::unique_ptr<ApplicationRun> runWithNewsUnread (const char* hold, const juce::File& heldLog,
                                                   const juce::String& page = {})
{
    std::vector<std::string> environment;
    if (hold != nullptr)
        environment
            = { "LD_PRELOAD=" CORNAVOX_HELD_PROCESSES, preloadingAsanOptions().toStdString(),
                std::string ("CORNAVOX_HOLD=") + hold, "CORNAVOX_HELD_LOG=" + heldLog.getFullPathName().toStdString() };
    return std::make_unique<ApplicationRun> (
        [page] (const juce::File& library)
        {
            const auto local = library.getChildFile ("local");
            EXPECT_TRUE (local.createDirectory());
            for (auto* name : { "evolutions_en.html", "evolutions.css" })
                EXPECT_TRUE (juce::File (CORNAVOX_SOURCE_DIR "/resources/core/pages")
                                 .getChildFile (name)
                                 .copyFileTo (local.getChildFile (name)));
            if (page.isNotEmpty())
                EXPECT_TRUE (local.getChildFile ("evolutions_en.html").replaceWithText (page));
            EXPECT_TRUE (markNewsUnread (library));
        },
        false, nullptr, std::move (environment));
}

/** Waits for the page of a run made by runWithNewsUnread (nothing held) to
    load. On a machine busy enough, the page process sends its window after
    the time the application gives it, and the application says the page is
    unavailable, as it should: that run then shows no page to test, and the
    application is quit and started again, its news still unread, up to three
    times in all. Whether the page loaded. */
bool pageLoaded (ApplicationRun& run)
{
    for (int start = 1;; ++start)
    {
        const bool answered = waitUntil (
            [&]
            {
                const auto printed = run.standardOutput();
                return printed.contains ("Page loaded") || printed.contains ("Page unavailable");
            },
            120000);
        if (!answered || run.standardOutput().contains ("Page loaded") || start == 3)
            return answered && run.standardOutput().contains ("Page loaded");
        run.app->signal (SIGTERM);
        if (run.app->waitForExit (quitMilliseconds) != 0)
            return false;
        if (!markNewsUnread (run.library()))
            return false;
        run.start();
        if (!run.startedWithWindow())
            return false;
    }
}

/** The process ids a held process wrote to log, once there is one (within 2 minutes). */
std::vector<int> heldProcesses (const juce::File& log)
{
    std::vector<int> held;
    waitUntil ([&] { return log.loadFileAsString().endsWithChar ('\n'); }, 120000);
    for (auto& line : juce::StringArray::fromLines (log.loadFileAsString().trim()))
        if (line.getIntValue() > 0)
            held.push_back (line.getIntValue());
    return held;
}

/** The page process of the application: the first process below it started as one. */
int pageProcessOf (pid_t application)
{
    for (int child : descendantPids (application))
        if (procFile ("/proc/" + juce::String (child) + "/cmdline").contains ("--juce-gtkwebkitfork-child"))
            return child;
    return 0;
}

/** The processes below the application, each as identityOf names it. */
juce::StringArray processesBelow (pid_t application)
{
    juce::StringArray identities;
    for (int child : descendantPids (application))
        identities.add (identityOf (child));
    identities.removeEmptyStrings();
    return identities;
}

/** Those of processes that still run, each killed (a held one would wait for ever). */
juce::StringArray survivorsKilled (const juce::StringArray& processes)
{
    juce::StringArray alive;
    for (auto& process : processes)
        if (identityOf (process.getIntValue()) == process)
        {
            alive.add (process + " "
                       + procFile ("/proc/" + process.upToFirstOccurrenceOf (" ", false, false) + "/cmdline"));
            ::kill (process.getIntValue(), SIGKILL);
        }
    return alive;
}
} // namespace

TEST (ApplicationSmoke, APageProcessThatStopsAnsweringNeverHoldsAQuit)
{
    // Hung, or starved on a busy machine, at two moments: the page process
    // once its page shows, and WebKit's process of the page before it has
    // loaded anything. Each quit saves and ends all the same, taking the
    // held process with it.
    enum class Quit
    {
        closeButton,
        terminate,
        hangUp
    };
    const struct
    {
        const char* name;
        const char* hold; // held as it starts; none: the page process, once its page shows
        Quit quit;
    } cases[] = {
        { "page process held once its page shows, the close button", nullptr, Quit::closeButton },
        { "page process held once its page shows, SIGTERM", nullptr, Quit::terminate },
        { "WebKit's page held before it loads, the close button", "WebKitWebProcess", Quit::closeButton },
        { "WebKit's page held before it loads, SIGTERM", "WebKitWebProcess", Quit::terminate },
        { "WebKit's page held before it loads, SIGHUP", "WebKitWebProcess", Quit::hangUp },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchFolder logs;
        const auto log = logs.file ("held");
        auto run = runWithNewsUnread (c.hold, log);
        ASSERT_TRUE (run->made && run->display.isRunning() && run->jack.isRunning()) << run->whatWasPrinted();
        ASSERT_TRUE (run->startedWithWindow()) << run->whatWasPrinted();

        std::vector<int> held;
        if (c.hold != nullptr)
        {
            held = heldProcesses (log);
        }
        else
        {
            ASSERT_TRUE (pageLoaded (*run)) << run->whatWasPrinted();
            // Never 0 given to kill, which would stop this test's own group.
            const int pageProcess = pageProcessOf (run->app->getPid());
            ASSERT_GT (pageProcess, 0) << run->whatWasPrinted();
            held.push_back (pageProcess);
            EXPECT_EQ (::kill (pageProcess, SIGSTOP), 0);
        }
        ASSERT_FALSE (held.empty()) << run->whatWasPrinted();
        const auto processes = processesBelow (run->app->getPid());
        for (int pid : held)
            EXPECT_TRUE (processes.contains (identityOf (pid))) << pid << " not in\n"
                                                                << processes.joinIntoString ("\n");
        for (auto* name : { "vorn_config.xml", "local/vorn_prefs.xml", "local/vorn_audio_midi_conf_V3.xml" })
            run->library().getChildFile (name).deleteFile();

        if (c.quit == Quit::closeButton)
            run->click (closeButton);
        else
            run->app->signal (c.quit == Quit::terminate ? SIGTERM : SIGHUP);
        EXPECT_EQ (run->app->waitForExit (quitMilliseconds), 0) << run->whatWasPrinted();
        EXPECT_EQ (run->missingFiles(), juce::StringArray());
        EXPECT_EQ (run->sanitizerReports(), "");
        // Killed with the application's quit, not by its end: nothing of the page is left.
        EXPECT_EQ (survivorsKilled (processes).joinIntoString ("\n"), "");
    }
}

TEST (ApplicationSmoke, APageProcessStoppedAfterARightClickOrADragOnItsPageNeverHoldsTheCloseButton)
{
    // WebKit's right-click menu, and a drag of a link out of the page, take
    // the display's pointer and keyboard for the page process while they
    // last: a page process stopped then would keep them, and the window
    // would take no click at all. After the right click, the pointer goes
    // onto a mark that lights under it: once it lights, the page has taken
    // the click, and shows whatever it opens. The drag is pressed on the link
    // and moved with its button held, which leaves the pointer to the page's
    // window until the page starts its drag (the page confined, no script
    // runs to show what it sees): once the pointer is free again, with the
    // button still held, the page has started its drag and let it go.
    const juce::String page = "<!DOCTYPE html>\n<html><head><style>html { background: #2e8b57 } body { margin: 0 }"
                              "#mark { position: absolute; left: 0; top: 0; width: 200px; height: 100px }"
                              "#mark:hover { background: #ffffff }"
                              "a { position: absolute; left: 300px; top: 200px; font: 24px sans-serif }</style></head>"
                              "<body><div id=\"mark\"></div><p style=\"margin-top: 200px\">What's new</p>"
                              "<a href=\"notes.html\">a link</a></body></html>\n";
    const juce::Point<int> origin { 64, 112 }; // the page's corner in the frame
    const juce::Rectangle<int> mark = juce::Rectangle<int> (20, 20, 160, 60) + origin;

    const struct
    {
        const char* name;
        bool drags;
    } gestures[] = { { "page-right-clicked", false }, { "page-link-dragged", true } };
    for (auto& gesture : gestures)
    {
        SCOPED_TRACE (gesture.name);
        ScratchFolder logs;
        auto run = runWithNewsUnread (nullptr, logs.file ("held"), page);
        ASSERT_TRUE (run->made && run->display.isRunning() && run->jack.isRunning()) << run->whatWasPrinted();
        ASSERT_TRUE (run->startedWithWindow()) << run->whatWasPrinted();
        ASSERT_TRUE (pageLoaded (*run)) << run->whatWasPrinted();

        if (gesture.drags)
        {
            run->press (origin + juce::Point<int> (330, 215));
            EXPECT_TRUE (waitUntil ([&] { return !run->display.inputIsFree(); }, 30000))
                << "the page's window takes the press";
            run->moveTo (origin + juce::Point<int> (350, 235));
            run->moveTo (origin + juce::Point<int> (420, 330));
            EXPECT_TRUE (waitUntil ([&] { return run->display.inputIsFree(); }, 30000))
                << "the page lets its drag go, its button still held";
        }
        else
        {
            run->click (origin + juce::Point<int> (700, 300), 3);
            run->moveTo (mark.getCentre());
            EXPECT_TRUE (
                waitUntil ([&] { return shareOfColour (run->grab (mark), juce::Colours::white) > 0.9; }, 30000))
                << "the page takes the pointer";
        }
        keepForReview (run->grab (wholeFrame), (juce::String (gesture.name) + ".png").toRawUTF8());

        const auto processes = processesBelow (run->app->getPid());
        const int pageProcess = pageProcessOf (run->app->getPid());
        ASSERT_GT (pageProcess, 0);
        EXPECT_EQ (::kill (pageProcess, SIGSTOP), 0);
        if (gesture.drags)
            run->release();
        for (auto* name : { "vorn_config.xml", "local/vorn_prefs.xml", "local/vorn_audio_midi_conf_V3.xml" })
            run->library().getChildFile (name).deleteFile();
        run->click (closeButton);
        EXPECT_EQ (run->app->waitForExit (quitMilliseconds), 0) << run->whatWasPrinted();
        EXPECT_EQ (run->missingFiles(), juce::StringArray());
        EXPECT_EQ (run->sanitizerReports(), "");
        EXPECT_EQ (survivorsKilled (processes).joinIntoString ("\n"), "");
    }
}

namespace
{
/** Holds processes as a debugger attached to them does: every thread of each
    seized and interrupted, and left so. What ends of them is collected only
    when the hold is let go, a slow debugger's way. */
class DebuggerHold
{
public:
    DebuggerHold() = default;
    DebuggerHold (const DebuggerHold&) = delete;
    DebuggerHold& operator= (const DebuggerHold&) = delete;
    ~DebuggerHold() { letGo(); }

    /** Whether every thread of process is held, once a listing of them finds
        none that is not (within 10 s). */
    bool hold (pid_t process)
    {
        const auto tasks = juce::File ("/proc/" + juce::String (process) + "/task");
        return waitUntil (
            [&]
            {
                bool allHeld = tasks.isDirectory();
                for (const auto& entry : juce::RangedDirectoryIterator (tasks, false, "*", juce::File::findDirectories))
                {
                    const pid_t thread = entry.getFile().getFileName().getIntValue();
                    if (std::find (threads.begin(), threads.end(), thread) != threads.end())
                        continue;
                    allHeld = false;
                    if (::ptrace (PTRACE_SEIZE, thread, nullptr, nullptr) == 0)
                    {
                        threads.push_back (thread);
                        ::ptrace (PTRACE_INTERRUPT, thread, nullptr, nullptr);
                    }
                }
                // A thread that ended before its stop holds nothing.
                for (pid_t thread : threads)
                {
                    const char state = processState (thread);
                    allHeld = allHeld && (state == 't' || state == 'Z' || state == '\0');
                }
                return allHeld;
            },
            10000);
    }

    /** Ends whatever is still held and collects the end of every thread,
        which hands each process to its parent. */
    void letGo()
    {
        for (pid_t thread : threads)
            ::kill (thread, SIGKILL);
        waitUntil (
            [&]
            {
                threads.erase (std::remove_if (threads.begin(), threads.end(),
                                               [] (pid_t thread)
                                               { return ::waitpid (thread, nullptr, WNOHANG | __WALL) < 0; }),
                               threads.end());
                return threads.empty();
            },
            10000);
        threads.clear();
    }

private:
    std::vector<pid_t> threads;
};

/** Whether every process of processes is stopped, within 10 s. */
bool allStopped (const std::vector<int>& processes)
{
    return waitUntil (
        [&]
        {
            for (int process : processes)
                if (processState (process) != 'T')
                    return false;
            return true;
        },
        10000);
}
} // namespace

TEST (ApplicationSmoke, AKilledApplicationTakesEveryProcessOfItsPageHoweverTheyAreHeld)
{
    // The page process ends with its application through its parent-death
    // signal, and its watcher kills its group once it has ended. Held at that
    // moment, as a debugger or a starved machine would hold them, no handler
    // of theirs can run: the page process, WebKit's processes below it, or
    // its whole group, even with the watcher; stopped, or held by a
    // debugger. The orphans go to this process, made a subreaper as a
    // launcher that reaps orphans would be, in the window's session, or out
    // of it, to init. Every process of the page is gone within 2 s of the
    // kill.
    enum class Held
    {
        pageProcess,
        webKit,
        wholeGroup,
        wholeGroupAndWatcher
    };
    const struct
    {
        const char* name;
        Held held;
        bool traced;
    } holds[] = {
        { "the page process stopped", Held::pageProcess, false },
        { "the page process held by a debugger", Held::pageProcess, true },
        { "WebKit's processes stopped", Held::webKit, false },
        { "WebKit's processes held by a debugger", Held::webKit, true },
        { "the page's whole group stopped", Held::wholeGroup, false },
        { "the page's whole group and its watcher stopped", Held::wholeGroupAndWatcher, false },
    };
    ScratchFolder logs;
    auto run = runWithNewsUnread (nullptr, logs.file ("held"));
    ASSERT_TRUE (run->made && run->display.isRunning() && run->jack.isRunning()) << run->whatWasPrinted();
    bool first = true;
    for (bool subreaper : { true, false })
        for (auto& h : holds)
        {
            SCOPED_TRACE (std::string (h.name) + (subreaper ? ", orphans to a subreaper" : ", orphans to init"));
            if (!std::exchange (first, false))
            {
                // The news stay unread: the killed application saved nothing.
                ASSERT_TRUE (markNewsUnread (run->library()));
                run->start();
            }
            ASSERT_TRUE (run->startedWithWindow()) << run->whatWasPrinted();
            ASSERT_TRUE (pageLoaded (*run)) << run->whatWasPrinted();
            const int pageProcess = pageProcessOf (run->app->getPid());
            ASSERT_GT (pageProcess, 0);
            // The watcher is the page process's copy; the rest is WebKit's.
            std::vector<int> webKit, watcher;
            for (int process : descendantPids (pageProcess))
                (procFile ("/proc/" + juce::String (process) + "/cmdline").contains ("--juce-gtkwebkitfork-child")
                     ? watcher
                     : webKit)
                    .push_back (process);
            ASSERT_FALSE (webKit.empty());
            ASSERT_EQ (watcher.size(), 1u);
            const auto processes = processesBelow (run->app->getPid());

            Subreaper reaper (subreaper);
            ASSERT_TRUE (reaper.made);
            DebuggerHold debugger;
            auto held = h.held == Held::pageProcess ? std::vector<int> { pageProcess } : webKit;
            const bool wholeGroup = h.held == Held::wholeGroup || h.held == Held::wholeGroupAndWatcher;
            if (wholeGroup)
            {
                held.push_back (pageProcess);
                EXPECT_EQ (::kill (-::getpgid (pageProcess), SIGSTOP), 0);
            }
            if (h.held == Held::wholeGroupAndWatcher)
            {
                held.push_back (watcher[0]);
                EXPECT_EQ (::kill (watcher[0], SIGSTOP), 0);
            }
            for (int process : held)
                if (h.traced)
                    EXPECT_TRUE (debugger.hold (process)) << process;
                else if (!wholeGroup)
                    EXPECT_EQ (::kill (process, SIGSTOP), 0);
            if (!h.traced)
                EXPECT_TRUE (allStopped (held));

            const auto killed = juce::Time::getMillisecondCounter();
            run->app->signal (SIGKILL);
            EXPECT_EQ (run->app->waitForExit (10000), 128 + SIGKILL);
            auto survivors = [&]
            {
                juce::StringArray alive;
                for (auto& process : processes)
                    if (identityOf (process.getIntValue()) == process)
                        alive.add (process);
                return alive;
            };
            const auto waited = static_cast<int> (juce::Time::getMillisecondCounter() - killed);
            EXPECT_TRUE (waitUntil ([&] { return survivors().isEmpty(); }, juce::jmax (0, 2000 - waited)))
                << "still there 2 s after the kill:\n"
                << survivors().joinIntoString ("\n");
            EXPECT_EQ (survivorsKilled (processes).joinIntoString ("\n"), "");
            // The orphans, ended, are this process's to reap in the subreaper's rows.
            debugger.letGo();
            for (auto& process : processes)
                waitUntil ([&] { return ::waitpid (process.getIntValue(), nullptr, WNOHANG | __WALL) < 0; }, 10000);
        }
}

TEST (ApplicationSmoke, AStartWhosePageProcessDoesNotAnswerShowsTheWindowThenThePageAsUnavailable)
{
    // The page process held before it sends its window: the window shows
    // all the same, a signal meanwhile saves and ends, and once the
    // process's time is up the page says it is unavailable.
    for (bool waitForTheDeadline : { false, true })
    {
        SCOPED_TRACE (waitForTheDeadline ? "waits for the page" : "a signal meanwhile");
        ScratchFolder logs;
        const auto log = logs.file ("held");
        auto run = runWithNewsUnread ("page", log);
        ASSERT_TRUE (run->made && run->display.isRunning() && run->jack.isRunning()) << run->whatWasPrinted();
        ASSERT_TRUE (run->startedWithWindow()) << run->whatWasPrinted();
        const auto held = heldProcesses (log);
        ASSERT_EQ (held.size(), 1u) << run->whatWasPrinted();
        const auto processes = processesBelow (run->app->getPid());
        EXPECT_TRUE (processes.contains (identityOf (held[0]))) << processes.joinIntoString ("\n");

        if (waitForTheDeadline)
        {
            const juce::Rectangle<int> page { 64, 112, 880, 432 };
            const auto before = run->grab (page);
            EXPECT_TRUE (waitUntil (
                [&] { return run->standardOutput().contains ("Page unavailable: The page process did not answer"); },
                120000))
                << run->whatWasPrinted();
            EXPECT_TRUE (waitUntil ([&] { return brighterPixels (before, run->grab (page)) > 500; }, 30000))
                << "the page says it is unavailable";
            keepForReview (run->grab (wholeFrame), "page-unavailable.png");
            EXPECT_EQ (survivorsKilled (processes).joinIntoString ("\n"), "") << "the page process is ended";
            run->click (closeButton);
        }
        else
        {
            for (auto* name : { "vorn_config.xml", "local/vorn_prefs.xml", "local/vorn_audio_midi_conf_V3.xml" })
                run->library().getChildFile (name).deleteFile();
            run->app->signal (SIGTERM);
        }
        EXPECT_EQ (run->app->waitForExit (quitMilliseconds), 0) << run->whatWasPrinted();
        EXPECT_EQ (run->missingFiles(), juce::StringArray());
        EXPECT_EQ (run->sanitizerReports(), "");
        EXPECT_EQ (survivorsKilled (processes).joinIntoString ("\n"), "");
    }
}

TEST (ApplicationSmoke, FilesThatCannotBeReadAtStartShowInTheWindowAndNothingIsLost)
{
    // A configuration that is not XML, and device settings that are a named
    // pipe (which a plain open would wait on for ever). The first-run pages
    // show, since the configuration is not read.
    const std::string garbage = "<VORN_CONFIG version=\"3\"";
    std::map<juce::String, juce::MemoryBlock> before;
    ApplicationRun run (
        [&] (const juce::File& library)
        {
            library.getChildFile ("vorn_config.xml").replaceWithData (garbage.data(), garbage.size());
            library.getChildFile ("local").createDirectory();
            const auto pipe = library.getChildFile ("local/vorn_audio_midi_conf_V3.xml").getFullPathName();
            ASSERT_EQ (::mkfifo (pipe.toRawUTF8(), 0644), 0);
            before = filesUnder (library);
        },
        true);
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();

    // In front, the last shown: a pipe cannot be kept aside, so the first
    // start's save of its settings failed. Each is drawn by the program's
    // look-and-feel: warnings made during the start open once it is the
    // default. Each closed shows the one behind; the last stays open.
    const struct
    {
        const char *title, *picture;
    } shown[] = { { "Device settings not saved", nullptr },
                  { "Device settings not read", "alert-device-settings-not-read.png" },
                  { "Configuration not read", "alert-configuration-not-read.png" } };
    juce::Image screenBefore;
    for (auto& alert : shown)
    {
        SCOPED_TRACE (alert.title);
        const auto id = run.windowNamed (alert.title);
        ASSERT_TRUE (id.isNotEmpty()) << run.whatWasPrinted();
        const auto picture = run.grabAlert (id, screenBefore);
        screenBefore = run.lastScreen;
        EXPECT_EQ (picture.getPixelAt (picture.getWidth() - 4, picture.getHeight() / 2), juce::Colour (0xffff0000));
        if (alert.picture != nullptr)
            keepForReview (picture, alert.picture);
        if (&alert != &shown[2])
            EXPECT_TRUE (run.closeAlert (id));
    }

    // A signal quits at once, the warnings still open.
    run.app->signal (SIGTERM);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");

    // Each file is as it was, the configuration kept aside before it was
    // replaced; the pipe is left alone.
    const auto after = filesUnder (run.library());
    for (auto& [path, bytes] : before)
    {
        SCOPED_TRACE (path);
        const auto kept = path == "vorn_config.xml" ? juce::String ("vorn_config.unreadable.xml") : path;
        ASSERT_TRUE (after.count (kept) == 1);
        EXPECT_TRUE (after.at (kept) == bytes);
    }
    struct stat info
    {
    };
    EXPECT_TRUE (
        ::lstat (run.library().getChildFile ("local/vorn_audio_midi_conf_V3.xml").getFullPathName().toRawUTF8(), &info)
            == 0
        && S_ISFIFO (info.st_mode));
}

// A start whose preset does not load shows why in one alert, and the home
// screen shows the first preset of the library that loads ("Mine", then
// "Test") as a start on that preset shows it; the user's list stays as it was.
TEST (ApplicationSmoke, AStartWhosePresetDoesNotLoadSaysSoOnceAndShowsTheFirstThatLoads)
{
    // The preset's name and folder, and the chanter's key and its frequency.
    const juce::Rectangle<int> homePreset { 26, 65, 609, 74 }, homeKey { 828, 498, 168, 28 };
    const auto homeShows = [&] (ApplicationRun& run, const juce::Image& preset, const juce::Image& key)
    { return changedPixels (preset, run.grab (homePreset)) == 0 && changedPixels (key, run.grab (homeKey)) == 0; };

    // The same library started on "Test Pipes" itself: nothing to say.
    juce::Image preset, key;
    {
        ApplicationRun reference (
            [] (const juce::File& library)
            {
                ASSERT_TRUE (writeUnloadablePreset (library, unloadablePresets[0]));
                library.getChildFile ("local").createDirectory();
                ASSERT_TRUE (library.getChildFile ("local/vorn_prefs.xml")
                                 .replaceWithText ("<VORN_CONFIG LastPresetName=\"Test Pipes\"/>"));
            });
        ASSERT_TRUE (reference.made && reference.display.isRunning() && reference.jack.isRunning())
            << reference.whatWasPrinted();
        ASSERT_TRUE (reference.startedWithWindow()) << reference.whatWasPrinted();
        preset = reference.grab (homePreset);
        key = reference.grab (homeKey);
        ASSERT_TRUE (preset.isValid() && key.isValid());
        reference.app->signal (SIGTERM);
        EXPECT_EQ (reference.app->waitForExit (60000), 0) << reference.whatWasPrinted();
    }

    for (auto& unloadable : unloadablePresets)
    {
        SCOPED_TRACE (unloadable.name);
        // Device settings that cannot be read: the device manager, made after
        // the engine, says so after every warning of the engine's start.
        juce::String list;
        ApplicationRun run (
            [&] (const juce::File& library)
            {
                ASSERT_TRUE (writeUnloadablePreset (library, unloadable));
                list = library.getChildFile ("vorn_preset.PST").loadFileAsString();
                library.getChildFile ("local").createDirectory();
                ASSERT_TRUE (
                    library.getChildFile ("local/vorn_audio_midi_conf_V3.xml").replaceWithText ("<DEVICESETUP"));
            });
        ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
        ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
        ASSERT_TRUE (run.windowNamed ("Device settings not read").isNotEmpty()) << run.whatWasPrinted();

        juce::String shown;
        run.searchOwnWindows (unloadable.title, shown);
        EXPECT_EQ (juce::StringArray::fromLines (shown.trim()).size(), 1) << run.whatWasPrinted();

        ASSERT_TRUE (run.raise());
        EXPECT_TRUE (waitUntil ([&] { return homeShows (run, preset, key); }, 30000))
            << "the home screen names \"Test Pipes\"";

        run.app->signal (SIGTERM);
        EXPECT_EQ (run.app->waitForExit (60000), 0) << run.whatWasPrinted();
        EXPECT_EQ (run.sanitizerReports(), "");
        EXPECT_EQ (run.library().getChildFile ("vorn_preset.PST").loadFileAsString(), list);
    }
}

TEST (ApplicationSmoke, NamesThatAreNotTextAreLeftOutOfTheLibraryWithOneWarning)
{
    // As an archive made on Windows unpacks into the library: Latin-1 names.
    const std::string file = "/Musique \xe0 jouer et danser longtemps.txt", folder = "/Cornemuse \xe0 moi";
    std::map<juce::String, juce::MemoryBlock> before;
    ApplicationRun run (
        [&] (const juce::File& library)
        {
            const auto base = library.getFullPathName().toStdString();
            ASSERT_EQ (::close (::open ((base + file).c_str(), O_WRONLY | O_CREAT, 0644)), 0);
            ASSERT_EQ (::mkdir ((base + folder).c_str(), 0755), 0);
            ASSERT_TRUE (
                library.getChildFile ("TestPipes/TestPresets.PST").copyFileTo (library.getChildFile ("copy.PST")));
            ASSERT_EQ (::rename ((base + "/copy.PST").c_str(), (base + folder + "/copy.PST").c_str()), 0);
            before = filesUnder (library);
        });
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();

    const auto id = run.windowNamed ("File names not read");
    ASSERT_TRUE (id.isNotEmpty()) << run.whatWasPrinted();
    keepForReview (run.grabAlert (id), "alert-file-names-not-read.png");

    run.app->signal (SIGTERM);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");
    const auto base = run.library().getFullPathName().toStdString();
    EXPECT_EQ (::access ((base + file).c_str(), F_OK), 0);
    EXPECT_EQ (::access ((base + folder + "/copy.PST").c_str(), F_OK), 0);
    const auto after = filesUnder (run.library());
    for (auto& [path, bytes] : before)
        if (!path.endsWith (".xml"))
            EXPECT_TRUE (after.count (path) == 1 && after.at (path) == bytes) << path;
}

namespace
{
/** Every entry under a folder given by its bytes (whose path need not be
    text), readably. */
void listUnder (const std::string& folder, juce::StringArray& found)
{
    auto* stream = ::opendir (folder.c_str());
    if (stream == nullptr)
        return;
    while (auto* item = ::readdir (stream))
    {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        const auto path = folder + "/" + name;
        found.add (SystemText::readable (path));
        struct stat info
        {
        };
        if (::lstat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode))
            listUnder (path, found);
    }
    ::closedir (stream);
}
} // namespace

TEST (ApplicationSmoke, AHomeThatIsNotTextIsRefusedInTheWindowAndNothingIsWritten)
{
    // CORNAVOX_HOME; and HOME, the folder that names the others when nothing
    // else does, where the desktop's settings would keep their cache without
    // a runtime folder.
    for (const juce::String variable : { "CORNAVOX_HOME", "HOME" })
    {
        SCOPED_TRACE (variable);
        const bool home = variable == "HOME";
        ScratchFolder outside;
        const auto odd = outside.folder().getFullPathName().toStdString() + "/maison \xe0 moi";
        if (home)
            ASSERT_EQ (::mkdir (odd.c_str(), 0755), 0);
        std::vector<std::string> environment { variable.toStdString() + "=" + odd };
        if (home)
            for (auto* unset :
                 { "CORNAVOX_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR" })
                environment.push_back (std::string (unset) + "=");
        ApplicationRun run ({}, false, {}, environment);
        ASSERT_TRUE (run.made && run.display.isRunning()) << run.whatWasPrinted();

        const auto id = run.windowNamed ("Cornavox cannot start");
        ASSERT_TRUE (id.isNotEmpty()) << run.whatWasPrinted();
        if (!home)
            keepForReview (run.grabAlert (id), "alert-cannot-start.png");
        EXPECT_TRUE (run.standardOutput().contains ("Cornavox cannot start: " + variable + " is \""
                                                    + outside.folder().getFullPathName() + "/maison \\xE0 moi\""))
            << run.whatWasPrinted();

        // Read and closed, the window ends Cornavox, which wrote nothing anywhere.
        run.clickOk (id);
        EXPECT_EQ (run.app->waitForExit (60000), 1) << run.whatWasPrinted();
        EXPECT_EQ (run.sanitizerReports(), "");
        juce::StringArray written;
        listUnder (outside.folder().getFullPathName().toStdString(), written);
        EXPECT_EQ (written, home ? juce::StringArray (SystemText::readable (odd)) : juce::StringArray())
            << written.joinIntoString ("\n");
    }
}

TEST (ApplicationSmoke, SavesThatFailAtQuitAreShownBeforeTheWindowGoesAndASignalStillQuits)
{
    // The library folder is a file: nothing can be saved in it.
    ApplicationRun run ({}, false,
                        [] (const juce::File& library)
                        { ASSERT_TRUE (library.deleteRecursively() && library.replaceWithText ("not a folder")); });
    ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();

    // The first start's choice of buffer could not be saved: shown at once.
    // While it is open the window takes no click; its OK closes it.
    auto closeTheStartsWarning = [&]
    {
        const auto alert = run.windowNamed ("Device settings not saved");
        ASSERT_TRUE (alert.isNotEmpty()) << run.whatWasPrinted();
        keepForReview (run.grabAlert (alert), "alert-device-settings-not-saved.png");
        ASSERT_TRUE (run.closeAlert (alert));
    };
    closeTheStartsWarning();

    // The close button saves while the window stands; the quit waits until
    // each warning is closed (the last shown is the one in front).
    run.click (closeButton);
    juce::StringArray alerts;
    for (auto* title : { "Configuration not saved", "Error" })
        alerts.add (run.windowNamed (title));
    ASSERT_EQ (alerts.indexOf ({}), -1) << run.whatWasPrinted();
    keepForReview (run.grabAlert (alerts[1]), "alert-preferences-not-saved.png");
    const auto screenBefore = run.lastScreen;
    EXPECT_FALSE (run.app->waitForExit (0).has_value());
    EXPECT_TRUE (run.closeAlert (alerts[1]));
    keepForReview (run.grabAlert (alerts[0], screenBefore), "alert-configuration-not-saved.png");
    EXPECT_FALSE (run.app->waitForExit (0).has_value());
    EXPECT_TRUE (run.closeAlert (alerts[0]));
    EXPECT_EQ (run.app->waitForExit (60000), 0) << run.whatWasPrinted();
    EXPECT_EQ (run.sanitizerReports(), "");
    EXPECT_EQ (run.library().loadFileAsString(), "not a folder");

    // Asked again while it waits (here by SIGTERM), the quit goes on at once.
    run.start();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
    closeTheStartsWarning();
    run.click (closeButton);
    ASSERT_TRUE (run.windowNamed ("Configuration not saved").isNotEmpty()) << run.whatWasPrinted();
    run.app->signal (SIGTERM);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");

    // A signal alone does not wait: the failures are printed.
    run.start();
    ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();
    run.app->signal (SIGTERM);
    EXPECT_EQ (run.app->waitForExit (60000), 0);
    EXPECT_EQ (run.sanitizerReports(), "");
    EXPECT_TRUE (run.standardOutput().contains ("Configuration not saved: Your configuration could not be saved.")
                 && run.standardOutput().contains ("Your preferences could not be saved."))
        << run.whatWasPrinted();
}

namespace
{
/** Saves the preset of the home screen as name, through its "Save as"
    dialog, each step once the window shows the one before: a busy window
    takes a click long after it is made. Empty when the dialog showed and went
    after its "Save", else the step that did not come within 30 s. */
juce::String saveAsNamed (ApplicationRun& window, const juce::String& name)
{
    // The home screen's "Save as" and, in its dialog, the name field and
    // "Save"; the dialog's dark panel shows bare between its folder box and
    // its buttons.
    const juce::Point<int> saveAs { 294, 195 }, presetNameField { 572, 113 }, savePreset { 355, 224 };
    const juce::Rectangle<int> bareDialogPanel { 268, 179, 456, 20 };
    auto dialogShown = [&] { return shareOfColour (window.grab (bareDialogPanel), juce::Colour (0xff242424)) > 0.9; };
    if (!window.raise()) // two windows lie one over the other
        return "the window in front";
    window.click (saveAs);
    if (!waitUntil (dialogShown, 30000))
        return "the dialog (windows shown: " + window.ownWindowTitles() + ")";
    window.click (presetNameField);
    if (!window.typeOver (name))
        return "the keyboard";
    window.click (savePreset);
    return waitUntil ([&] { return !dialogShown(); }, 30000) ? juce::String() : juce::String ("the dialog gone");
}

/** Whether the user list of the library holds every one of names, within 30 s. */
bool listHolds (ApplicationRun& run, const juce::StringArray& names)
{
    return waitUntil (
        [&]
        {
            const auto list = run.library().getChildFile ("vorn_preset.PST").loadFileAsString();
            return std::all_of (names.begin(), names.end(),
                                [&] (auto& name) { return list.contains ("NAME=\"" + name + "\""); });
        },
        30000);
}

/** The last preset the library's preferences name. */
juce::String lastPresetName (ApplicationRun& run)
{
    auto preferences = juce::parseXML (run.library().getChildFile ("local/vorn_prefs.xml"));
    return preferences != nullptr ? preferences->getStringAttribute ("LastPresetName") : juce::String();
}
} // namespace

// A start on a library of which no preset loads says why of each once, then
// names none: the home screen says in the interface's language that none
// loads; SAVE AS there and SAVE in the header of the other screens store
// nothing under the engine's name before any preset, and say why; the
// preferences keep the last preset they named, or none. Pictures of the
// home screen, of a screen with the header and of the alert are kept.
TEST (ApplicationSmoke, AStartOnALibraryOfWhichNoPresetLoadsNamesNoneAndStoresNone)
{
    const juce::Rectangle<int> homeName { 26, 65, 608, 74 };
    const juce::Point<int> homeSaveAs { 294, 195 }, headerSave { 583, 76 };
    const struct
    {
        const char *code, *language, *refused, *notSaved; // the titles as xdotool's patterns
        const char* last; // the preferences' last preset, or none
    } languages[] = {
        { "en", "english", "Preset refused", "Preset not saved", "" },
        { "fr",
          "fran\xc3\xa7"
          "ais",
          "R.*glages d.instrument refus.*s", "Instrument non enregistr.*", "Too high" },
        { "es",
          "espa\xc3\xb1"
          "ol",
          "Ajustes de instrumento rechazados", "Instrumento no guardado", "" },
    };
    std::vector<juce::Image> names;
    for (auto& l : languages)
    {
        SCOPED_TRACE (l.code);
        juce::String list;
        ApplicationRun run (
            [&] (const juce::File& library)
            {
                ASSERT_TRUE (refuseEveryPreset (library));
                list = library.getChildFile ("vorn_preset.PST").loadFileAsString();
                ASSERT_TRUE (library.getChildFile ("vorn_config.xml")
                                 .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                   "<VORN_CONFIG version=\"3\" hint_number=\"5\"><LANGUAGE language=\""
                                                   + juce::String::fromUTF8 (l.language) + "\"/></VORN_CONFIG>\n"));
                if (*l.last != 0)
                {
                    library.getChildFile ("local").createDirectory();
                    ASSERT_TRUE (
                        library.getChildFile ("local/vorn_prefs.xml")
                            .replaceWithText ("<VORN_CONFIG LastPresetName=\"" + juce::String (l.last) + "\"/>"));
                }
            });
        ASSERT_TRUE (run.made && run.display.isRunning() && run.jack.isRunning()) << run.whatWasPrinted();
        ASSERT_TRUE (run.startedWithWindow()) << run.whatWasPrinted();

        const auto shown = [&] (const char* title)
        {
            juce::String found;
            run.searchOwnWindows (title, found);
            return juce::StringArray::fromLines (found.trim());
        };
        juce::StringArray refused;
        ASSERT_TRUE (waitUntil ([&] { return (refused = shown (l.refused)).size() == 2; }, 30000))
            << run.whatWasPrinted();
        for (int i = refused.size(); --i >= 0;)
            ASSERT_TRUE (run.closeAlert (refused[i]));

        // The home screen as it settles once the alerts over it are gone.
        ASSERT_TRUE (run.raise());
        juce::Image name, before;
        EXPECT_TRUE (waitUntil (
            [&]
            {
                before = name;
                name = run.grab (homeName);
                return name.isValid() && before.isValid() && changedPixels (before, name) == 0
                    && shareOfColour (name, juce::Colour (0xffff0000)) == 0.0;
            },
            30000));
        names.push_back (name);
        keepForReview (run.grab (wholeFrame), "window-no-preset-home-" + juce::String (l.code) + ".png");

        // SAVE AS on the home screen, then SAVE in the header of another
        // screen, each say why they store nothing.
        for (const auto& [where, press] : { std::pair { "home", homeSaveAs }, std::pair { "header", headerSave } })
        {
            SCOPED_TRACE (where);
            if (juce::String (where) == "header")
            {
                run.click (harmonyMenuButton.getCentre());
                EXPECT_TRUE (waitUntil ([&] { return changedPixels (name, run.grab (homeName)) > 1000; }, 30000));
                keepForReview (run.grab (wholeFrame), "window-no-preset-header-" + juce::String (l.code) + ".png");
            }
            ASSERT_TRUE (run.raise());
            run.click (press);
            const auto notSaved = run.windowNamed (l.notSaved);
            ASSERT_TRUE (notSaved.isNotEmpty()) << run.whatWasPrinted();
            keepForReview (run.grabAlert (notSaved), "alert-no-preset-saved-" + juce::String (l.code) + ".png");
            EXPECT_TRUE (run.closeAlert (notSaved));
        }
        EXPECT_EQ (shown (l.refused).size(), 0) << "a refusal said twice";

        run.app->signal (SIGTERM);
        EXPECT_EQ (run.app->waitForExit (60000), 0) << run.whatWasPrinted();
        EXPECT_EQ (run.sanitizerReports(), "");
        EXPECT_EQ (run.library().getChildFile ("vorn_preset.PST").loadFileAsString(), list);
        EXPECT_EQ (lastPresetName (run), juce::String (l.last));
    }

    // The message is the language's own: no name, which each would show alike.
    ASSERT_EQ (names.size(), 3u);
    for (size_t a = 0; a < names.size(); ++a)
        for (auto b = a + 1; b < names.size(); ++b)
            EXPECT_GT (changedPixels (names[a], names[b]), 100) << a << " and " << b;
}

// Our own warnings of a start in French and in Spanish: the preferences and
// the preset list that cannot be read, and a library another window holds.
// Pictures of each are kept for review.
TEST (ApplicationSmoke, WarningsOfTheStartShowInTheInterfacesLanguage)
{
    const struct
    {
        const char *code, *language, *error, *inUse;
    } languages[] = { { "fr", "français", "Erreur", "Biblioth.* utilis.*" }, // xdotool's patterns
                      { "es", "español", "Error", "Biblioteca en uso" } };
    for (auto& l : languages)
    {
        SCOPED_TRACE (l.language);
        ApplicationRun first (
            [&] (const juce::File& library)
            {
                library.getChildFile ("vorn_config.xml")
                    .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<VORN_CONFIG version=\"3\" hint_number=\"5\"><LANGUAGE language=\""
                                      + juce::String::fromUTF8 (l.language) + "\"/></VORN_CONFIG>\n");
                library.getChildFile ("local").createDirectory();
                library.getChildFile ("local/vorn_prefs.xml").replaceWithText ("<VORN_PREFS LastPresetName=");
                library.getChildFile ("vorn_preset.PST").replaceWithText ("<PRESET_LIST");
            });
        ASSERT_TRUE (first.made && first.display.isRunning() && first.jack.isRunning()) << first.whatWasPrinted();
        ASSERT_TRUE (first.startedWithWindow()) << first.whatWasPrinted();

        // The preferences and the preset list, each under the translated title of an error.
        juce::StringArray unread;
        ASSERT_TRUE (waitUntil (
            [&]
            {
                juce::String found;
                first.searchOwnWindows (l.error, found);
                unread = juce::StringArray::fromLines (found.trim());
                return unread.size() == 2;
            },
            30000))
            << first.whatWasPrinted();
        juce::Image screenBefore;
        for (int i = unread.size(); --i >= 0;)
        {
            keepForReview (first.grabAlert (unread[i], screenBefore),
                           "alert-not-read-" + juce::String (i + 1) + "-" + l.code + ".png");
            screenBefore = first.lastScreen;
        }

        ApplicationRun second (first);
        ASSERT_TRUE (second.startedWithWindow()) << second.whatWasPrinted();
        const auto inUse = second.windowNamed (l.inUse);
        ASSERT_TRUE (inUse.isNotEmpty()) << second.whatWasPrinted();
        keepForReview (second.grabAlert (inUse), "alert-library-in-use-" + juce::String (l.code) + ".png");

        for (auto* run : { &second, &first })
        {
            run->app->signal (SIGTERM);
            EXPECT_EQ (run->app->waitForExit (60000), 0) << run->whatWasPrinted();
            EXPECT_EQ (run->sanitizerReports(), "");
        }
    }
}

TEST (ApplicationSmoke, TwoWindowsOnOneLibraryLoseNothingEitherSaved)
{
    ApplicationRun first;
    ASSERT_TRUE (first.made && first.display.isRunning() && first.jack.isRunning()) << first.whatWasPrinted();
    ASSERT_TRUE (first.startedWithWindow()) << first.whatWasPrinted();

    // A second start on the library says at once that it saves nothing into it.
    ApplicationRun second (first);
    ASSERT_TRUE (second.startedWithWindow()) << second.whatWasPrinted();
    const auto inUse = second.windowNamed ("Library in use");
    ASSERT_TRUE (inUse.isNotEmpty()) << second.whatWasPrinted();
    keepForReview (second.grabAlert (inUse), "alert-library-in-use.png");
    ASSERT_TRUE (second.closeAlert (inUse));

    // A saves, B is refused at once and changes nothing, A saves again.
    ASSERT_EQ (saveAsNamed (first, "From A one"), "") << first.whatWasPrinted();
    ASSERT_TRUE (listHolds (first, { "From A one" })) << first.whatWasPrinted();
    const auto listAfterA = first.library().getChildFile ("vorn_preset.PST").loadFileAsString();
    ASSERT_EQ (saveAsNamed (second, "From B"), "") << second.whatWasPrinted();
    const auto refused = second.windowNamed ("Preset not saved");
    ASSERT_TRUE (refused.isNotEmpty()) << second.whatWasPrinted();
    keepForReview (second.grabAlert (refused), "alert-preset-not-saved.png");
    ASSERT_TRUE (second.closeAlert (refused));
    EXPECT_EQ (first.library().getChildFile ("vorn_preset.PST").loadFileAsString(), listAfterA);
    ASSERT_EQ (saveAsNamed (first, "From A two"), "") << first.whatWasPrinted();
    ASSERT_TRUE (listHolds (first, { "From A one", "From A two" })) << first.whatWasPrinted();
    ASSERT_TRUE (waitUntil ([&] { return lastPresetName (first) == "From A two"; }, 30000));

    // A quits, saving; B quits after it and writes nothing over what A saved.
    first.raise();
    first.click (closeButton);
    EXPECT_EQ (first.app->waitForExit (60000), 0) << first.whatWasPrinted();
    const auto savedByA = filesUnder (first.library());
    second.raise();
    second.click (closeButton);
    EXPECT_EQ (second.app->waitForExit (60000), 0) << second.whatWasPrinted();
    EXPECT_TRUE (filesUnder (first.library()) == savedByA);
    EXPECT_EQ (lastPresetName (first), "From A two");

    // A window killed outright leaves no hold behind: the next start saves.
    first.start();
    ASSERT_TRUE (first.startedWithWindow()) << first.whatWasPrinted();
    second.start();
    ASSERT_TRUE (second.startedWithWindow()) << second.whatWasPrinted();
    ASSERT_TRUE (second.windowNamed ("Library in use").isNotEmpty()) << second.whatWasPrinted();
    first.app->signal (SIGKILL);
    EXPECT_EQ (first.app->waitForExit (60000), 128 + SIGKILL);
    first.start();
    ASSERT_TRUE (first.startedWithWindow()) << first.whatWasPrinted();
    ASSERT_EQ (saveAsNamed (first, "After a kill"), "") << first.whatWasPrinted();
    EXPECT_TRUE (listHolds (first, { "From A one", "From A two", "After a kill" })) << first.whatWasPrinted();

    // The window still open beside it saves nothing at its end either.
    first.raise();
    first.click (closeButton);
    EXPECT_EQ (first.app->waitForExit (60000), 0) << first.whatWasPrinted();
    const auto savedAfterKill = filesUnder (first.library());
    second.app->signal (SIGTERM);
    EXPECT_EQ (second.app->waitForExit (60000), 0) << second.whatWasPrinted();
    EXPECT_TRUE (filesUnder (first.library()) == savedAfterKill);
    EXPECT_EQ (first.sanitizerReports() + second.sanitizerReports(), "");
}

TEST (ApplicationSmoke, AWindowWhoseLibraryFolderWasReplacedSavesNothingIntoTheOneInItsPlace)
{
    ApplicationRun first;
    ASSERT_TRUE (first.made && first.display.isRunning() && first.jack.isRunning()) << first.whatWasPrinted();
    ASSERT_TRUE (first.startedWithWindow()) << first.whatWasPrinted();

    // A backup is put back while the window runs: the folder it holds is
    // moved aside, and a copy takes its place.
    const auto library = first.library(), aside = library.getSiblingFile ("Library backup");
    ASSERT_EQ (std::rename (library.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (aside.copyDirectoryTo (library));

    // A second window holds the folder now there, saves into it, and quits.
    ApplicationRun second (first);
    ASSERT_TRUE (second.startedWithWindow()) << second.whatWasPrinted();
    ASSERT_EQ (saveAsNamed (second, "From B"), "") << second.whatWasPrinted();
    ASSERT_TRUE (listHolds (second, { "From B" })) << second.whatWasPrinted();
    second.raise();
    second.click (closeButton);
    EXPECT_EQ (second.app->waitForExit (60000), 0) << second.whatWasPrinted();
    EXPECT_EQ (lastPresetName (second), "From B");
    const auto savedByB = filesUnder (library), backup = filesUnder (aside);

    // The first says once, as it quits, that it saves nothing, and writes
    // nothing into either folder.
    first.raise();
    first.click (closeButton);
    const auto moved = first.windowNamed ("Library folder moved");
    EXPECT_TRUE (moved.isNotEmpty()) << first.whatWasPrinted();
    if (moved.isNotEmpty())
    {
        keepForReview (first.grabAlert (moved), "alert-library-folder-moved.png");
        juce::String shown;
        first.searchOwnWindows ("Library folder moved", shown);
        EXPECT_EQ (juce::StringArray::fromLines (shown.trim()).size(), 1) << shown;
        EXPECT_FALSE (first.app->waitForExit (0).has_value());
        ASSERT_TRUE (first.closeAlert (moved));
    }
    EXPECT_EQ (first.app->waitForExit (60000), 0) << first.whatWasPrinted();
    EXPECT_TRUE (filesUnder (library) == savedByB);
    EXPECT_TRUE (filesUnder (aside) == backup);
    EXPECT_EQ (first.sanitizerReports() + second.sanitizerReports(), "");
}
} // namespace cornavox::test
