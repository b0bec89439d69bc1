// A render turns the message loop only when something was posted since its
// last turn (MessageThread::deliverPostedIfAny). A post queues the message
// and counts it, two steps another thread may fall between: whichever way a
// turn meets them, what was posted is delivered by a later turn, never left
// waiting for something else to be posted.

#include "platform/MessageThread.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace
{
thread_local bool isHeldPoster = false;
std::atomic<bool> heldPosterStopped { false }, heldPosterLetGo { false };

/** Polls done until it is true or a long deadline has passed; returns done(). */
bool heldPosterWaitFor (const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return done();
}

/** Between the two steps of a post: holds the poster's thread alone there
    until it is let go. */
void holdThePoster()
{
    if (!isHeldPoster)
        return;
    heldPosterStopped.store (true);
    heldPosterWaitFor ([] { return heldPosterLetGo.load(); });
}
} // namespace

TEST (MessageThread, AMessagePostedWhileTheLoopTurnsIsDeliveredByALaterTurn)
{
    MessageThread::deliverPosted(); // whatever earlier tests left
    MessageThread::deliverPostedIfAny();

    // Shared with the message, which may outlive the test when it fails.
    const auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::whileQueuedNotCounted.store (&holdThePoster);
    std::thread poster (
        [delivered]
        {
            isHeldPoster = true;
            juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        });

    // The loop turns while the poster stands between the two steps of its post.
    const bool stopped = heldPosterWaitFor ([] { return heldPosterStopped.load(); });
    MessageThread::deliverPostedIfAny();
    heldPosterLetGo.store (true);
    poster.join();
    juce::MessageManager::whileQueuedNotCounted.store (nullptr);
    ASSERT_TRUE (stopped) << "the poster never came between the two steps";

    // With nothing else posted, the turns that follow deliver it.
    EXPECT_TRUE (heldPosterWaitFor (
        [&delivered]
        {
            MessageThread::deliverPostedIfAny();
            return delivered->load();
        }))
        << "the message waits for something else to be posted";
}
