#include "platform/PageProcess.h"

#include "platform/FrameworkJson.h"
#include "platform/ProgramRunner.h"
#include "platform/SystemText.h"
#include "platform/Utf8Text.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
/** How long an ended process is waited for before the system is left to reap it. */
constexpr int endMilliseconds = 1000;
/** Most bytes read in one pass of the message loop, so that a process that
    writes without end cannot hold the message thread. */
constexpr size_t bytesReadAtOnce = 256 * 1024;

/** The process alive reaches, or nullptr once it has been deleted. The
    pointer is all that is kept: holding the shared one while calling the
    process would keep it looking alive after a callback deleted it. */
PageProcess* reach (const std::weak_ptr<PageProcess*>& alive)
{
    const auto process = alive.lock();
    return process != nullptr ? *process : nullptr;
}

/** Whether reads of fd were made to return at once when nothing has come. */
bool nonBlocking (int fd)
{
    const int flags = ::fcntl (fd, F_GETFL);
    return flags >= 0 && ::fcntl (fd, F_SETFL, flags | O_NONBLOCK) == 0;
}
} // namespace

PageProcess::PageProcess (const juce::StringArray& command, Callbacks callbacksToUse, int answerWithin)
    : callbacks (std::move (callbacksToUse))
    , self (std::make_shared<PageProcess*> (this))
{
    // Sockets rather than pipes: a write to a process gone fails with EPIPE
    // instead of raising SIGPIPE in whichever program holds this.
    int toProcess[2] = { -1, -1 }, fromProcess[2] = { -1, -1 };
    if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toProcess) != 0
        || ::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fromProcess) != 0)
    {
        problem = "could not make the page process's connection: " + SystemText::lastErrorText();
        for (int fd : { toProcess[0], toProcess[1] })
            if (fd >= 0)
                ::close (fd);
        return;
    }

    const auto started = ProgramRunner::startGroup (command, { toProcess[1], fromProcess[1] });
    ::close (toProcess[1]);
    ::close (fromProcess[1]);
    commands = toProcess[0];
    answers = fromProcess[0];
    if (started <= 0 || !nonBlocking (answers))
    {
        closeConnection();
        ProgramRunner::endGroup (started, endMilliseconds);
        problem = "could not start " + command[0];
        return;
    }
    processId = started;

    std::weak_ptr<PageProcess*> alive = self;
    juce::LinuxEventLoop::registerFdCallback (
        answers,
        [alive] (int)
        {
            if (auto* process = reach (alive))
                process->readAvailable();
        },
        POLLIN);
    watching = true;
    startTimer (juce::jmax (1, answerWithin));
}

PageProcess::~PageProcess()
{
    end();
}

juce::StringArray PageProcess::commandOf (const juce::File& program)
{
    return { program.getFullPathName(), "--juce-gtkwebkitfork-child", juce::String (commandsDescriptor),
             juce::String (answersDescriptor) };
}

bool PageProcess::send (const juce::String& command, const juce::var& parameters)
{
    if (!isRunning())
        return false;

    juce::DynamicObject::Ptr object = new juce::DynamicObject();
    object->setProperty ("cmd", command);
    if (!parameters.isVoid())
        object->setProperty ("params", parameters);
    const auto json = juce::JSON::toString (juce::var (object.get()), true);
    const auto text = Utf8Text::bytesOf (json);

    std::string frame (sizeof (size_t), '\0');
    const size_t length = text.size();
    std::memcpy (frame.data(), &length, sizeof (length));
    frame.append (text);

    ssize_t written;
    do
        written = ::send (commands, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t> (frame.size()))
        return true;

    // Part of a command would leave the process reading the rest of it for ever.
    fail (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK
              ? "The page process is gone (" + SystemText::lastErrorText() + ")."
              : "The page process does not take its commands.");
    return false;
}

