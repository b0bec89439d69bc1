#include "SmokeHarness.h"

#include "PrivateSharedMemory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// JUCE's own X window system, to connect it to the virtual display when it
// was made without one (see useVirtualDisplayForThisProcess). Included after
// the test framework, whose names the X headers' macros would replace.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "BuildPaths.h"

namespace cornavox::test
{
namespace
{
/** A name no other test process or server uses at the same time. */
juce::String uniqueName (const juce::String& prefix)
{
    static std::atomic<int> counter { 0 };
    return prefix + juce::String (::getpid()) + "-" + juce::String (++counter);
}

/** Reads what a pipe gives until its end or a time limit. */
juce::String readPipe (int fd, int timeoutMilliseconds)
{
    juce::String text;
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    while (juce::Time::getMillisecondCounter() < deadline && !text.endsWithChar ('\n'))
    {
        pollfd waiting { fd, POLLIN, 0 };
        if (::poll (&waiting, 1, 100) <= 0)
            continue;
        char buffer[64];
        const auto n = ::read (fd, buffer, sizeof (buffer));
        if (n <= 0)
            break;
        text += juce::String (buffer, static_cast<size_t> (n));
    }
    return text;
}
} // namespace

bool waitUntil (const std::function<bool()>& done, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return done();
        juce::Thread::sleep (50);
    }
    return true;
}

Subreaper::Subreaper (bool on)
{
    made = ::prctl (PR_SET_CHILD_SUBREAPER, on ? 1 : 0) == 0;
}

Subreaper::~Subreaper()
{
    ::prctl (PR_SET_CHILD_SUBREAPER, 0);
}

ProgramInPlace::ProgramInPlace (const juce::String& where, const juce::File& program)
    : path (where.toStdString())
{
    const auto& isolation = usePrivateSharedMemory();
    if (!isolation.isPrivate)
        problem = "this process has no mount namespace of its own: " + isolation.description;
    else if (::mount (program.getFullPathName().toRawUTF8(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
        problem = "mounting " + program.getFullPathName() + " over " + where + ": " + juce::String (std::strerror (errno));
}

ProgramInPlace::~ProgramInPlace()
{
    if (isInPlace())
        ::umount2 (path.c_str(), MNT_DETACH);
}

namespace
{
/** Carries on after an X protocol error, as JUCE's application does. */
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

bool useVirtualDisplayForThisProcess()
{
    // Ended after main has returned: JUCE closes its connection when it shuts
    // down at the end of main.
    static VirtualDisplay display;
    if (!display.isRunning())
        return false;
    ::setenv ("DISPLAY", display.getName().toRawUTF8(), 1);
    // A test that ran before in this process without a display (the desktop
    // made for a look-and-feel or a component) left JUCE's window system
    // connected to none, for good: it opens DISPLAY only when it is made. It
    // is made again on this display, and the desktop finds its screen, or
    // the first window would be placed on no screen at all.
    if (auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
        windows != nullptr && windows->getDisplay() == nullptr)
    {
        juce::XWindowSystem::deleteInstance();
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
        displays.refresh();
        if (displays.getPrimaryDisplay() == nullptr)
            return false;
    }
    // JUCE installs its X error handlers only in an application; without one,
    // the first harmless error (a window property of a window manager that
    // this display has not) would end the test process.
    XSetErrorHandler (ignoreXError);
    return true;
}

juce::String displayWithoutServer()
{
    for (int number = 59000; number < 59100; ++number)
    {
        const auto name = ":" + juce::String (number);
        if (juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists())
            continue;
        if (auto* display = XOpenDisplay (name.toRawUTF8()))
        {
            XCloseDisplay (display);
            continue;
        }
        return name;
    }
    return {};
}

VirtualDisplay::VirtualDisplay()
{
    // Numbers drawn at random from a wide range rather than the lowest free
    // one: a server that is ending removes its socket after its lock, so a new
    // server taking the number it just gave up could lose its socket to it.
    juce::Random random (static_cast<juce::int64> (::getpid()) * 7919 + juce::Time::getHighResolutionTicks());
    for (int attempt = 0; attempt < 20 && number < 0; ++attempt)
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return;

        // Xvfb writes the number to descriptor 3 once it accepts connections;
        // when the number is taken it ends without writing. By default it
        // resets whenever its last client leaves, refusing connections for a
        // moment: a test's xdotool ending as the application connects would
        // then keep the application from opening the display.
        const int candidate = 1000 + random.nextInt (30000);
        server = std::make_unique<ChildProgram> (ChildProgram::Options {
            { "Xvfb", ":" + juce::String (candidate), "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp",
              "-noreset" },
            {}, {}, {}, fds[1] });
        ::close (fds[1]);
        const auto text = readPipe (fds[0], 20000).trim();
        ::close (fds[0]);
        if (server->isStarted() && text == juce::String (candidate))
            number = candidate;
        else
            server.reset();
    }
}

int VirtualDisplay::xdotool (const juce::StringArray& arguments, juce::String& output) const
{
    juce::StringArray command ("xdotool");
    command.addArray (arguments);
    juce::StringPairArray environment;
    environment.set ("DISPLAY", getName());
    return ChildProgram::run (command, environment, output);
}

namespace
{
/** The root window's pixels, read from the server as a client reads them:
    a screenshot program would cost a process and an image file a picture,
    which the tests' polling loops take many of. */
juce::Image screenOf (const juce::String& displayName)
{
    auto* display = XOpenDisplay (displayName.toRawUTF8());
    if (display == nullptr)
        return {};
    juce::Image picture;
    const auto root = DefaultRootWindow (display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, root, &attributes) != 0)
        if (auto* screen = XGetImage (display, root, 0, 0, static_cast<unsigned> (attributes.width),
                                      static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap))
        {
            // Xvfb's 24-bit screens hold 32-bit pixels, blue in the first byte.
            if (screen->bits_per_pixel == 32 && screen->byte_order == LSBFirst && screen->red_mask == 0xff0000
                && screen->green_mask == 0x00ff00 && screen->blue_mask == 0x0000ff)
            {
                picture = juce::Image (juce::Image::RGB, screen->width, screen->height, false);
                juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < screen->height; ++y)
                {
                    const auto* from = reinterpret_cast<const juce::uint8*> (screen->data) + y * screen->bytes_per_line;
                    for (int x = 0; x < screen->width; ++x, from += 4)
                        reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y))
                            ->setARGB (255, from[2], from[1], from[0]);
                }
            }
            XDestroyImage (screen);
        }
    XCloseDisplay (display);
    return picture;
}
} // namespace

