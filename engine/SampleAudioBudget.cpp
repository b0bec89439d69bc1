/*
 * Counts the bytes of every live reservation against one limit for the whole process. reserve adds
 * to the count by compare-exchange. A Reservation hands its bytes back when it is destroyed or
 * replaced by a move. ScopedLimit swaps in another limit and puts the previous one back.
 */
#include "engine/SampleAudioBudget.h"

#include "engine/EngineLimits.h"

#include <algorithm>
#include <utility>

std::atomic<int64_t> SampleAudioBudget::used { 0 };
std::atomic<int64_t> SampleAudioBudget::limit { EngineLimits::maximumSampleAudioBytes };

SampleAudioBudget::Reservation::~Reservation()
{
    if (bytes > 0)
        used.fetch_sub (bytes);
}

SampleAudioBudget::Reservation::Reservation (Reservation&& other) noexcept
    : bytes (std::exchange (other.bytes, 0))
{
}

SampleAudioBudget::Reservation& SampleAudioBudget::Reservation::operator= (Reservation&& other) noexcept
{
    if (this != &other)
    {
        if (bytes > 0)
            used.fetch_sub (bytes);
        bytes = std::exchange (other.bytes, 0);
    }
    return *this;
}

SampleAudioBudget::Reservation SampleAudioBudget::reserve (int64_t bytes) noexcept
{
    // A granted reservation always holds at least one byte, so isValid is true even for an empty
    // request.
    bytes = std::max<int64_t> (bytes, 1);
    auto current = used.load();
    do
    {
        // When the exchange fails, current is reloaded and the limit is checked again. A refusal
        // returns the default Reservation, which holds no bytes.
        if (bytes > limit.load() - current)
            return {};
    } while (!used.compare_exchange_weak (current, current + bytes));
    return Reservation (bytes);
}

int64_t SampleAudioBudget::getUsedBytes() noexcept
{
    return used.load();
}

int64_t SampleAudioBudget::getLimitBytes() noexcept
{
    return limit.load();
}

SampleAudioBudget::ScopedLimit::ScopedLimit (int64_t bytes) noexcept
    : previous (limit.exchange (bytes))
{
}

SampleAudioBudget::ScopedLimit::~ScopedLimit()
{
    limit.store (previous);
}
