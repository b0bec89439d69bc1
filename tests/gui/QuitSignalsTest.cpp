#include "platform/QuitSignals.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <utility>

namespace cornavox::test
{

// SIGTERM and SIGHUP would end the process on the spot, without the shut-down
// that saves the files, and JUCE's own SIGINT would skip what the application
// does before a quit; caught, they become the ordinary quit on the message thread.
TEST (QuitSignals, TerminateAndHangUpBecomeAQuitOnTheMessageThread)
{
    for (int signalNumber : { SIGTERM, SIGHUP, SIGINT })
    {
        SCOPED_TRACE (signalNumber);
        struct sigaction before
        {
        };
        sigaction (signalNumber, nullptr, &before);
        {
            int quits = 0;
            bool onMessageThread = false;
            QuitSignals signals (
                [&]
                {
                    ++quits;
                    onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                });

            std::raise (signalNumber); // the process goes on
            EXPECT_EQ (quits, 0); // nothing happens inside the handler
            EXPECT_TRUE (pumpMessagesUntil ([&] { return quits > 0; }));
            EXPECT_TRUE (onMessageThread);

            // Once: a later signal asks again, nothing else does.
            pumpMessages (3 * QuitSignals::pollMilliseconds);
            EXPECT_EQ (quits, 1);
            std::raise (signalNumber);
            EXPECT_TRUE (pumpMessagesUntil ([&] { return quits > 1; }));
        }
        struct sigaction after
        {
        };
        sigaction (signalNumber, nullptr, &after);
        EXPECT_EQ (after.sa_handler, before.sa_handler); // the handler from before is back
    }
}

namespace
{
/** How the bounds ended the process, once they did: recorded instead. */
struct Ending
{
    juce::WaitableEvent ended { true };
    std::atomic<int> signalNumber { 0 }, saved { -1 };
};

QuitSignals::Bounds recordingBounds (Ending& ending, int toEndMilliseconds)
{
    QuitSignals::Bounds bounds;
    bounds.toSaveMilliseconds = 300;
    bounds.toEndMilliseconds = toEndMilliseconds;
    bounds.end = [&ending] (int signalNumber, bool saved)
    {
        ending.signalNumber = signalNumber;
        ending.saved = saved ? 1 : 0;
        ending.ended.signal();
    };
    return bounds;
}

/** Signals whose quit, taken on the message thread, counts and saves at once. */
struct SavingQuit
{
    explicit SavingQuit (QuitSignals::Bounds bounds)
        : signals (std::make_unique<QuitSignals> (
            [this]
            {
                ++quits;
                signals->savedForQuit();
            },
            std::move (bounds)))
    {
    }

    int quits = 0;
    std::unique_ptr<QuitSignals> signals;
};

/** Keeps this thread at work for that long, as a long start does. */
void work (int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    std::atomic<unsigned> sum { 0 };
    while (std::chrono::steady_clock::now() < until)
        sum = sum * 31u + 7u;
}
} // namespace

// The quit a signal asks for is held to bounds, however the message thread is
// held. One that it does not take (a start not done, a call waiting on a sound
// server that does not answer) ends the process without the quit, as soon as
// the message thread is seen to wait; while it works (a long start) it is
// given its time; once the quit has saved, the rest of it is given its own,
// past which the process ends, saved.
TEST (QuitSignals, AQuitThatDoesNotComeInTimeEndsTheProcessOnceTheMessageThreadWaits)
{
    {
        SCOPED_TRACE ("the message thread waits");
        Ending ending;
        int quits = 0;
        QuitSignals signals ([&] { ++quits; }, recordingBounds (ending, 300));
        std::raise (SIGTERM);
        EXPECT_TRUE (ending.ended.wait (30000));
        EXPECT_EQ (ending.signalNumber.load(), SIGTERM);
        EXPECT_EQ (ending.saved.load(), 0);
        EXPECT_EQ (quits, 0);
    }
    {
        SCOPED_TRACE ("the message thread works, then takes the quit, which saves");
        Ending ending;
        SavingQuit quit (recordingBounds (ending, 300));
        std::raise (SIGHUP);
        work (4000);
        EXPECT_FALSE (ending.ended.wait (0)) << "ended while the message thread worked";
        EXPECT_TRUE (pumpMessagesUntil ([&] { return quit.quits > 0; }));
        EXPECT_TRUE (ending.ended.wait (30000));
        EXPECT_EQ (ending.signalNumber.load(), SIGHUP);
        EXPECT_EQ (ending.saved.load(), 1);
    }
    {
        SCOPED_TRACE ("the quit saves and the process ends by itself in time");
        Ending ending;
        SavingQuit quit (recordingBounds (ending, 600000));
        std::raise (SIGINT);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return quit.quits > 0; }));
        quit.signals.reset();
        EXPECT_FALSE (ending.ended.wait (0));
    }
}
} // namespace cornavox::test
