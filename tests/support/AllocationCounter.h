#pragma once

#include <cstddef>

namespace cornavox::test
{

/** Watches the heap while an instance lives, on the thread that made it.

    count() is every heap allocation made on this thread: malloc, calloc,
    realloc, the aligned allocators and operator new (which goes through
    malloc). The test executable provides its own malloc family, forwarding to
    the C library, to see them; under AddressSanitizer or ThreadSanitizer,
    whose runtimes own malloc, the sanitizer's allocation hooks see the same
    calls. Allocations
    made on other threads are not counted. heapGrowth() measures the whole heap.
*/
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    /** Allocations (malloc, calloc, realloc, aligned allocations, operator new) on this thread since construction. */
    long count() const;

    /** Frees (free, operator delete, the release half of realloc) on this thread since construction. */
    long releases() const;

    /** Bytes the whole heap holds now beyond what it held at construction (0 when it shrank). */
    std::size_t heapGrowth() const;

private:
    long startCount, startReleases;
    std::size_t startBytes;
};
} // namespace cornavox::test
