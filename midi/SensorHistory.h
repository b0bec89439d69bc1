#pragma once

#include <array>
#include <atomic>
#include <vector>

/** The last values the sensor chanter reported for one calibration reading,
    newest first, at most capacity of them (the oldest goes first).

    The audio thread adds values while the calibration screen reads them:
    values live in a fixed ring of atomics, so adding never allocates or
    locks. A reader racing a writer may see one value of the moment twice or
    miss it, which a curve on screen does not show.
*/
class SensorHistory
{
public:
    static constexpr int capacity = 5000;

    /** ANY (one writer at a time): puts value in front. */
    void add (int value) noexcept;

    /** ANY: forgets every value. */
    void clear() noexcept { count.store (0); }

    /** ANY */
    int size() const noexcept { return count.load(); }

    /** CT: a copy, newest first. */
    std::vector<int> getValues() const;

private:
    std::array<std::atomic<int>, capacity> values {};
    std::atomic<int> newest { -1 };
    std::atomic<int> count { 0 };
};
