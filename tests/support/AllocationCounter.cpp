/*
 * Replaces every global operator new and delete so that each allocation made on a thread while its
 * counting flag is on adds one to that thread's tally. ScopedAllocationCounter resets the tally
 * and turns counting on when built, count() reads it, and destruction turns it off. Memory comes
 * from malloc, or from posix_memalign when the alignment asked for is above max_align_t, and free
 * takes back either kind. The flag and tally are thread_local, so allocations on other threads are
 * never counted. A counter made inside another resets the tally, and its destruction stops
 * counting for the outer one as well.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

// Every form of the global operator new and delete is replaced, so that memory is always taken from
// and given back to the same allocator, whichever form a library picks for either side.
namespace
{
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;

    // A request is counted before it is tried, so a failed allocation still counts. Size 0 is
    // raised to 1 because malloc (0) may return null, which would read as a failure here.
    void* tryAllocate (std::size_t size, std::size_t alignment) noexcept
    {
        if (counting)
            ++allocations;
        if (size == 0)
            size = 1;
        // posix_memalign needs a power of two that is a multiple of sizeof (void*); any
        // align_val_t above max_align_t meets that.
        if (alignment <= alignof (std::max_align_t))
            return std::malloc (size);
        void* memory = nullptr;
        return ::posix_memalign (&memory, alignment, size) == 0 ? memory : nullptr;
    }

    // The throwing forms must not return null, so a failure becomes std::bad_alloc.
    void* allocate (std::size_t size, std::size_t alignment)
    {
        if (auto* memory = tryAllocate (size, alignment))
            return memory;
        throw std::bad_alloc();
    }

    constexpr auto plain = alignof (std::max_align_t);
}

void* operator new (std::size_t size) { return allocate (size, plain); }
void* operator new[] (std::size_t size) { return allocate (size, plain); }
// The nothrow forms return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return tryAllocate (size, plain); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return tryAllocate (size, plain); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocate (size, (std::size_t) alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocate (size, (std::size_t) alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return tryAllocate (size, (std::size_t) alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return tryAllocate (size, (std::size_t) alignment); }

// The size and alignment arguments are not needed, because free takes back memory from both malloc
// and posix_memalign.
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }

namespace testing_support
{
    // The tally is reset before counting starts, so this constructor's own work is not counted.
    ScopedAllocationCounter::ScopedAllocationCounter()
    {
        allocations = 0;
        counting = true;
    }

    ScopedAllocationCounter::~ScopedAllocationCounter() { counting = false; }

    // Reads the calling thread's tally, so it must be called on the thread that made the counter.
    std::size_t ScopedAllocationCounter::count() const { return allocations; }
}
