#pragma once

#include <cstddef>

namespace cornavox::test
{

/** Watches the heap while an instance lives: counts the operator new calls made on
    the current thread (other threads are not counted) (the test executable replaces the global operator new for
    this) and measures how much the heap in use has grown, which also shows
    buffers grown with malloc or realloc. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    /** operator new calls on this thread since construction. */
    long count() const;

    /** Bytes the whole heap holds now beyond what it held at construction (0 when it shrank). */
    std::size_t heapGrowth() const;

private:
    long startCount;
    std::size_t startBytes;
};
} // namespace cornavox::test
