#pragma once

#include <juce_core/juce_core.h>

/** Whether the calling thread is the message thread, answered without a lock,
    for code that the audio thread runs too (parameter sets, owners).

    JUCE's own test takes a mutex. This one compares the caller's thread id with
    the message thread's, which is learnt on the message thread itself: by
    noteCurrentThread (DeferredWork does it when it is made and when its timer
    finds the thread unknown). Until then isCurrent asks JUCE, once per call.
*/
class MessageThread
{
public:
    /** ANY: true on the message thread; lock-free once the thread is known. */
    static bool isCurrent() noexcept;

    /** ANY: when the calling thread is the message thread, remembers it. Takes
        JUCE's lock: never from the audio thread. */
    static void noteCurrentThread();
};
