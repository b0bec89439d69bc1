// The entry point: JUCE's application machinery runs NewProjectApplication,
// once a display has been found to open the window on. The same program is
// also the web page's child process of the what's-new page (see below).

#include "app/NewProjectApplication.h"
#include "base/ControlCharacters.h"
#include "platform/GroupWatcher.h"
#include "platform/InheritedDescriptors.h"
#include "platform/SystemText.h"
#include "ui/DisplayCheck.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace juce
{
// The web browser's page process, defined by juce_gui_extra.
int juce_gtkWebkitMain (int argc, const char* argv[]);
} // namespace juce

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new NewProjectApplication();
}

/** Makes the page process end when the application ends, however it ends,
    and take WebKit's processes with it. A running page process ends at the
    end of its commands, but one stopped or held by a debugger when its
    application is killed would stay as it is, and WebKit's processes
    outlive it when they are not running at that moment.

    The kernel's parent-death signal fires when the thread that started the
    process ends. The page view starts it from the message thread, which in
    the application is the main thread: it ends only with the application, so
    a page still shown is never ended early. The signal is SIGKILL, the one
    signal that ends a process stopped or held by a debugger, whose handlers
    cannot run. An application gone before the signal was asked for is seen on
    the command connection: nobody holds its other end any more. Whatever ends
    the page process, its watcher (GroupWatcher) then kills its group. */
void endWithTheApplication (int commandPipe)
{
    prctl (PR_SET_PDEATHSIG, SIGKILL);
    pollfd pipe { commandPipe, 0, 0 };
    if (poll (&pipe, 1, 0) == 1 && (pipe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        std::_Exit (0);
    if (!GroupWatcher::start())
        std::cerr << "The page process has no watcher: WebKit's processes may outlive it.\n";
}

} // namespace

int main (int argc, char* argv[])
{
    // A file-size limit (ulimit -f) would end the program by SIGXFSZ at its
    // first write past it, silently, a recording's or a save's temporary file
    // left behind. Ignored, the write fails with EFBIG: the writer says so and
    // keeps what was written. First, before anything can write.
    std::signal (SIGXFSZ, SIG_IGN);

    // The page view runs its page in this program started again with this
    // argument (PageProcess), as JUCE's browser would. JUCE's own dispatch of
    // it is compiled out of the GUI-free core library, so it is done here,
    // before anything of the application starts.
    if (argc >= 2 && std::strcmp (argv[1], "--juce-gtkwebkitfork-child") == 0)
    {
        // Whatever this process inherits beyond the two connections of its
        // command line (commands in, answers out) is closed first: the
        // window's display connection, its sound server's sockets or the
        // pipes of other programs would be held open by the wrong process.
        const int commands = argc >= 3 ? InheritedDescriptors::parse (argv[2]) : -1,
                  answers = argc >= 4 ? InheritedDescriptors::parse (argv[3]) : -1;
        InheritedDescriptors::closeAllBut ({ commands, answers });
        if (commands < 0 || answers < 0)
        {
            std::cerr << "The page process is started by Cornavox itself, with the descriptors of its two pipes.\n";
            return 2;
        }
        // Its group, which it kills at its end, holds only what it starts: it
        // makes a session of its own as it starts, and the window starts it
        // in its own group so that it can. A process that leads a group or a
        // session already cannot, and may share it with processes it did not
        // start (started by hand first in a shell's pipeline, or by setsid):
        // it starts nothing.
        if (::setsid() < 0)
        {
            std::cerr << "The page process is started by Cornavox itself, in a session of its own.\n";
            return 2;
        }
        // Out of any terminal now, it is ended by the signals sent to it
        // alone, whatever it inherited (a shell starts a command in the
        // background with interrupts ignored): an interrupt or a termination
        // ends it, as a write to a connection gone does.
        sigset_t endingSignals;
        sigemptyset (&endingSignals);
        for (int signal : { SIGINT, SIGTERM, SIGPIPE })
        {
            std::signal (signal, SIG_DFL);
            sigaddset (&endingSignals, signal);
        }
        ::sigprocmask (SIG_UNBLOCK, &endingSignals, nullptr);
        // The two connections are this process's own: WebKit's processes,
        // which it starts, must not hold the window's connection open.
        for (int connection : { commands, answers })
            ::fcntl (connection, F_SETFD, FD_CLOEXEC);
        // WebKit's processes, which it starts, meet a file-size limit as from
        // a shell: an ignored signal would stay ignored in them across exec.
        std::signal (SIGXFSZ, SIG_DFL);
        endWithTheApplication (commands);
        // Ended without running exit handlers: what GTK and WebKit keep until
        // the end is theirs, and a leak checker would report it as ours.
        std::_Exit (juce::juce_gtkWebkitMain (argc, const_cast<const char**> (argv)));
    }

    // A program that has died turns a write to it into a write on a closed
    // pipe: that must fail, not end the application.
    std::signal (SIGPIPE, SIG_IGN);

    // The framework would take the arguments as text without a look at their bytes.
    juce::StringArray arguments;
    if (auto read = SystemText::arguments (argc, argv, arguments); read.failed())
    {
        std::cerr << "Cornavox: " << read.getMessage() << std::endl;
        return 1;
    }

    // Cornavox takes no arguments: one it is given is refused, rather than
    // passed over while the window opens as if it had not been given.
    if (!arguments.isEmpty())
    {
        const bool helpAsked = arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h");
        (helpAsked ? std::cout : std::cerr)
            << (helpAsked ? "" : "Cornavox: unknown argument " + ControlCharacters::escaped (arguments[0]) + "\n")
            << "usage: Cornavox\n"
               "Cornavox takes no arguments: it opens its window on the library folder. The developer's command "
               "line is cornavox-offline (cornavox-offline help lists its commands).\n";
        return helpAsked ? 0 : 2;
    }

    if (auto display = DisplayCheck::open(); display.failed())
    {
        std::cerr
            << "Cornavox: " << display.getErrorMessage() << ".\n"
            << "Without a window, cornavox-offline plays a library into a WAV file (scripts/run.sh --headless).\n";
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