void PageProcess::end()
{
    stopTimer();
    closeConnection();
    if (processId > 0)
        ProgramRunner::endGroup (std::exchange (processId, 0), endMilliseconds);
}

void PageProcess::closeConnection()
{
    // Unregistered before it is closed, while the number is still this connection's.
    if (std::exchange (watching, false))
        juce::LinuxEventLoop::unregisterFdCallback (answers);
    for (int* fd : { &commands, &answers })
        if (*fd >= 0)
            ::close (std::exchange (*fd, -1));
}

void PageProcess::timerCallback()
{
    const auto waited = getTimerInterval();
    stopTimer();

    // A message loop held up past the deadline (a busy machine) may come to
    // the timer before the answer that arrived in time: what has arrived is
    // taken first, so the process is judged on what it sent.
    const std::weak_ptr<PageProcess*> alive = self;
    readAvailable();
    if (alive.expired())
        return;
    if (window == 0)
        fail ("The page process did not answer within " + juce::String (waited / 1000.0, 1) + " s.");
}

void PageProcess::readAvailable()
{
    if (!isRunning())
        return;

    char buffer[16384];
    size_t readNow = 0;
    while (readNow < bytesReadAtOnce)
    {
        const auto got = ::read (answers, buffer, sizeof (buffer));
        if (got > 0)
        {
            received.append (buffer, static_cast<size_t> (got));
            readNow += static_cast<size_t> (got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The process closed its end, or is gone: what came whole before still counts.
        const auto why = got == 0 ? juce::String ("The page process ended.")
                                  : "The page process's connection failed (" + SystemText::lastErrorText() + ").";
        if (takeMessages())
            fail (why);
        return;
    }
    takeMessages();
}

bool PageProcess::takeMessages()
{
    const std::weak_ptr<PageProcess*> alive = self;
    size_t taken = 0;
    auto bytesLeft = [&] { return received.getSize() - taken; };
    auto at = [&] { return static_cast<const char*> (received.getData()) + taken; };

    while (isRunning())
    {
        if (window == 0)
        {
            if (bytesLeft() < sizeof (window))
                break;
            std::memcpy (&window, at(), sizeof (window));
            taken += sizeof (window);
            if (window == 0)
            {
                fail ("The page process has no window to show its page in.");
                break;
            }
            stopTimer();
            // Called through a copy: the callback may delete this, and with it the original.
            if (auto arrived = callbacks.whenWindowArrives)
                arrived (window);
            if (alive.expired())
                return false;
            continue;
        }

        size_t length = 0;
        if (bytesLeft() < sizeof (length))
            break;
        std::memcpy (&length, at(), sizeof (length));
        if (length > maxMessageBytes)
        {
            fail ("The page process sent a message of " + juce::String (static_cast<juce::uint64> (length))
                  + " bytes, more than " + juce::String (static_cast<juce::uint64> (maxMessageBytes)) + ".");
            break;
        }
        if (bytesLeft() < sizeof (length) + length)
            break;
        const std::string_view bytes (at() + sizeof (length), length);
        taken += sizeof (length) + length;

        juce::var message;
        const bool parsed = FrameworkJson::parse (bytes, message);
        const auto command = message.getProperty ("cmd", {});
        if (!parsed || !command.isString() || command.toString().isEmpty())
        {
            fail ("The page process sent a message that is not one of its commands.");
            break;
        }
        if (auto arrived = callbacks.whenMessageArrives)
            arrived (command.toString(), message.getProperty ("params", {}));
        if (alive.expired())
            return false;
    }

    if (taken > 0)
        received.removeSection (0, taken);
    return true;
}

void PageProcess::fail (const juce::String& why)
{
    if (!isRunning())
        return;
    end();
    problem = why;
    std::weak_ptr<PageProcess*> alive = self;
    juce::MessageManager::callAsync (
        [alive, why]
        {
            if (auto* process = reach (alive))
                if (auto ended = process->callbacks.whenEnded)
                    ended (why);
        });
}
