#pragma once

#include <cstddef>

namespace testing_support
{
    // Counts heap allocations made by the calling thread while an instance lives.
    class ScopedAllocationCounter
    {
    public:
        ScopedAllocationCounter();
        ~ScopedAllocationCounter();

        std::size_t count() const;
    };
}
