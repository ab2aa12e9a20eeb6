/*
 * Reports total physical memory as the page count times the page size that sysconf gives. A reader
 * installed by tests overrides this and answers every call until an empty function is set.
 */
#include "platform/PhysicalMemory.h"

#include <unistd.h>

namespace Platform
{
    namespace
    {
        std::function<std::uint64_t()>& replacementReader()
        {
            static std::function<std::uint64_t()> reader;
            return reader;
        }

        std::uint64_t systemPhysicalMemory()
        {
            const auto pages = sysconf (_SC_PHYS_PAGES);
            const auto pageSize = sysconf (_SC_PAGE_SIZE);
            // sysconf answers -1 when it fails or lacks the value; the total then reads as 0.
            if (pages <= 0 || pageSize <= 0)
                return 0;
            return static_cast<std::uint64_t> (pages) * static_cast<std::uint64_t> (pageSize);
        }
    }

    std::uint64_t totalPhysicalMemoryBytes()
    {
        if (const auto& reader = replacementReader())
            return reader();
        return systemPhysicalMemory();
    }

    void setPhysicalMemoryReaderForTests (std::function<std::uint64_t()> reader)
    {
        replacementReader() = std::move (reader);
    }
}
