#pragma once

namespace cornavox::test
{
/** Counts the heap allocations (operator new) that the current thread makes
    while the counter lives. The test binary replaces the global operator new
    for this; other threads and other times are not counted. Counters may nest. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    /** Allocations made on this thread since construction. */
    long count() const;

private:
    long start;
    bool wasCounting;
};
} // namespace cornavox::test
