// The page process of the what's-new page: the application started again by
// the framework, which forks the window to start it. Of what it inherits it
// keeps only the two pipes its command line names, nothing of the page it
// shows opens a menu, list or chooser of its own, started by hand it ends
// nothing it did not start, and it ends as soon as its commands end or a
// signal asks it to.

#include "SmokeHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BuildPaths.h"

namespace cornavox::test
{

namespace
{
/** What descriptor fd of process pid stands for ("pipe:[1234]", a path), as
    the system's bytes; empty when it has no such descriptor. */
std::string targetOf (pid_t pid, const std::string& fd)
{
    char target[4096];
    const auto path = "/proc/" + std::to_string (pid) + "/fd/" + fd;
    const auto length = ::readlink (path.c_str(), target, sizeof (target));
    return length > 0 ? std::string (target, static_cast<size_t> (length)) : std::string();
}

/** The names in a folder of /proc, "." and ".." left out; none once it has gone. */
std::vector<std::string> processNamesIn (const std::string& folder)
{
    std::vector<std::string> names;
    if (auto* listing = ::opendir (folder.c_str()))
    {
        while (auto* entry = ::readdir (listing))
            if (entry->d_name[0] != '.')
                names.push_back (entry->d_name);
        ::closedir (listing);
    }
    return names;
}

/** What every descriptor of process pid stands for. */
std::vector<std::string> targetsOf (pid_t pid)
{
    std::vector<std::string> targets;
    for (auto& fd : processNamesIn ("/proc/" + std::to_string (pid) + "/fd"))
        targets.push_back (targetOf (pid, fd));
    return targets;
}

/** The processes that process pid started, from any of its threads, and
    that run yet. */
std::vector<pid_t> childrenOf (pid_t pid)
{
    std::vector<pid_t> children;
    const auto tasks = "/proc/" + std::to_string (pid) + "/task/";
    for (auto& task : processNamesIn (tasks))
    {
        std::istringstream listed (readProcFile (tasks + task + "/children"));
        for (pid_t child; listed >> child;)
            if (processState (child) != 'Z')
                children.push_back (child);
    }
    return children;
}

bool holds (const std::vector<std::string>& targets, const std::string& target)
{
    return std::find (targets.begin(), targets.end(), target) != targets.end();
}

std::string listed (const std::vector<std::string>& targets)
{
    std::string text;
    for (auto& target : targets)
        text += target + "\n";
    return text;
}

/** Reads count bytes from fd within timeoutMilliseconds; false when they do not all come. */
bool readWithin (int fd, void* destination, size_t count, int timeoutMilliseconds)
{
    auto* bytes = static_cast<char*> (destination);
    size_t got = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    while (got < count && juce::Time::getMillisecondCounter() < deadline)
    {
        pollfd waiting { fd, POLLIN, 0 };
        if (::poll (&waiting, 1, 100) <= 0)
            continue;
        const auto n = ::read (fd, bytes + got, count - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t> (n);
    }
    return got == count;
}

/** The page process on display, with commands (read) and answers (written),
    descriptors it inherits, on its command line as the window starts it;
    WebKit keeps its caches and settings in scratch. With ignoring (signal
    names, as the shell's trap takes them), it starts with those ignored. */
std::unique_ptr<ChildProgram> startPageProcess (const VirtualDisplay& display, const ScratchFolder& scratch,
                                                int commands, int answers, const juce::String& ignoring = {})
{
    juce::StringPairArray environment;
    environment.set ("DISPLAY", display.getName());
    for (auto* variable : { "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
        environment.set (variable, scratch.file (variable).getFullPathName());
    juce::StringArray arguments;
    if (ignoring.isNotEmpty())
        arguments.addArray ({ "/bin/sh", "-c", "trap '' " + ignoring + "; exec \"$@\"", "sh" });
    arguments.addArray (
        { CORNAVOX_APP, "--juce-gtkwebkitfork-child", juce::String (commands), juce::String (answers) });
    return std::make_unique<ChildProgram> (
        ChildProgram::Options { arguments, environment, scratch.file ("out.txt"), scratch.file ("err.txt") });
}

/** The page process's end of the connection, as the framework speaks it: a
    native size_t byte count, then that many bytes of JSON. */
struct FramedConnection
{
    int commands = -1, answers = -1;

    bool send (const juce::String& command, const juce::var& parameters)
    {
        auto* message = new juce::DynamicObject();
        message->setProperty ("cmd", command);
        message->setProperty ("params", parameters);
        const auto json = juce::JSON::toString (juce::var (message), true).toStdString();
        const size_t length = json.size();
        const auto frame = std::string (reinterpret_cast<const char*> (&length), sizeof (length)) + json;
        return ::write (commands, frame.data(), frame.size()) == static_cast<ssize_t> (frame.size());
    }

    /** The next message, within timeoutMilliseconds; void when none came whole. */
    juce::var receive (int timeoutMilliseconds)
    {
        size_t length = 0;
        if (!readWithin (answers, &length, sizeof (length), timeoutMilliseconds) || length > 65536)
            return {};
        std::string json (length, '\0');
        if (!readWithin (answers, json.data(), length, timeoutMilliseconds))
            return {};
        return juce::JSON::parse (juce::String::fromUTF8 (json.data(), static_cast<int> (length)));
    }
};
} // namespace

TEST (PageProcess, KeepsOnlyThePipesItIsGivenOfWhatItInheritsAndPassesThemOnToNone)
{
    VirtualDisplay display;
    ASSERT_TRUE (display.isRunning());
    ScratchFolder scratch;

    // The window's ends of the two pipes stay here; the page's ends, and a
    // file held open as the window holds its display connection, are
    // inherited by the page process.
    int commands[2], answers[2];
    ASSERT_EQ (::pipe (commands), 0);
    ASSERT_EQ (::pipe (answers), 0);
    ASSERT_EQ (::fcntl (commands[1], F_SETFD, FD_CLOEXEC), 0);
    ASSERT_EQ (::fcntl (answers[0], F_SETFD, FD_CLOEXEC), 0);
    const auto held = scratch.file ("held by the window");
    const int heldFd = ::open (held.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE (heldFd, 3);

    const auto page = startPageProcess (display, scratch, commands[0], answers[1]);
    const auto commandPipe = targetOf (::getpid(), std::to_string (commands[0])),
               answerPipe = targetOf (::getpid(), std::to_string (answers[1]));
    ::close (commands[0]);
    ::close (answers[1]);
    ::close (heldFd);
    ASSERT_TRUE (page->isStarted());

    // Once its page is up it answers with the window id of the page: a few
    // seconds after its start, up to half a minute under the race detector
    // on a loaded machine. A process that ends sooner ends the wait.
    unsigned long windowId = 0;
    const bool answered = readWithin (answers[0], &windowId, sizeof (windowId), 300000);
    const auto targets = targetsOf (page->getPid());
    // WebKit's processes, which it starts for its first page, hold neither pipe.
    std::vector<pid_t> webKit;
    waitUntil (
        [&]
        {
            webKit = childrenOf (page->getPid());
            for (auto child : webKit)
                if (readProcFile ("/proc/" + std::to_string (child) + "/cmdline").find ("WebKitWebProcess")
                    != std::string::npos)
                    return true;
            return false;
        },
        120000);
    std::vector<std::vector<std::string>> webKitTargets;
    for (auto child : webKit)
        webKitTargets.push_back (targetsOf (child));
    ::close (commands[1]);
    ::close (answers[0]);
    ASSERT_TRUE (answered) << scratch.file ("err.txt").loadFileAsString();
    EXPECT_NE (windowId, 0u);

    EXPECT_FALSE (holds (targets, held.getFullPathName().toStdString())) << listed (targets);
    EXPECT_TRUE (holds (targets, commandPipe)) << commandPipe << " in\n" << listed (targets);
    EXPECT_TRUE (holds (targets, answerPipe)) << answerPipe << " in\n" << listed (targets);
    ASSERT_FALSE (webKit.empty()) << "WebKit's processes below the page process";
    for (auto& childTargets : webKitTargets)
    {
        EXPECT_FALSE (holds (childTargets, commandPipe)) << listed (childTargets);
        EXPECT_FALSE (holds (childTargets, answerPipe)) << listed (childTargets);
    }
}

TEST (PageProcess, RefusesACommandLineWithoutItsTwoPipes)
{
    ScratchFolder scratch;
    const juce::StringArray cases[] = { {}, { "5" }, { "5", "x6" }, { "2", "5" }, { "5", "99999999999" } };
    for (auto& pipes : cases)
    {
        SCOPED_TRACE (pipes.joinIntoString (" "));
        juce::StringArray arguments { CORNAVOX_APP, "--juce-gtkwebkitfork-child" };
        arguments.addArray (pipes);
        ChildProgram page ({ arguments, {}, scratch.file ("out.txt"), scratch.file ("err.txt") });
        EXPECT_EQ (page.waitForExit (60000), std::optional<int> (2));
        EXPECT_TRUE (scratch.file ("err.txt").loadFileAsString().contains ("two pipes"))
            << scratch.file ("err.txt").loadFileAsString();
    }
}

TEST (PageProcess, OpensNoMenuListOrChooserOfItsOwn)
{
    // WebKit's right-click menu, a select element's list and a drag out of
    // the page would take the display's pointer and keyboard for the page
    // process, and its colour and file choosers are windows of its own: a
    // page process that stopped answering would keep them. Here the page is
    // given as it stands, not confined, so the page process alone keeps them
    // shut. After each ask, the pointer goes onto a mark that lights under
    // it: once it lights, the page has taken the click and shows whatever it
    // opens. A drag is checked with its button still held, once the page has
    // seen it end (a second mark goes out at a press and lights when a drag
    // ends).
    VirtualDisplay display;
    ASSERT_TRUE (display.isRunning());
    ScratchFolder scratch;
    const auto page = scratch.file ("page.html");
    ASSERT_TRUE (page.replaceWithText (
        "<!DOCTYPE html>\n<html><head><style>html { background: #2e8b57 } body { margin: 0 }"
        "#mark { position: absolute; left: 0; top: 0; width: 200px; height: 100px } #mark:hover { background: #fff }"
        "#ended { position: absolute; left: 0; top: 200px; width: 200px; height: 100px }"
        "select, input, a, p { position: absolute; left: 300px; margin: 0 }"
        "select, input { width: 200px; height: 40px } a, p { font: 24px sans-serif }</style></head><body>"
        "<div id=\"mark\"></div><select style=\"top: 10px\"><option>one<option>two</select>"
        "<input type=\"color\" style=\"top: 70px\"><input type=\"file\" style=\"top: 130px\">"
        "<a href=\"page.html\" style=\"top: 190px\">a link</a><p style=\"top: 240px\">some words</p>"
        "<div id=\"ended\"></div><script>"
        "addEventListener ('mousedown', () => ended.style.background = '');"
        "addEventListener ('dragend', () => ended.style.background = '#fff');</script></body></html>\n"));

    int commands[2], answers[2];
    ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM, 0, commands), 0);
    ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM, 0, answers), 0);
    ASSERT_EQ (::fcntl (commands[1], F_SETFD, FD_CLOEXEC), 0);
    ASSERT_EQ (::fcntl (answers[0], F_SETFD, FD_CLOEXEC), 0);
    const auto process = startPageProcess (display, scratch, commands[0], answers[1]);
    ::close (commands[0]);
    ::close (answers[1]);
    FramedConnection connection { commands[1], answers[0] };
    ASSERT_TRUE (process->isStarted());
    unsigned long window = 0;
    ASSERT_TRUE (readWithin (connection.answers, &window, sizeof (window), 300000))
        << scratch.file ("err.txt").loadFileAsString();

