#include "presets/PresetFolderLock.h"
#include "platform/InProcessClaims.h"

#include <set>

namespace
{
    constexpr int retryMilliseconds = 10;

    bool before (juce::uint32 deadline)
    {
        // The counter wraps after 49 days; the difference stays right across the wrap.
        return (juce::int32) (deadline - juce::Time::getMillisecondCounter()) > 0;
    }

    // The lock files this thread holds: a job under the lock that renames takes the lock again, and a
    // second descriptor of the lock file would drop the process's record lock when it closed.
    std::set<juce::String>& heldByThisThread()
    {
        thread_local std::set<juce::String> held;
        return held;
    }
}

PresetFolderLock::PresetFolderLock (const juce::File& presetsFolder, juce::uint32 deadline)
    : lockFile (presetsFolder.getChildFile (lockFileName))
{
    using Attempt = Platform::FileRecordLock::Attempt;
    if (heldByThisThread().count (lockFile.getFullPathName()) > 0)
    {
        lastAttempt = Attempt::locked;
        return;
    }

    claimedInProcess = Platform::InProcessClaims::claim (lockFile, deadline);
    if (! claimedInProcess)
        return;

    lastAttempt = lock.emplace (lockFile).tryLock();
    while (lastAttempt == Attempt::heldElsewhere && before (deadline))
    {
        juce::Thread::sleep (retryMilliseconds);
        lastAttempt = lock->tryLock();
    }
    if (lastAttempt == Attempt::failed)
        juce::Logger::writeToLog ("Presets folder lock unavailable, working without it: " + lock->getError());
    if (allowsJob())
        heldByThisThread().insert (lockFile.getFullPathName());
}

PresetFolderLock::~PresetFolderLock()
{
    // The record lock goes before the next thread may open the file, or its close would drop that thread's lock.
    lock.reset();
    if (claimedInProcess)
    {
        heldByThisThread().erase (lockFile.getFullPathName());
        Platform::InProcessClaims::release (lockFile);
    }
}
