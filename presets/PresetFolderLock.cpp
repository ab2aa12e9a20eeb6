#include "presets/PresetFolderLock.h"

namespace
{
    constexpr int retryMilliseconds = 10;

    bool before (juce::uint32 deadline)
    {
        // The counter wraps after 49 days; the difference stays right across the wrap.
        return (juce::int32) (deadline - juce::Time::getMillisecondCounter()) > 0;
    }
}

PresetFolderLock::PresetFolderLock (const juce::File& presetsFolder, juce::uint32 deadline)
    : lock (presetsFolder.getChildFile (lockFileName))
{
    using Attempt = Platform::FileRecordLock::Attempt;
    lastAttempt = lock.tryLock();
    while (lastAttempt == Attempt::heldElsewhere && before (deadline))
    {
        juce::Thread::sleep (retryMilliseconds);
        lastAttempt = lock.tryLock();
    }
    if (lastAttempt == Attempt::failed)
        juce::Logger::writeToLog ("Presets folder lock unavailable, working without it: " + lock.getError());
}