    // Every load it asks about is let through, until the page has loaded.
    auto* goTo = new juce::DynamicObject();
    goTo->setProperty ("url", juce::URL (page).toString (false));
    ASSERT_TRUE (connection.send ("goToURL", juce::var (goTo)));
    for (;;)
    {
        const auto message = connection.receive (120000);
        ASSERT_TRUE (message.isObject()) << scratch.file ("err.txt").loadFileAsString();
        const auto parameters = message.getProperty ("params", {});
        if (message["cmd"] == juce::var ("pageAboutToLoad"))
        {
            auto* decision = new juce::DynamicObject();
            decision->setProperty ("decision_id", parameters["decision_id"]);
            decision->setProperty ("allow", true);
            ASSERT_TRUE (connection.send ("decision", juce::var (decision)));
        }
        else if (message["cmd"] == juce::var ("pageFinishedLoading")
                 && parameters["url"].toString().endsWith ("/page.html"))
            break;
    }

    // The page's window, never embedded here, is shown on its own.
    juce::String output;
    const auto id = juce::String (static_cast<juce::uint64> (window));
    display.xdotool ({ "windowmap", id }, output);
    display.xdotool ({ "windowsize", id, "600", "400" }, output);
    display.xdotool ({ "windowmove", id, "0", "0" }, output);
    // The share of white in the middle of a mark, the pointer's at top 0 and
    // the drag's at top 200.
    auto shareOfWhite = [&] (int top)
    {
        const auto screen = display.screenshot();
        int white = 0, all = 0;
        for (int y = top + 20; screen.isValid() && y < top + 80; y += 4)
            for (int x = 20; x < 180; x += 4, ++all)
                white += screen.getPixelAt (x, y) == juce::Colours::white;
        return all > 0 ? white / static_cast<double> (all) : 0.0;
    };

