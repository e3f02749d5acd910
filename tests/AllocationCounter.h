#pragma once

#include <cstddef>

/**
    Counts the heap allocations the calling thread makes while a counter is alive.

    The test binary that links AllocationCounter.cpp replaces the global operator new, and on glibc
    (when no sanitizer is active) also malloc, calloc and realloc, with versions that tell the calling
    thread's innermost live counter. Other threads, and all times without a live counter, allocate
    as usual and are not counted.

    @code
    AllocationCounter allocations;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(allocations.count(), 0u);
    @endcode
*/
class AllocationCounter
{
public:
    /** Starts counting the calling thread's allocations. */
    AllocationCounter() noexcept;

    /** Stops counting; an enclosing counter, if any, counts again. */
    ~AllocationCounter() noexcept;

    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    /** The allocations counted so far. */
    std::size_t count() const noexcept { return allocations; }

    /** True when C allocation calls (malloc and its kin) are counted too, not only operator new. */
    static bool countsCAllocations() noexcept;

private:
    std::size_t allocations = 0;
    std::size_t* enclosing = nullptr;
};
