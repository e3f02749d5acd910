/*
 * Replaces the global allocation functions so that requests for memory are counted on the calling
 * thread. The link is activeCount, a thread-local pointer that each AllocationCounter aims at its
 * own total and later hands back to the enclosing one. A compile-time switch decides whether plain
 * operator new is counted in allocate() or in malloc, so that one request counts once. Releasing
 * memory leaves the totals alone.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Sanitizers interpose malloc themselves; replacing it as well would hide allocations from them.
#if defined(__GLIBC__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define ONDREL_COUNT_C_ALLOCATIONS 1
#else
#define ONDREL_COUNT_C_ALLOCATIONS 0
#endif

namespace
{
// Plain pointer, so that reading it inside malloc can never itself allocate.
thread_local std::size_t* activeCount = nullptr;

// Only the innermost counter grows: if an outer one stands at 2 and an inner one counts 3, the
// outer still reads 2 afterwards. This runs inside malloc, so it must not allocate.
void noteAllocation() noexcept
{
    if (activeCount != nullptr)
        ++*activeCount;
}

void* allocate(std::size_t size) noexcept
{
#if !ONDREL_COUNT_C_ALLOCATIONS
    noteAllocation(); // otherwise malloc counts it
#endif
    // malloc(0) may return null, which orThrow() would take for a failure, so an empty request
    // asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    // Counted here in either configuration, because aligned_alloc is not among the C functions
    // replaced below.
    noteAllocation();
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc may require: 100 bytes
    // at alignment 64 become 128.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

void* orThrow(void* memory)
{
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}
} // namespace

// The old pointer is saved before the body overwrites it; it is null for the outermost counter.
AllocationCounter::AllocationCounter() noexcept : enclosing(activeCount)
{
    activeCount = &allocations;
}

// Counters must end in reverse order on the thread that made them, or activeCount would point at a
// dead one.
AllocationCounter::~AllocationCounter() noexcept
{
    activeCount = enclosing;
}

bool AllocationCounter::countsCAllocations() noexcept
{
    return ONDREL_COUNT_C_ALLOCATIONS != 0;
}

#if ONDREL_COUNT_C_ALLOCATIONS
extern "C"
{
    // The replacements forward to these glibc entry points, since calling malloc by name would
    // recurse.
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* memory, std::size_t size);

    void* malloc(std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    // Each call counts as one, even when the block shrinks or stays in place.
    void* realloc(void* memory, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc(memory, size);
    }
}
#endif

void* operator new(std::size_t size)
{
    return orThrow(allocate(size));
}
void* operator new[](std::size_t size)
{
    return orThrow(allocate(size));
}
// The nothrow forms skip orThrow(), so a failure reaches the caller as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return orThrow(allocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return orThrow(allocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}

// Every form of delete ends in free, which accepts null and takes blocks from both malloc and
// aligned_alloc, so size and alignment are ignored.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