    // Each ask as xdotool's commands; a drag leaves its button held. The
    // words are selected first, with a drag from their first letter, and
    // dragged from a press well away from that one, which a double click
    // would not take.
    const struct
    {
        const char* name;
        juce::StringArray ask;
        bool drags;
    } asked[] = {
        { "the select list", { "mousemove", "400", "30", "click", "1" }, false },
        { "the right-click menu", { "mousemove", "450", "300", "click", "3" }, false },
        { "the colour chooser", { "mousemove", "400", "90", "click", "1" }, false },
        { "the file chooser", { "mousemove", "340", "142", "click", "1" }, false },
        { "a drag of a link",
          { "mousemove", "330", "205", "mousedown", "1", "mousemove", "350", "225", "mousemove", "420", "330" },
          true },
        { "a drag of selected words",
          { "mousemove", "302", "255", "mousedown", "1", "mousemove", "360", "255", "mousemove", "440", "255",
            "mouseup", "1", "mousemove", "370", "255", "mousedown", "1", "mousemove", "380", "265", "mousemove",
            "440", "330" },
          true },
    };
    for (auto& a : asked)
    {
        SCOPED_TRACE (a.name);
        display.xdotool (a.ask, output);
        if (a.drags)
        {
            EXPECT_TRUE (waitUntil ([&] { return shareOfWhite (200) > 0.9; }, 30000))
                << "the drag ends with its button held";
            EXPECT_TRUE (display.inputIsFree());
            // A drag cancelled on a loaded machine can leave the page taking no
            // hover until its next click, which a piper would give it: one on
            // an empty spot of the page.
            display.xdotool ({ "mouseup", "1", "mousemove", "560", "380", "click", "1" }, output);
        }
        display.xdotool ({ "mousemove", "100", "50" }, output);
        EXPECT_TRUE (waitUntil ([&] { return shareOfWhite (0) > 0.9; }, 30000)) << "the page takes the pointer";
        EXPECT_TRUE (display.inputIsFree());
        // Whatever opened is let go, for the next ask to find the page as it was.
        display.xdotool ({ "key", "Escape", "mousemove", "450", "300" }, output);
        EXPECT_TRUE (waitUntil ([&] { return shareOfWhite (0) < 0.1; }, 30000));
    }

