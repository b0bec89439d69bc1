#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** Lets the message thread free what the audio thread may still be reading,
    without the audio thread ever waiting.

    The audio thread marks each block with a ScopedBlock. An object handed to
    retire() is deleted at once when no block is running, otherwise only once the
    running block has ended: the audio thread picks up pointers at the start of a
    block, so after that boundary nothing can still point at the object. Deferred
    objects are deleted by the next retire() or collect(), and by a short timer
    on the message thread when there is one.
*/
class AudioThreadGate
{
public:
    /** RT: marks one audio block, from construction to destruction. Blocks do not nest. */
    class ScopedBlock
    {
    public:
        ScopedBlock() noexcept;
        ~ScopedBlock() noexcept;
        ScopedBlock (const ScopedBlock&) = delete;
        ScopedBlock& operator= (const ScopedBlock&) = delete;
    };

    /** CT: deletes object once the audio thread cannot be reading it any more.
        Publish the replacement (or nullptr) where the audio thread looks before
        calling this. */
    template <typename T> static void retire (std::unique_ptr<T> object)
    {
        if (object != nullptr)
            retireHolder (std::make_unique<Holder<T>> (std::move (object)));
    }

    /** CT: deletes every deferred object whose block has ended. */
    static void collect();

    /** CT: how many objects wait for the audio thread. */
    static int getNumPending();

    /** ANY: how many block boundaries the audio thread has passed (two per block). */
    static uint64_t getBoundaryCount() noexcept;

    /** ANY: whether the calling thread is inside a block, so work that must not
        run on the audio thread (files, list rebuilds, timers) is handed on. */
    static bool isInsideBlock() noexcept;

    /** CT: when a block is running on another thread, waits until it has ended
        (at most maxMilliseconds), so that every block from then on sees what
        the caller published before the call and none still works with the old
        state. Returns at once between blocks and inside the caller's own block. */
    static void waitForBlockBoundary (double maxMilliseconds);

    /** The type-erased holder of a retired object. */
    struct Retired
    {
        virtual ~Retired() = default;
    };

private:
    template <typename T> struct Holder final : Retired
    {
        explicit Holder (std::unique_ptr<T> o)
            : object (std::move (o))
        {
        }
        std::unique_ptr<T> object;
    };

    static void retireHolder (std::unique_ptr<Retired> holder);
};
