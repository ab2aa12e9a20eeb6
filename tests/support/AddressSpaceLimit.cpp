#include "support/AddressSpaceLimit.h"

#include <juce_core/juce_core.h>

#if defined(__has_feature)
    #if __has_feature(address_sanitizer)
        #define AMBREL_ADDRESS_SANITIZER 1
    #endif
#endif
#if defined(__SANITIZE_ADDRESS__)
    #define AMBREL_ADDRESS_SANITIZER 1
#endif

namespace testing_support
{
    namespace
    {
        // AddressSanitizer reserves its shadow memory when the process starts, so the size the limit
        // starts from already holds it; but blocks freed under the limit stay mapped in its quarantine
        // (256 MiB by default) until newer ones push them out. The limit is raised by that much rather
        // than dropped, so that an input that asks for far more still finds no room. ThreadSanitizer maps
        // nothing more for the memory a process takes once it has started, and needs no more room.
      #if defined(AMBREL_ADDRESS_SANITIZER)
        constexpr rlim_t sanitizerRoom = (rlim_t) 256 << 20;
      #else
        constexpr rlim_t sanitizerRoom = 0;
      #endif
    }

    AddressSpaceLimit::AddressSpaceLimit (rlim_t headroomBytes)
    {
        if (getrlimit (RLIMIT_AS, &original) != 0)
            return;
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        const auto vmSizeKiB = status.fromFirstOccurrenceOf ("VmSize:", false, false).trim().getLargeIntValue();
        auto limited = original;
        limited.rlim_cur = (rlim_t) vmSizeKiB * 1024 + headroomBytes + sanitizerRoom;
        applied = setrlimit (RLIMIT_AS, &limited) == 0;
    }

    AddressSpaceLimit::~AddressSpaceLimit()
    {
        if (applied)
            setrlimit (RLIMIT_AS, &original);
    }
}
