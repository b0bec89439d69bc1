#pragma once

#include <atomic>
#include <cstdint>

/** The memory all loaded sample audio may take together, over every library
    and every engine of the process (EngineLimits::maximumSampleAudioBytes).

    A sample reserves the bytes of its audio before allocating them and is
    refused when they do not fit; the reservation lives as long as the audio,
    so the bytes come back when the audio is really freed (past the audio
    block that may still read it). Reserving runs on the message thread;
    releasing may happen wherever retired audio is destroyed.
*/
class SampleAudioBudget
{
public:
    /** Bytes held against the budget; released when destroyed. Move-only. */
    class Reservation
    {
    public:
        Reservation() = default;
        ~Reservation();
        Reservation (Reservation&& other) noexcept;
        Reservation& operator= (Reservation&& other) noexcept;
        Reservation (const Reservation&) = delete;
        Reservation& operator= (const Reservation&) = delete;

        /** True when it holds bytes (a refused reservation holds none). */
        bool isValid() const noexcept { return bytes > 0; }

    private:
        friend class SampleAudioBudget;
        explicit Reservation (int64_t reserved) noexcept
            : bytes (reserved)
        {
        }
        int64_t bytes = 0;
    };

    /** CT: holds bytes (at least 1) against the budget, or returns an invalid
        reservation when the total would pass the limit. */
    static Reservation reserve (int64_t bytes) noexcept;

    /** ANY: bytes held by every live reservation. */
    static int64_t getUsedBytes() noexcept;

    /** ANY: the limit in force: EngineLimits::maximumSampleAudioBytes unless a
        ScopedLimit lowers it. */
    static int64_t getLimitBytes() noexcept;

    /** Another limit while it lives, for tests that cannot load a gigabyte. */
    class ScopedLimit
    {
    public:
        explicit ScopedLimit (int64_t bytes) noexcept;
        ~ScopedLimit();
        ScopedLimit (const ScopedLimit&) = delete;
        ScopedLimit& operator= (const ScopedLimit&) = delete;

    private:
        int64_t previous;
    };

private:
    static std::atomic<int64_t> used, limit;
};