juce::Image VirtualDisplay::screenshot() const
{
    return screenOf (getName());
}

juce::Image screenOfThisDisplay()
{
    return screenOf (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}));
}

void keepForReview (const juce::Image& picture, const juce::String& name)
{
    auto file = juce::File (CORNAVOX_BINARY_DIR).getChildFile ("screenshots").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (picture.isValid() && juce::PNGImageFormat().writeImageToStream (picture, out)) << name;
}

bool VirtualDisplay::inputIsFree() const
{
    auto* display = XOpenDisplay (getName().toRawUTF8());
    if (display == nullptr)
        return false;
    const auto root = DefaultRootWindow (display);
    const bool pointer
        = XGrabPointer (display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime)
        == GrabSuccess;
    const bool keyboard
        = XGrabKeyboard (display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    XUngrabPointer (display, CurrentTime);
    XUngrabKeyboard (display, CurrentTime);
    XCloseDisplay (display);
    return pointer && keyboard;
}

DummyJackServer::DummyJackServer (int blockSize, Cycles cycles, int clientTimeoutMilliseconds)
    : name (uniqueName ("cornavox-test-"))
{
    // Where the machine allows it, the server, the programs the test starts
    // and this process share a table of servers of their own; otherwise the
    // server needs a place in the table every program on the machine shares.
    const auto& isolation = usePrivateSharedMemory();

    juce::StringPairArray environment;
    environment.set ("JACK_DEFAULT_SERVER", name);
    const auto isUp = [&environment]
    {
        // It exits with 0 either way and says which.
        juce::String output;
        ChildProgram::run ({ "jack_wait", "--check" }, environment, output);
        return output.trim() == "running";
    };

    // A full table can only empty in a table other programs share, when they
    // end their servers: tests running beside each other wait for a place,
    // for a minute at most.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    juce::String problem;
    for (;;)
    {
        // Places of servers that ended without leaving them (killed, crashed)
        // would stay taken for as long as the machine runs.
        freePlacesOfEndedJackServers();

        // A generous client time-out by default: a sanitized application on
        // a busy machine can take longer than the default half second to
        // answer the server, which then refuses or drops it.
        const auto timeout = juce::String (clientTimeoutMilliseconds);
        juce::StringArray arguments { "jackd", "--no-realtime", "--name", name, "--timeout", timeout };
        if (cycles == Cycles::waitForEveryClient)
            arguments.add ("--sync");
        arguments.addArray (
            juce::StringArray { "-d", "dummy", "-r", juce::String (sampleRate), "-p", juce::String (blockSize) });
        server = std::make_unique<ChildProgram> (ChildProgram::Options { arguments, {}, log.getFile(), log.getFile() });
        if (!server->isStarted())
        {
            problem = "jackd could not be started (is jackd2 installed?)";
            break;
        }
        const auto startDeadline = juce::Time::getMillisecondCounter() + 20000;
        while (!server->waitForExit (100).has_value() && juce::Time::getMillisecondCounter() < startDeadline)
            if (isUp())
            {
                running = true;
                return;
            }
        const auto ended = server->waitForExit (0);
        if (!ended.has_value())
        {
            problem = "the server neither answered nor ended within 20 s";
            break;
        }
        if (!getLog().contains ("Too many servers already active"))
        {
            problem = "the server ended at its start with status " + juce::String (*ended);
            break;
        }
        if (isolation.isPrivate || juce::Time::getMillisecondCounter() >= deadline)
        {
            problem = "JACK's table of servers holds " + juce::String (readJackTable().size())
                + " servers and every one of them runs:";
            for (auto& place : readJackTable())
                problem << " " << place.name << " (process " << place.pid << ")";
            problem << (isolation.isPrivate ? juce::String (" (this test's own table)")
                                            : ". The table is the machine's, which other programs fill; this test "
                                              "could not have one of its own: "
                                + isolation.description);
            break;
        }
        // Another program's server may end meanwhile: try again once a place
        // is free, or every few seconds when the table cannot be read.
        const auto left = static_cast<int> (deadline - juce::Time::getMillisecondCounter());
        waitUntil (
            []
            {
                const auto table = readJackTable();
                return std::any_of (table.begin(), table.end(), [] (auto& place) { return !place.running; });
            },
            juce::jmin (left, 5000));
    }
    log.getFile().appendText ("\nThe JACK server did not start: " + problem + "\n");
}

DummyJackServer::DummyJackServer (NoServer)
    : name (uniqueName ("cornavox-none-"))
{
    // The programs the test starts look in the same table as a server would.
    usePrivateSharedMemory();
    log.getFile().appendText ("No JACK server was started: none answers to " + name + "\n");
}

DummyJackServer::~DummyJackServer()
{
    hold (false);
}

void DummyJackServer::hold (bool stopped)
{
    if (server != nullptr && stopped != held)
    {
        server->signal (stopped ? SIGSTOP : SIGCONT);
        // A thread stops once it next runs: on a busy machine, cycles of the
        // server later.
        const auto tasks = juce::File ("/proc/" + juce::String (server->getPid()) + "/task");
        if (stopped)
            waitUntil (
                [&]
                {
                    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
                        if (processState (task.getFileName().getIntValue()) != 'T')
                            return false;
                    return true;
                },
                30000);
    }
    held = stopped;
}

juce::String DummyJackServer::listPorts (bool withConnections) const
{
    juce::String output;
    juce::StringPairArray environment;
    environment.set ("JACK_DEFAULT_SERVER", name);
    ChildProgram::run (withConnections ? juce::StringArray { "jack_lsp", "-c" } : juce::StringArray { "jack_lsp" },
                       environment, output);
    return output;
}

juce::AudioBuffer<float> DummyJackServer::record (const juce::StringArray& ports, int seconds, const juce::File& file,
                                                  double& rate) const
{
    juce::StringArray arguments { "jack_rec", "-f", file.getFullPathName(), "-d", juce::String (seconds) };
    // Its queue keeps a byte free: a second more than the take holds all of it.
    arguments.add ("-B");
    arguments.add (juce::String ((seconds + 1) * sampleRate));
    arguments.addArray (ports);
    juce::StringPairArray environment;
    environment.set ("JACK_DEFAULT_SERVER", name);
    juce::String output;
    file.deleteFile();
    ChildProgram::run (arguments, environment, output);
    return readWav (file, rate);
}

juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
{
    juce::AudioBuffer<float> audio;
    // A recorder that could not write its file (it found no port to take,
    // the server went) leaves none: an empty take, which the tests report.
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return audio;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return audio;
    rate = reader->sampleRate;
    audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}
} // namespace cornavox::test
