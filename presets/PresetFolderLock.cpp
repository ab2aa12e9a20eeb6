#include "presets/PresetFolderLock.h"
#include "platform/InProcessClaims.h"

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
    : lockFile (presetsFolder.getChildFile (lockFileName))
{
    claimedInProcess = Platform::InProcessClaims::claim (lockFile, deadline);
    if (! claimedInProcess)
        return;

    using Attempt = Platform::FileRecordLock::Attempt;
    lastAttempt = lock.emplace (lockFile).tryLock();
    while (lastAttempt == Attempt::heldElsewhere && before (deadline))
    {
        juce::Thread::sleep (retryMilliseconds);
        lastAttempt = lock->tryLock();
    }
    if (lastAttempt == Attempt::failed)
        juce::Logger::writeToLog ("Presets folder lock unavailable, working without it: " + lock->getError());
}

PresetFolderLock::~PresetFolderLock()
{
    // The record lock goes before the next thread may open the file, or its close would drop that thread's lock.
    lock.reset();
    if (claimedInProcess)
        Platform::InProcessClaims::release (lockFile);
}