    EXPECT_TRUE (connection.send ("quit", {}));
    EXPECT_EQ (process->waitForExit (60000), std::optional<int> (0));
    ::close (connection.commands);
    ::close (connection.answers);
}

namespace
{
/** The processes whose session id is session, as /proc lists them. */
std::vector<pid_t> sessionMembers (pid_t session)
{
    std::vector<pid_t> members;
    for (auto& name : processNamesIn ("/proc"))
    {
        // "pid (name) state ppid pgrp session ...": the name may hold spaces and brackets.
        const auto stat = readProcFile ("/proc/" + name + "/stat");
        const auto nameEnd = stat.rfind (')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields (stat.substr (nameEnd + 1));
        std::string state;
        pid_t parent = 0, group = 0, itsSession = 0;
        if (fields >> state >> parent >> group >> itsSession && itsSession == session && state != "Z")
            members.push_back (static_cast<pid_t> (std::stol (name)));
    }
    return members;
}
} // namespace

TEST (PageProcess, StartedByHandKillsNothingItDidNotStart)
{
    // Started by hand as a shell's pipeline starts its commands: each in the
    // group of the first, the shell setting it as well as the command; or as
    // setsid starts a command, leading a session, in which another command
    // was started before it. The page process leads the session, leads the
    // group (the first command) or is in it (a later one), and ends as it
    // starts (the window's end of its connection gone, its arguments wrong,
    // or it cannot make a session of its own) or once its page cannot open a
    // display, its watcher left to end its group. The other command stays.
    enum class Standing
    {
        leadsSession,
        leadsGroup,
        inGroup
    };
    const struct
    {
        const char* name;
        Standing standing;
        bool goodArguments, windowGone;
        int exit; // -1: whatever the page's failure gives
        const char* says; // on its standard error; "": nothing
    } cases[] = {
        { "leading a session, the window gone", Standing::leadsSession, true, true, 2, "in a session of its own" },
        { "leading a session, without a display", Standing::leadsSession, true, false, 2, "in a session of its own" },
        { "leading the group, the window gone", Standing::leadsGroup, true, true, 2, "in a session of its own" },
        { "leading the group, wrong arguments", Standing::leadsGroup, false, true, 2, "two pipes" },
        { "in the group, the window gone", Standing::inGroup, true, true, 0, "" },
        { "in the group, wrong arguments", Standing::inGroup, false, true, 2, "two pipes" },
        { "in the group, without a display", Standing::inGroup, true, false, -1, "cannot open display" },
    };
    ScratchFolder scratch;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The other command of a session the page leads is the page's child,
        // and this process's once the page has ended, to be reaped here.
        const bool leadsSession = c.standing == Standing::leadsSession;
        Subreaper subreaper (leadsSession);
        ASSERT_TRUE (subreaper.made);
        const auto errors = scratch.file ("err.txt");
        const int errorsFd
            = ::open (errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE (errorsFd, 0);
        int commands[2], answers[2], go[2], told[2];
        ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, commands), 0);
        ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, answers), 0);
        ASSERT_EQ (::pipe2 (go, O_CLOEXEC), 0);
        ASSERT_EQ (::pipe2 (told, O_CLOEXEC), 0);
        // The page's ends above the numbers they are handed as, so that
        // neither is closed as the other takes its place.
        for (int* end : { &commands[1], &answers[1] })
        {
            const int moved = ::fcntl (*end, F_DUPFD_CLOEXEC, 5);
            ASSERT_GE (moved, 5);
            ::close (std::exchange (*end, moved));
        }

        // Everything the children use is made before they are forked.
        std::vector<std::string> pageArguments { CORNAVOX_APP, "--juce-gtkwebkitfork-child", "3",
                                                 c.goodArguments ? "4" : "x4" },
            otherArguments { "/bin/sleep", "600" }, environment;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::strncmp (*variable, "DISPLAY=", 8) != 0 && std::strncmp (*variable, "WAYLAND_DISPLAY=", 16) != 0)
                environment.emplace_back (*variable);
        auto pointers = [] (std::vector<std::string>& texts)
        {
            std::vector<char*> list;
            for (auto& text : texts)
                list.push_back (text.data());
            list.push_back (nullptr);
            return list;
        };
        auto pageArgv = pointers (pageArguments), otherArgv = pointers (otherArguments), envp = pointers (environment);
        // In a forked child: the other command, or the page once it is told to go.
        auto runOther = [&]
        {
            ::execve (otherArgv[0], otherArgv.data(), envp.data());
            ::_exit (127);
        };
        auto runPage = [&]
        {
            char byte;
            while (::read (go[0], &byte, 1) < 0 && errno == EINTR)
            {
            }
            if (::dup2 (errorsFd, 2) < 0 || ::dup2 (commands[1], 3) < 0 || ::dup2 (answers[1], 4) < 0)
                ::_exit (127);
            ::execve (pageArgv[0], pageArgv.data(), envp.data());
            ::_exit (127);
        };

        pid_t page = 0, other = 0;
        if (leadsSession)
        {
            // The page's session, which the other command is started in
            // before the page runs, and the other's id told here.
            page = ::fork();
            if (page == 0)
            {
                ::setsid();
                const pid_t started = ::fork();
                if (started == 0)
                    runOther();
                if (::write (told[1], &started, sizeof (started)) != static_cast<ssize_t> (sizeof (started)))
                    ::_exit (127);
                runPage();
            }
            ASSERT_GT (page, 0);
            EXPECT_TRUE (readWithin (told[0], &other, sizeof (other), 60000));
            EXPECT_EQ (::getsid (page), page);
            EXPECT_EQ (::getsid (other), page);
            EXPECT_EQ (::getpgid (other), page);
        }
        else
        {
            // The first command's group is the pipeline's, the other joins it.
            pid_t leader = 0;
            auto startInGroup = [&] (bool isPage) -> pid_t
            {
                const pid_t child = ::fork();
                if (child == 0)
                {
                    ::setpgid (0, leader);
                    if (isPage)
                        runPage();
                    runOther();
                }
                if (child > 0)
                    ::setpgid (child, leader == 0 ? child : leader);
                if (leader == 0)
                    leader = child;
                return child;
            };
            const bool leads = c.standing == Standing::leadsGroup;
            const pid_t first = startInGroup (leads), second = startInGroup (!leads);
            page = leads ? first : second;
            other = leads ? second : first;
            EXPECT_EQ (::getpgid (other), leader);
            EXPECT_EQ (::getpgid (page), leader);
        }

        ::close (commands[1]);
        ::close (answers[1]);
        ::close (errorsFd);
        if (c.windowGone)
        {
            ::close (commands[0]);
            ::close (answers[0]);
        }
        ::close (go[0]);
        ::close (told[0]);
        ::close (told[1]);
        EXPECT_EQ (::write (go[1], "g", 1), 1);
        ::close (go[1]);
        ASSERT_GT (page, 0);
        ASSERT_GT (other, 0);

        int status = 0;
        EXPECT_TRUE (waitUntil ([&] { return ::waitpid (page, &status, WNOHANG) == page; }, 60000));
        if (c.exit >= 0)
            EXPECT_EQ (WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status), c.exit);
        const auto said = errors.loadFileAsString();
        EXPECT_TRUE (*c.says == '\0' ? said.isEmpty() : said.contains (c.says)) << said;
        // Whatever it started in a session of its own has ended.
        const auto othersInItsSession = leadsSession ? std::vector<pid_t> { other } : std::vector<pid_t> {};
        EXPECT_TRUE (waitUntil ([&] { return sessionMembers (page) == othersInItsSession; }, 10000));
        EXPECT_EQ (::waitpid (other, nullptr, WNOHANG), 0) << "the other command was ended";
        EXPECT_EQ (processState (other), 'S');
        if (!c.windowGone)
        {
            ::close (commands[0]);
            ::close (answers[0]);
        }
        ::kill (other, SIGKILL);
        ::waitpid (other, nullptr, 0);
    }
}

