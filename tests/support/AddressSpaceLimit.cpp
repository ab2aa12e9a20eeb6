#include "support/AddressSpaceLimit.h"

#include <juce_core/juce_core.h>

namespace testing_support
{
    AddressSpaceLimit::AddressSpaceLimit (rlim_t headroomBytes)
    {
        if (getrlimit (RLIMIT_AS, &original) != 0)
            return;
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        const auto vmSizeKiB = status.fromFirstOccurrenceOf ("VmSize:", false, false).trim().getLargeIntValue();
        auto limited = original;
        limited.rlim_cur = (rlim_t) vmSizeKiB * 1024 + headroomBytes;
        applied = setrlimit (RLIMIT_AS, &limited) == 0;
    }

    AddressSpaceLimit::~AddressSpaceLimit()
    {
        if (applied)
            setrlimit (RLIMIT_AS, &original);
    }
}
