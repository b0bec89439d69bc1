#pragma once

#include <juce_core/juce_core.h>

/** Whether the calling thread is the message thread, answered without a lock,
    for code that the audio thread runs too (parameter sets, owners, saves).

    JUCE's own test takes a mutex. This one compares the caller's thread id with
    the message thread's, which JUCE sets when the message manager is made:
    the first call on any thread reads it from there (without the mutex) and
    remembers it, so no call ever takes a lock.
*/
class MessageThread
{
public:
    /** ANY: true on the message thread; false while there is no message manager. */
    static bool isCurrent() noexcept;

    /** ANY: learns the message thread now, if a message manager exists. */
    static void noteCurrentThread();

    /** CT: runs every message posted so far, and what they post meanwhile,
        without sleeping; nothing once the loop has been told to quit. */
    static void deliverPosted();

    /** CT: deliverPosted, when anything has been posted since the last turn
        it made. A turn costs the queue's system calls even when it finds
        nothing, and a render asks for one every few milliseconds rendered. */
    static void deliverPostedIfAny();
};