namespace
{
/** The processor time process pid has used so far, all its threads', in milliseconds. */
double processorMillisecondsOf (pid_t pid)
{
    // "pid (name) state" then ppid ... utime (the 14th field) and stime.
    const auto stat = readProcFile ("/proc/" + std::to_string (pid) + "/stat");
    const auto nameEnd = stat.rfind (')');
    if (nameEnd == std::string::npos)
        return 0.0;
    std::istringstream fields (stat.substr (nameEnd + 1));
    std::string field;
    for (int skipped = 0; skipped < 11 && fields >> field; ++skipped)
    {
    }
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double> (user + system) * 1000.0 / static_cast<double> (::sysconf (_SC_CLK_TCK));
}
} // namespace

TEST (PageProcess, EndsAtOnceWhenItsCommandsEndOrASignalAsksIt)
{
    // Started as a shell starts a command in the background, interrupts (and
    // here terminations) ignored, out of any terminal once it has made its
    // session; its page shown. Whoever writes its commands goes, or it is
    // sent a signal: it ends within a bound, all but idle meanwhile (a read
    // that returned nothing again and again held a whole core), and its
    // watcher ends its group.
    const struct
    {
        const char* name;
        int signal; // 0: its commands end instead
        int exit;
    } cases[] = {
        { "its commands closed", 0, 0 },
        { "SIGINT", SIGINT, 128 + SIGINT },
        { "SIGTERM", SIGTERM, 128 + SIGTERM },
    };
    VirtualDisplay display;
    ASSERT_TRUE (display.isRunning());
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchFolder scratch;
        int commands[2], answers[2];
        ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, commands), 0);
        ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, answers), 0);
        for (int fd : { commands[0], answers[1] })
            ASSERT_EQ (::fcntl (fd, F_SETFD, 0), 0);
        const auto process = startPageProcess (display, scratch, commands[0], answers[1], "INT TERM");
        ::close (commands[0]);
        ::close (answers[1]);
        FramedConnection connection { commands[1], answers[0] };
        ASSERT_TRUE (process->isStarted());
        const pid_t pid = process->getPid();
        unsigned long window = 0;
        ASSERT_TRUE (readWithin (connection.answers, &window, sizeof (window), 300000))
            << scratch.file ("err.txt").loadFileAsString();
        // Its first page (a blank one) waits on this side's word to load.
        EXPECT_TRUE (connection.receive (120000).isObject()) << scratch.file ("err.txt").loadFileAsString();

        const auto usedBefore = processorMillisecondsOf (pid);
        const auto asked = juce::Time::getMillisecondCounterHiRes();
        if (c.signal == 0)
            ::close (std::exchange (connection.commands, -1));
        else
            process->signal (c.signal);
        const bool ended = waitUntil ([&] { return processState (pid) == 'Z'; }, 30000);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - asked;
        const auto used = processorMillisecondsOf (pid) - usedBefore;
        EXPECT_TRUE (ended) << "still running " << elapsed << " ms later";
        // A quarter of the time it took, beyond a quarter of a second for the
        // end itself (a process of GTK and WebKit takes tens of milliseconds
        // to go); a spinning one takes all of it.
        EXPECT_LE (used, elapsed / 4 + 250) << used << " ms of processor time in " << elapsed << " ms";
        EXPECT_EQ (process->waitForExit (10000), std::optional<int> (c.exit))
            << scratch.file ("err.txt").loadFileAsString();
        EXPECT_TRUE (waitUntil ([&] { return sessionMembers (pid).empty(); }, 10000));
        for (int fd : { connection.commands, connection.answers })
            if (fd >= 0)
                ::close (fd);
    }
}
} // namespace cornavox::test
