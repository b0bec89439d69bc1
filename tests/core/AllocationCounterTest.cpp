/*
 * Checks that an AllocationCounter, built just before some work, counts the allocations and
 * releases that work makes on its own thread and none made on another thread. Each case passes
 * what it allocated to keep, so the allocation cannot be optimised away.
 */
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace cornavox::test
{
namespace
{
// Where allocations escape to, so the compiler cannot leave them out.
std::atomic<void*> escaped { nullptr };

void keep (void* pointer)
{
    escaped.store (pointer);
}
} // namespace

// The allocation tests prove nothing unless the counter sees allocations in
// this build (plain, or under a sanitizer whose runtime owns malloc).
TEST (AllocationCounter, CountsTheAllocationsOfItsThread)
{
    struct Case
    {
        const char* what;
        // A lambda with no captures converts to this plain function pointer, which lets the cases
        // share one table.
        void (*work)();
        bool allocates;
    };
    const Case cases[] = {
        { "operator new",
          []
          {
              // The unique_ptr frees at the lambda's end, while the counter is still alive, so a
              // release is counted too.
              auto p = std::make_unique<int> (7);
              keep (p.get());
          },
          true },
        { "malloc",
          []
          {
              void* p = std::malloc (64);
              keep (p);
              std::free (p);
          },
          true },
        { "a growing vector",
          []
          {
              std::vector<int> v;
              for (int i = 0; i < 100; ++i)
                  v.push_back (i);
              keep (v.data());
          },
          true },
        { "no allocation",
          []
          {
              int local = 3;
              keep (&local);
          },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AllocationCounter counter;
        c.work();
        if (c.allocates)
        {
            // At least one, not exactly one: a hundred push_backs reallocate more than once.
            EXPECT_GE (counter.count(), 1);
            EXPECT_GE (counter.releases(), 1);
        }
        else
        {
            EXPECT_EQ (counter.count(), 0);
            EXPECT_EQ (counter.releases(), 0);
        }
    }
}

TEST (AllocationCounter, LeavesOtherThreadsAllocationsOut)
{
    std::atomic<bool> go { false }, done { false };
    // The other thread waits for go, which is set only after the counter exists, so its allocation
    // falls inside the counter's lifetime.
    std::thread other (
        [&]
        {
            while (!go.load())
                std::this_thread::yield();
            auto p = std::make_unique<double> (1.0);
            keep (p.get());
            done.store (true);
        });
    AllocationCounter counter;
    go.store (true);
    // Waiting for done makes sure the other thread has already allocated before the count is read;
    // a zero then shows the counter left it out.
    while (!done.load())
        std::this_thread::yield();
    EXPECT_EQ (counter.count(), 0);
    other.join();
}
} // namespace cornavox::test
