#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
    // Files that one thread of this process has claimed. A record lock belongs to the whole process, so
    // its threads need an exclusion of their own beside it; and a thread must not even open a lock file
    // that another thread of the process holds locked, since closing that second descriptor drops the lock.
    namespace InProcessClaims
    {
        // Claims the file, waiting while another thread holds it until the deadline (a
        // juce::Time::getMillisecondCounter value; a deadline that has passed tries once). True when claimed.
        bool claim (const juce::File& file, juce::uint32 deadline);
        void release (const juce::File& file);
    }
}
