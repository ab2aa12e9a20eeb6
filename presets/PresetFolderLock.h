#pragma once

#include "platform/FileRecordLock.h"

#include <juce_core/juce_core.h>

#include <optional>

// Holds a lock across processes on a lock file in the presets folder for as long as it lives. The
// standalone program and a host (or a host's scanning and playing instances) share the folder and may
// start at the same moment; the jobs that rewrite the folder at start-up run under this lock.
// Threads of one process (a host building several instances at once) wait for each other first, as
// they do for another process. Waiting makes sense only while another process or thread really holds
// the lock: a file system that cannot lock at all ends the wait at once, and the job runs without the
// lock rather than never. A thread that holds the lock already (a start-up job that renames) holds it
// again at once.
class PresetFolderLock
{
public:
    // Tries for the lock until the deadline (a juce::Time::getMillisecondCounter value) while another
    // process holds it.
    PresetFolderLock (const juce::File& presetsFolder, juce::uint32 deadline);
    ~PresetFolderLock();

    // True when the lock is held, or when locking is impossible here (logged); false when another
    // process or thread kept it past the deadline, which leaves the job to that one.
    bool allowsJob() const noexcept { return lastAttempt != Platform::FileRecordLock::Attempt::heldElsewhere; }

    // The longest that the start-up jobs of one construction wait for the lock, together.
    static constexpr int startupWaitMilliseconds = 5000;
    static constexpr const char* lockFileName = ".folder.lock";

    static juce::uint32 startupDeadline() { return juce::Time::getMillisecondCounter() + startupWaitMilliseconds; }

private:
    juce::File lockFile;
    bool claimedInProcess = false;
    std::optional<Platform::FileRecordLock> lock;
    Platform::FileRecordLock::Attempt lastAttempt = Platform::FileRecordLock::Attempt::heldElsewhere;

    JUCE_DECLARE_NON_COPYABLE (PresetFolderLock)
};
