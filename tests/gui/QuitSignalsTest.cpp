#include "platform/QuitSignals.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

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
} // namespace cornavox::test
