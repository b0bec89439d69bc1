#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <malloc.h>

namespace
{
// Per thread, so an audio thread's count is not disturbed by the message thread.
// Plain zero-initialised thread_locals of the executable need no allocation to reach.
thread_local long threadAllocations = 0;
thread_local long threadReleases = 0;
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer's runtime (AddressSanitizer's or ThreadSanitizer's) provides
// malloc and operator new itself; its hooks see every allocation and free made
// through it. (GCC ships no header for them.)
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

namespace
{
void countAllocation (const volatile void*, std::size_t)
{
    ++threadAllocations;
}

void countRelease (const volatile void*)
{
    ++threadReleases;
}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, countRelease);

std::size_t heapInUse()
{
    return __sanitizer_get_current_allocated_bytes();
}
} // namespace

#else
// The C library's allocator under its own names: the malloc family below
// counts, then forwards there, so every allocation still comes from one heap.
// operator new and delete of the C++ library call malloc and free, so they
// are counted here too.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size) noexcept
    {
        ++threadAllocations;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        ++threadAllocations;
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size) noexcept
    {
        ++threadAllocations;
        if (pointer != nullptr)
            ++threadReleases;
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer) noexcept
    {
        if (pointer != nullptr)
            ++threadReleases;
        __libc_free (pointer);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        ++threadAllocations;
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        ++threadAllocations;
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        // A power of two and a multiple of the pointer size, as the C library asks.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
            return EINVAL;
        ++threadAllocations;
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }
}

namespace
{
std::size_t heapInUse()
{
    auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
} // namespace
#endif

namespace cornavox::test
{
AllocationCounter::AllocationCounter()
    : startCount (threadAllocations)
    , startReleases (threadReleases)
    , startBytes (heapInUse())
{
}
AllocationCounter::~AllocationCounter() = default;

long AllocationCounter::count() const
{
    return threadAllocations - startCount;
}

long AllocationCounter::releases() const
{
    return threadReleases - startReleases;
}

std::size_t AllocationCounter::heapGrowth() const
{
    auto now = heapInUse();
    return now > startBytes ? now - startBytes : 0;
}
} // namespace cornavox::test
