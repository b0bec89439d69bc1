#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <initializer_list>

#include <sys/types.h>

/** Runs outside programs from an argument list, never through a shell, so a
    file name or any other text passed as an argument can only ever be that
    argument: it cannot change which program runs or what else it does.
    A program gets standard input, output and error and no other descriptor
    of this process (not the display connection, the sound server's sockets
    nor the pipes of the page process), so one that outlives the window holds
    none of them open.
    Message thread.
*/
struct ProgramRunner
{
    /** What a finished run gave. */
    struct Outcome
    {
        bool started = false; ///< the program was found and started
        int exitCode = -1; ///< its exit status, -1 when it did not start
        juce::String output; ///< what it wrote on its standard output and error
        Message problem; ///< why it did not start or did not end, no message when it ran to its end
        bool timedOut = false; ///< it had not ended by the deadline and was killed
    };

    /** Most bytes of output kept from one run; the rest is read and dropped. */
    static constexpr int maxOutputBytes = 1 << 20;

    /** The executable that program names: program itself when it is an
        absolute path to an executable file, else the first executable of that
        name on $PATH; a non-existent file when there is none. A name holding a
        separator that is not an absolute path is never searched. */
    static juce::File findProgram (const juce::String& program);

    /** Runs arguments[0] (found as findProgram does) with the remaining
        arguments, its input empty, waits until it ends and captures its
        output. Empty arguments are refused, since the child would silently
        lose them.
        The whole run, output included, ends within timeoutMilliseconds: a
        program still running then is killed with everything it started (it
        runs in a process group of its own, so a child of it that still holds
        the output open cannot hold the caller either), and the outcome says
        timedOut. */
    static Outcome run (const juce::StringArray& arguments, int timeoutMilliseconds);

    /** Starts arguments[0] like run() but does not wait; its input is
        empty and its output discarded. Once it ends, the message loop reaps
        it (the next start of a program does, where there is no loop or it
        has gone), so that no zombie of it stays, whichever thread started
        it. Fails when it cannot be found or started. */
    static Status launch (const juce::StringArray& arguments);

    /** Starts arguments[0] like launch() and returns at once, with this
        process's standard output and error, and handed (descriptors of this
        process) given to it as descriptors 3, 4, ... in that order. It
        starts in this process's group, as no group's leader, so that it can
        make a session of its own (setsid), and so a process group of its
        own that nothing outside can join: a program that must end with all
        it starts does so first thing. The child's id, or -1 when it could
        not be started. End it with endGroup. */
    static pid_t startGroup (const juce::StringArray& arguments, std::initializer_list<int> handed);

    /** Kills child and the whole process group it leads, if it has made
        one, and reaps child, waiting for it at most timeoutMilliseconds: a killed
        process goes at once, even a stopped one, unless the system holds it
        in a wait of its own. True when it was reaped (its wait status in
        status, when given; -1 when it was not ours to reap); false when it had
        not gone by then, and it is reaped at a later call. */
    static bool endGroup (pid_t child, int timeoutMilliseconds, int* status = nullptr);
};
