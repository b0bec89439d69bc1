#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

/** An object that any thread reads (the audio thread among them) while a
    writer replaces it.

    The object in force is never edited: a replacement is built aside and put
    in force whole with an atomic pointer swap; the writer then waits until no
    reader is still inside read() and destroys the old object. Readers never
    wait, take no lock and allocate nothing; a read lasts as long as its
    function, which must not keep a reference into the object. Writers must not
    run at the same time as each other (their owner serialises them).
*/
template <typename T> class PublishedObject
{
public:
    explicit PublishedObject (std::unique_ptr<T> initial)
        : owned (std::move (initial))
    {
        current.store (owned.get());
    }

    /** ANY: the result of reader called with the object in force. */
    template <typename Reader> decltype (auto) read (Reader&& reader) const
    {
        // The count is raised before the pointer is read, so a writer that has
        // swapped the pointer sees this reader and keeps the old object alive.
        const ReadScope scope (readers);
        return std::forward<Reader> (reader) (*current.load());
    }

    /** The object in force, for the writer only (others use read). */
    const T& get() const noexcept { return *owned; }

    /** Puts next in force and destroys the old object once no read still uses it. */
    void publish (std::unique_ptr<T> next)
    {
        auto old = std::move (owned);
        owned = std::move (next);
        current.store (owned.get());

        // A read lasts a few nanoseconds; only the writer ever waits here.
        while (readers.load() != 0)
            std::this_thread::yield();
    }

    /** Publishes a copy of the object in force changed by edit. */
    template <typename Edit> void publishEdited (Edit&& edit)
    {
        auto next = std::make_unique<T> (get());
        std::forward<Edit> (edit) (*next);
        publish (std::move (next));
    }

private:
    struct ReadScope
    {
        explicit ReadScope (std::atomic<int>& c) noexcept
            : count (c)
        {
            count.fetch_add (1);
        }
        ~ReadScope() { count.fetch_sub (1); }
        ReadScope (const ReadScope&) = delete;
        ReadScope& operator= (const ReadScope&) = delete;

        std::atomic<int>& count;
    };

    std::unique_ptr<T> owned;
    std::atomic<const T*> current { nullptr };
    mutable std::atomic<int> readers { 0 };
};
