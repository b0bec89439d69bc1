#pragma once

#include "ChildProgram.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>

namespace cornavox::test
{
/** An X display of the test's own: Xvfb on a free display number (drawn at
    random, another tried when it is taken), 1280 x 800 in 24 bits, ended with
    this object. */
class VirtualDisplay
{
public:
    VirtualDisplay();

    bool isRunning() const { return number >= 0; }
    /** ":N" */
    juce::String getName() const { return ":" + juce::String (number); }

    /** xdotool with these arguments on this display; its exit code and output. */
    int xdotool (const juce::StringArray& arguments, juce::String& output) const;

    /** A picture of the whole screen, or an invalid image. */
    juce::Image screenshot() const;

    /** Whether a client of the display could take its pointer and its
        keyboard now: no other holds either with a grab. */
    bool inputIsFree() const;

private:
    std::unique_ptr<ChildProgram> server;
    int number = -1;
};

/** A display name that no server answers (":N"): above the numbers
    VirtualDisplay draws, and checked; empty when none was found. */
juce::String displayWithoutServer();

/** The audio of a WAV file, its sample rate in rate; no channels when it cannot be read. */
juce::AudioBuffer<float> readWav (const juce::File& file, double& rate);

/** A JACK server of the test's own on the dummy driver (no sound card needed),
    at sampleRate in blocks of blockSize samples, ended with this object.
    Programs find it through JACK_DEFAULT_SERVER. Its table of servers is the
    test process's own where the machine allows it (usePrivateSharedMemory);
    otherwise it takes the place of a server that ended without leaving it, or
    waits up to a minute for one, in the table every program shares. The
    server waits clientTimeoutMilliseconds for a client to answer it or to
    finish its part of a cycle. */
class DummyJackServer
{
public:
    static constexpr int sampleRate = 48000;

    /** What a cycle of the server does about a client that is late. */
    enum class Cycles
    {
        /** It starts on time whoever is late (JACK's default): a recorder
            behind a program that a busy machine runs late misses some of the
            program's blocks. */
        onTime,
        /** It waits for every client to finish its block (JACK's synchronous
            mode): a recorder hears every block a program plays, however late.
            A client killed while it runs holds the server up, and no other
            client can open on it. */
        waitForEveryClient
    };

    explicit DummyJackServer (int blockSize = 128, Cycles cycles = Cycles::onTime,
                              int clientTimeoutMilliseconds = 10000);

    /** No server at all: a name that no server answers, for a program that
        must find no JACK. */
    struct NoServer
    {
    };
    explicit DummyJackServer (NoServer);

    ~DummyJackServer();

    bool isRunning() const { return running; }
    const juce::String& getName() const { return name; }

    /** Stops the server (SIGSTOP), as a server that no longer answers,
        returning once each of its threads has stopped, or lets it go on
        (SIGCONT); it goes on before it is ended. */
    void hold (bool stopped);

    /** The ports of the server, one a line (jack_lsp), each followed by the
        ports it is connected to, indented, withConnections. */
    juce::String listPorts (bool withConnections = false) const;

    /** What ports play from now on, seconds of it, recorded by jack_rec into
        file (16-bit WAV) and read back; its sample rate in rate, no channels
        when nothing was recorded. The recorder's queue holds the whole take:
        its writing side, starved on a busy machine, would otherwise let the
        queue overrun, after which jack_rec writes the rest of the take with
        the bytes of its samples out of step, which reads as loud noise
        wherever there was sound. */
    juce::AudioBuffer<float> record (const juce::StringArray& ports, int seconds, const juce::File& file,
                                     double& rate) const;

    /** What the server has printed so far, for a failing test's message;
        when it did not start, why, at the end. */
    juce::String getLog() const { return log.getFile().loadFileAsString(); }

private:
    juce::String name;
    juce::TemporaryFile log;
    std::unique_ptr<ChildProgram> server;
    bool running = false, held = false;
};

/** A picture of the whole screen of the display this process uses
    (DISPLAY), or an invalid image. */
juce::Image screenOfThisDisplay();

/** Keeps a picture for review under the build folder (screenshots/name);
    a test fails when it cannot be written. */
void keepForReview (const juce::Image& picture, const juce::String& name);

/** Points this process's DISPLAY at a virtual display that lives until the
    process ends (after JUCE has closed its connection), so that a test can
    open real windows; false when no display could be started. */
bool useVirtualDisplayForThisProcess();

/** Puts program (a file of the test's) in place of the file at path for
    this process and every program it starts from then on, with a bind mount
    in the mount namespace of this process's own (usePrivateSharedMemory),
    taken away again with this object. Never done in a namespace the machine
    shares: problem then says why it was not. */
class ProgramInPlace
{
public:
    ProgramInPlace (const juce::String& path, const juce::File& program);
    ~ProgramInPlace();

    bool isInPlace() const { return problem.isEmpty(); }

    juce::String problem;

private:
    const std::string path;

    JUCE_DECLARE_NON_COPYABLE (ProgramInPlace)
};

/** Polls done every 50 ms until it is true or timeoutMilliseconds pass; returns done(). */
bool waitUntil (const std::function<bool()>& done, int timeoutMilliseconds);

/** This process made, while it lasts, the one that takes the orphans of its
    descendants (when on), as a launcher that reaps orphans would be. */
struct Subreaper
{
    explicit Subreaper (bool on);
    ~Subreaper();
    bool made = false;

    JUCE_DECLARE_NON_COPYABLE (Subreaper)
};
} // namespace cornavox::test
