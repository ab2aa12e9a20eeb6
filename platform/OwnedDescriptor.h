#pragma once

#include <unistd.h>

namespace Platform
{
    // A file or folder descriptor that closes itself: every early return of the code that walks,
    // reads or locks by descriptors leaves nothing open.
    class OwnedDescriptor
    {
    public:
        explicit OwnedDescriptor (int descriptorToOwn) noexcept : descriptor (descriptorToOwn) {}
        ~OwnedDescriptor()
        {
            if (descriptor >= 0)
                ::close (descriptor);
        }

        OwnedDescriptor (const OwnedDescriptor&) = delete;
        OwnedDescriptor& operator= (const OwnedDescriptor&) = delete;

        int get() const noexcept { return descriptor; }
        bool isOpen() const noexcept { return descriptor >= 0; }

    private:
        int descriptor;
    };
}
