#pragma once

#include <cstdint>
#include <functional>

namespace Platform
{
    // Total physical memory in bytes, as the system reports it.
    std::uint64_t totalPhysicalMemoryBytes();

    // Tests replace the reading to exercise memory budgets; an empty function restores the system's.
    void setPhysicalMemoryReaderForTests (std::function<std::uint64_t()> reader);
}
