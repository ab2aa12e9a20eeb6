#pragma once

#include <sys/resource.h>

namespace testing_support
{
    // Lowers the address space the process may use to what it uses now plus the headroom, while it lives
    // (plus the room AddressSanitizer's quarantine takes, in a build under it).
    class AddressSpaceLimit
    {
    public:
        explicit AddressSpaceLimit (rlim_t headroomBytes);
        ~AddressSpaceLimit();

        AddressSpaceLimit (const AddressSpaceLimit&) = delete;
        AddressSpaceLimit& operator= (const AddressSpaceLimit&) = delete;

        bool applied = false;

    private:
        rlimit original {};
    };
}
